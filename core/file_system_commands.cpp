#include "core/file_system_commands.h"

#include "core/grow_array.h"
#include "core/replacing_file.h"
#include "core/runtime_error.h"
#include "core/system_files.h"
#include "core/wildcard_match.h"

namespace {

constexpr uint32_t kCopyBlock = 4096;
// The longest current folder the command tells; the handheld tells one of
// up to 259 bytes.
#ifdef QUORRAL_HANDHELD
constexpr size_t kFolderTextSize = 260;
#else
constexpr size_t kFolderTextSize = 4096;
#endif

}  // namespace

double FILESIZE(const BasicString& name) {
  SystemFile* file = OpenFileForReading(name.GetText());
  if (!file) return 0;
  const int64_t length = FileLength(file);
  CloseFile(file);
  // The size as a 32-bit unsigned number, as the command always gave it.
  return length < 0 ? 0 : static_cast<double>(static_cast<uint32_t>(length));
}

double FILEEXISTS(const BasicString& name) {
  SystemFile* file = OpenFileForReading(name.GetText());
  CloseFile(file);
  return file ? 1 : 0;
}

void FILEDELETE(const BasicString& name) {
  // A deletion refused (a file another open holds, a read-only file on the
  // desktop, a folder that is not empty) is recorded; a missing name is not.
  if (!DeleteFileOrEmptyFolder(name.GetText()) && !NothingNamed(name.GetText())) {
    SetRuntimeError(kErrorFile);
  }
}

namespace {

// Copies length bytes of from into the replacing file to; false when the
// copy is not whole.
bool CopyWhole(SystemFile* from, int64_t length, ReplacingFile& to) {
  int64_t left = length < 0 ? 0 : length;
  bool complete = true;
  char block[kCopyBlock];
  while (left > 0 && complete) {
    const uint32_t n = left < kCopyBlock ? static_cast<uint32_t>(left) : kCopyBlock;
    complete = ReadFromFile(from, block, n) == n && to.Write(block, n);
    left -= n;
  }
  return complete;
}

// Whether the copy of an open source onto target was made.
bool CopyOnto(SystemFile* from, const BasicString& target) {
  // A target that is the source by another name (a link to it included)
  // would be emptied before it is read (refused as a file held while it is
  // read refuses it).
  if (NameReachesFile(target.GetText(), from) || NameLeadsToFile(target.GetText(), from)) {
    ReportWriteOpen(target.GetText(), true, false);
    return false;
  }
  // Written as every other write: the old target stays until the copy is
  // whole, and a copy that fails leaves it as it was. What is no file (a
  // folder, a named pipe, a socket, a device node) or a file the user may
  // not write is refused.
  // The source's length as the copy starts: one cut short while it is
  // copied fails the copy.
  const int64_t length = FileLength(from);
  ReplacingFile to;
  if (!to.Begin(target.GetText())) return false;
  if (CopyWhole(from, length, to)) return to.Commit();
  to.Abandon();
  return false;
}

}  // namespace

void FILECOPY(const BasicString& source, const BasicString& target) {
  SystemFile* from = OpenFileForReading(source.GetText());
  if (!from) return;
  const bool copied = CopyOnto(from, target);
  CloseFile(from);
  // The program goes on; a copy that could not write says so in its error.
  if (!copied) SetRuntimeError(kErrorFile);
}

BasicString WORKINGDIR() {
  char folder[kFolderTextSize];
  BasicString text(GetWorkingFolder(folder, sizeof folder) ? folder : "");
  ToForwardSlashes(text);
  if (text.Length() == 0 || text.CharAt(text.Length() - 1) != '/') text.Append("/");
  return text;
}

double CHANGEDIR(const BasicString& path) { return ChangeWorkingFolder(path.GetText()) ? 1 : 0; }

void ToForwardSlashes(BasicString& text) {
  for (uint32_t i = 0; i < text.Length(); ++i) {
    if (text.CharAt(i) == '\\') text.SetCharAt(i, '/');
  }
}

void ListWorkingFolder(const char* pattern, FolderListing& listing) {
  struct Visit {
    const char* pattern;
    FolderListing* listing;
  } visit{pattern, &listing};
  ListFolder(".", [](const char* name, bool isFolder, void* context) {
    Visit& v = *static_cast<Visit*>(context);
    // A file being written anew shows as itself, never as its sibling too.
    if (isFolder) {
      v.listing->folders.Push(BasicString(name));
    } else if (WildcardMatch(v.pattern, name) && !ReplacingFile::IsSiblingName(name)) {
      v.listing->files.Push(BasicString(name));
    }
  }, &visit);
}
