#pragma once
// Every way the engine writes a file a user can name or hold, on both
// programs, each run to its end: for the tests of what a write may
// replace (a read-only file, another user's file) and of what a replaced
// file keeps (its access).

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "core/basic_string.h"
#include "core/engine_settings.h"
#include "core/file_channel.h"
#include "core/file_system_commands.h"
#include "core/ini_document.h"
#include "core/line_file_cache.h"
#include "core/pakette_archive.h"
#include "core/pakette_codec.h"
#include "core/runtime_error.h"
#include "desktop/image/image_saving.h"
#include "net/http_download.h"
#include "scene3d/mesh_object.h"
#include "scene3d/packed_model_file.h"
#include "tests/handheld/one_response_server.h"
#include "tests/support/ordinary_user.h"
#include "tests/support/pakette_builder.h"

struct WritePath {
  const char* what;
  // The file it writes: a name of the current folder, or (inTemporaryFolder)
  // one of the engine's temporary folder of the user who runs it.
  std::string file;
  bool inTemporaryFolder;
  // Writes the file to its end; the answer the program gets.
  std::function<std::string(const char* file)> run;
  // The answer when the file may not be written.
  const char* refused;
};

namespace write_paths_detail {

inline void WriteHostFile(const char* name, const std::string& bytes) {
  if (FILE* out = std::fopen(name, "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
  }
}

inline std::string Flag(double value) { return value != 0 ? "1" : "0"; }

// What WRITESCREENFILE and WRITESPRITEFILE end in, on both programs.
inline std::string SavePicture(const char* file) {
  static const uint8_t kPixel[3] = {10, 20, 30};
  return Flag(SaveImage(file, kPixel, 1, 1, 1, 1, kNoStoredKey));
}

// The member an archive extraction writes, and its file's name: "pkt", two
// letters from the member's place and stored size, then its name.
inline const char* const kMemberName = "member.txt";
inline const char* const kMemberBytes = "new member";

inline std::string ExtractedName() {
  PaketteCodec codec;
  codec.Encode(reinterpret_cast<const uint8_t*>(kMemberBytes),
               static_cast<int32_t>(std::strlen(kMemberBytes)));
  const char size = static_cast<char>('A' + static_cast<uint8_t>(codec.outputLength) % 26);
  return std::string("pktA") + size + kMemberName;  // the only member: at offset 0
}

}  // namespace write_paths_detail

// The bytes of the user's file the tests put under a path's name.
inline const std::string kUsersFile = "the user's own bytes\r\n";

// Who may do what with a file.
struct Access {
  mode_t mode;
  uid_t owner;
  gid_t group;
  bool operator==(const Access&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Access& a) {
  return out << std::oct << a.mode << std::dec << " " << a.owner << ":" << a.group;
}

inline Access AccessOf(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return {0, 0, 0};
  return {info.st_mode & 07777, info.st_uid, info.st_gid};
}

// The files an ordinary user may not write: its own read-only file, and
// another user's (root's) that it may read.
struct UnwritableFile {
  const char* whose;
  Access access;
};
inline const UnwritableFile kUnwritableForTheOrdinaryUser[] = {
    {"its own, mode 0444", {0444, kOrdinaryUser, kOrdinaryGroup}},
    {"root's, mode 0644", {0644, 0, 0}}};

// The path with its last component in upper case: the case twin of its
// file, which the look-up of either program finds for the name.
inline std::string CaseTwin(const std::string& path) {
  std::string twin = path;
  for (size_t i = twin.rfind('/') + 1; i < twin.size(); ++i) {
    if (twin[i] >= 'a' && twin[i] <= 'z') twin[i] = static_cast<char>(twin[i] - 'a' + 'A');
  }
  return twin;
}

// The user's file at a host path, with the given access.
inline void PlaceUsersFile(const std::string& path, const Access& access) {
  std::remove(path.c_str());
  if (FILE* out = std::fopen(path.c_str(), "wb")) {
    std::fwrite(kUsersFile.data(), 1, kUsersFile.size(), out);
    std::fclose(out);
  }
  ASSERT_EQ(chown(path.c_str(), access.owner, access.group), 0) << path;
  ASSERT_EQ(chmod(path.c_str(), access.mode), 0) << path;
}

inline std::vector<WritePath> WritePaths() {
  using namespace write_paths_detail;
  return {
      {"FILEOPEN for writing", "data.bin", false,
       [](const char* file) {
         const double opened = FILEOPEN(0, file, 0);
         if (opened != 0) FILEWRITELINE(0, BasicString("new data"));
         FILECLOSE(0);
         return Flag(opened);
       },
       "0"},
      // A copy that cannot write says so in the error it sets.
      {"FILECOPY", "copy.txt", false,
       [](const char* file) {
         WriteHostFile("copy-source.txt", "new copy");
         SetRuntimeError(kErrorNone);
         FILECOPY(BasicString("copy-source.txt"), BasicString(file));
         return engineSettings.errorCode == kErrorFile ? std::string("error 3") : std::string();
       },
       "error 3"},
      {"line file write-back", "lines.txt", false,
       [](const char* file) {
         LINEFILEREAD(file, 0);
         LINEFILEWRITE(file, 0, "new line");
         lineFileCache.Select(nullptr);
         return std::string();
       },
       ""},
      {"INI write-back", "config.ini", false,
       [](const char* file) {
         INISELECT(file);
         INIWRITE("s", "k", "new value");
         INISELECT("");
         return std::string();
       },
       ""},
      // A page that cannot be stored is no download.
      {"HTTPGETFILE", "page.html", false,
       [](const char* file) {
         OneResponseServer server("HTTP/1.0 200 OK\r\n\r\nnew page");
         return Flag(HTTPGETFILE("127.0.0.1", "/page.html", server.Port(), file));
       },
       "0"},
      {"picture saved as BMP", "picture.bmp", false, SavePicture, "0"},
      {"picture saved as PNG", "picture.png", false, SavePicture, "0"},
      // What SAVEOBJECT ends in.
      {"model saved", "model.ddd", false,
       [](const char* file) {
         MeshObject mesh;
         return Flag(WriteDddFile(mesh, file));
       },
       "0"},
      {"archive member extracted", ExtractedName(), true,
       [](const char*) {
         WriteHostFile("media.pkx", PaketteBuilder().AddFile(kMemberName, kMemberBytes).Build());
         PaketteArchive reader;
         std::strcpy(reader.archivePath, "media.pkx");
         char path[4096];
         const int32_t resolved = ResolvePaketteFile(&reader, kMemberName, path, sizeof path);
         // The extracted file stays for the test to look at.
         reader.lastTempFile[0] = '\0';
         return std::to_string(resolved);
       },
       "0"},
  };
}
