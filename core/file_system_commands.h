#pragma once
// Commands that ask about and manage files and folders on disk by name
// (never in the media archive).

#include "core/basic_string.h"
#include "core/grow_array.h"

struct StringArray;

double FILESIZE(const BasicString& name);
double FILEEXISTS(const BasicString& name);
void FILEDELETE(const BasicString& name);
// Nothing happens when the source cannot be read; a copy that cannot write
// its target records error 3 (the program goes on) and leaves it as it was.
void FILECOPY(const BasicString& source, const BasicString& target);
BasicString WORKINGDIR();
double CHANGEDIR(const BasicString& path);
// Lists the current folder into list: folders first ("." and ".."
// included, the pattern not applied), then the files matching the
// pattern. Returns files + 65536 x folders.
double DIRLIST(const BasicString& pattern, StringArray& list);
void ToForwardSlashes(BasicString& text);

// The two lists DIRLIST fills its array from, in enumeration order.
struct FolderListing {
  GrowArray<BasicString> folders{128, 512};
  GrowArray<BasicString> files{128, 512};
};
// Lists the current folder: every folder, and the files matching pattern.
void ListWorkingFolder(const char* pattern, FolderListing& listing);
