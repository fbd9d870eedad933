// Feeds arbitrary bytes to the archive reader as an archive file, and to the
// member decoder as a stored member. The first byte is the length of the
// name asked for, which follows it; the rest is the archive. An extracted
// member must be the member whole, byte for byte, as the archive's layout
// names it. Inputs of odd length run on a disk that refuses to let a file
// grow past a size drawn from the input: a member that does not fit
// answers 0 and leaves no file.

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "core/ascii_case.h"
#include "core/little_endian.h"
#include "core/pakette_archive.h"
#include "core/pakette_codec.h"
#include "tests/fuzz/fuzz_folder.h"

namespace {

std::string archivePath;

void Check(bool condition) {
  if (!condition) std::abort();
}

int32_t Int32At(const std::string& bytes, size_t at) {
  return static_cast<int32_t>(LoadLe32(reinterpret_cast<const uint8_t*>(bytes.data() + at)));
}

// The member a request names, read from the archive's layout on its own:
// the first directory entry whose name is the request's last component
// (ASCII case aside), its stored bytes decoded whole. None when there is
// no such entry, its bytes lie outside the archive or do not decode.
std::optional<std::string> Member(const std::string& archive, const std::string& request) {
  const size_t cut = request.find_last_of("/\\");
  const std::string component = cut == std::string::npos ? request : request.substr(cut + 1);
  const int64_t length = static_cast<int64_t>(archive.size());
  if (length < 7 || archive.compare(archive.size() - 7, 3, "pkX") != 0) return std::nullopt;
  const int32_t dirOffset = Int32At(archive, archive.size() - 4);
  const bool fromEnd = dirOffset < 0;
  auto position = [&](int32_t offset) { return fromEnd ? length + offset : int64_t{offset}; };
  int64_t at = position(dirOffset);
  if (at < 0 || at > length) return std::nullopt;
  for (;;) {
    if (at >= length) return std::nullopt;
    const size_t nameLength = static_cast<uint8_t>(archive[static_cast<size_t>(at)]);
    if (nameLength == 0 || at + 1 + static_cast<int64_t>(nameLength) + 8 > length) return std::nullopt;
    const std::string name = archive.substr(static_cast<size_t>(at) + 1, nameLength);
    const int32_t offset = Int32At(archive, static_cast<size_t>(at) + 1 + nameLength);
    const int32_t stored = Int32At(archive, static_cast<size_t>(at) + 5 + nameLength);
    at += 1 + static_cast<int64_t>(nameLength) + 8;
    if (name.size() != component.size() ||
        !EqualIgnoringAsciiCase(name.c_str(), component.c_str(), name.size())) {
      continue;
    }
    const int64_t start = position(offset);
    if (stored < 4 || start < 0 || start + stored > length) return std::nullopt;
    PaketteCodec codec;
    codec.Decode(reinterpret_cast<const uint8_t*>(archive.data()) + start, stored);
    if (codec.Failed()) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(codec.output),
                       static_cast<size_t>(codec.outputLength));
  }
}

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Whether anything besides the archive lies in the fuzz folder's tree.
bool OnlyTheArchiveIsLeft() {
  for (const auto& entry : std::filesystem::recursive_directory_iterator(FuzzFolder())) {
    if (entry.is_regular_file() && entry.path() != archivePath) return false;
  }
  return true;
}

// Resolves name, files limited to room bytes meanwhile when limited; the
// limit is lifted again before anything is checked, so a finding's files
// can still be written.
void Resolve(PaketteArchive& reader, const std::string& archive, const char* name, bool limited,
             rlim_t room) {
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  if (limited) {
    // A file past its size limit is refused at the write, not by a signal
    // (the fuzzer takes the signal as a finding of its own).
    signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = std::min(room, saved.rlim_max);
    setrlimit(RLIMIT_FSIZE, &small);
  }
  char out[4096];
  const int32_t answer = ResolvePaketteFile(&reader, name, out, sizeof out);
  if (limited) setrlimit(RLIMIT_FSIZE, &saved);
  if (answer != 1 || !reader.lastTempFile[0]) {
    // A member that was not served left nothing behind.
    Check(reader.lastTempFile[0] == '\0' && OnlyTheArchiveIsLeft());
    return;
  }
  // What was extracted is the member whole.
  const std::optional<std::string> member = Member(archive, name);
  Check(member.has_value() && (!limited || member->size() <= room));
  Check(access(out, R_OK) == 0 && FileText(out) == *member);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  MakeFuzzFolder();
  archivePath = FuzzFolder() + "/input.pkx";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const size_t nameLength = size > 0 ? std::min<size_t>(data[0], size - 1) : 0;
  const std::string name(reinterpret_cast<const char*>(data) + (size > 0 ? 1 : 0), nameLength);
  const uint8_t* archive = data + (size > 0 ? 1 + nameLength : 0);
  const size_t archiveSize = size - (size > 0 ? 1 + nameLength : 0);
  const std::string archiveBytes(reinterpret_cast<const char*>(archive), archiveSize);

  PaketteCodec codec;
  if (archiveSize <= 1 << 20) codec.Decode(archive, static_cast<int32_t>(archiveSize));

  WriteFuzzFile(archivePath, archive, archiveSize);
  PaketteArchive reader;
  std::snprintf(reader.archivePath, sizeof reader.archivePath, "%s", archivePath.c_str());
  const bool limited = size % 2 == 1;
  const rlim_t room = (size * 7) % 1024;
  // The name as asked (cut at a NUL, as the engine's strings are), then
  // the fixed names the seeds hold.
  Resolve(reader, archiveBytes, name.c_str(), limited, room);
  for (const char* fixed : {"a.png", "misc/B.TXT", "empty.dat"}) {
    Resolve(reader, archiveBytes, fixed, limited, room);
  }
  reader.DeleteLastTempFile();
  return 0;
}
