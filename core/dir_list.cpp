// DIRLIST: the current folder listed into a string array.

#include "core/file_system_commands.h"

#include "core/string_array.h"

double DIRLIST(const BasicString& pattern, StringArray& list) {
  FolderListing listing;
  ListWorkingFolder(pattern.GetText(), listing);
  const int32_t folders = listing.folders.count;
  const int32_t files = listing.files.count;
  // One element for each entry, with the folders first and then the files.
  list.Dimension(static_cast<double>(folders) + files, 0, 0, 0);
  for (int32_t i = 0; i < folders; ++i) list.At(i) = listing.folders[i];
  for (int32_t i = 0; i < files; ++i) list.At(folders + i) = listing.files[i];
  // Packs both counts: 3 folders and 5 files give 5 + 65536 × 3 = 196613.
  return files + 65536.0 * folders;
}
