// A handheld program for the desktop's tests of two programs on one file
// (tests/desktop_system/programs_on_one_file_test.cpp): it runs the
// handheld's files on a model of its own over a root folder and does one
// thing to a file, named by its path on the device:
//   handheld_share_partner <root> read <file>     holds it as a channel reading it
//   handheld_share_partner <root> medium <file>   holds it as a medium (music, a picture)
//   handheld_share_partner <root> write <file>    holds a channel writing it
//   handheld_share_partner <root> copy <file> <source>   FILECOPY source onto it
//   handheld_share_partner <root> delete <file>   FILEDELETE
// Its answers are lines of their own, "= <answer> <error>": whether it
// holds the file (1 or 0), or for a copy and a deletion the error recorded
// (3 when refused). A hold lasts until its standard input ends; the
// writing channel then writes "partner" and closes ("= closed <error>").
// What the handheld's files print otherwise goes out as it comes.

#include <cstdio>
#include <cstring>
#include <string>

#include "core/basic_number.h"
#include "core/engine_settings.h"
#include "core/file_channel.h"
#include "core/file_system_commands.h"
#include "core/system_files.h"
#include "handheld/device/device_model.h"
#include "handheld/system/handheld_files.h"

namespace {

void Answer(const std::string& text) {
  std::printf("= %s %d\n", text.c_str(), ToInt32(engineSettings.errorCode));
  std::fflush(stdout);
}

void WaitForTheEndOfInput() {
  while (std::getchar() != EOF) {
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s <root> read|medium|write|copy|delete <file> [<source>]\n",
                 argv[0]);
    return 2;
  }
  DeviceModel model(argv[1]);
  UseDevice(&model);
  const std::string mode = argv[2];
  const char* file = argv[3];
  if (mode == "read" || mode == "write") {
    const bool held = FILEOPEN(0, BasicString(file), mode == "read" ? 1 : 0) != 0;
    Answer(held ? "1" : "0");
    WaitForTheEndOfInput();
    if (mode == "write" && held) {
      FILEWRITETEXT(0, BasicString("partner"));
      // A write that cannot be put in place would end the program here.
      FILECLOSE(0);
      Answer("closed");
    }
  } else if (mode == "medium") {
    SystemFile* held = OpenFileAsNamed(file);
    Answer(held ? "1" : "0");
    WaitForTheEndOfInput();
    CloseFile(held);
  } else if (mode == "copy" && argc > 4) {
    FILECOPY(BasicString(argv[4]), BasicString(file));
    Answer("copied");
  } else if (mode == "delete") {
    FILEDELETE(BasicString(file));
    Answer("deleted");
  } else {
    std::fprintf(stderr, "unknown: %s\n", mode.c_str());
    return 2;
  }
  return 0;
}
