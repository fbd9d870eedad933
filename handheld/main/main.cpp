// The handheld program on the model of the machine: the model described by
// the environment ($QUORRAL_HANDHELD_ROOT holds the SD card), its screen on
// a window when there is a display, its frames written as PNG files into
// $QUORRAL_HANDHELD_FRAMES when that is set, a line of each frame's sum
// (frame_sums.h) into the file $QUORRAL_HANDHELD_FRAME_SUMS, and the
// program ended as the window's closing would after
// $QUORRAL_HANDHELD_FRAME_LIMIT frames (a whole number from 1 up). A
// setting it cannot use (that number, a root or frame folder that is no
// folder, a button script it cannot read, a sums file it cannot write)
// stops it with a message and exit code 2 before anything runs; a sums
// file that refuses a line later ends it there, through the end sequence
// without the launcher, with the same message and code. With
// $QUORRAL_HANDHELD_BUTTONS naming a button script (button_script.h) the
// pad follows the script, no window opens and the clock is virtual, so the
// run shows the same frames on every machine. Ctrl-C, SIGTERM and SIGHUP
// end it as closing the window does (end_signals.h). Every argument, the
// program's own path first, goes to the game's entry, each followed by a
// blank.

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/engine_lifetime.h"
#include "game/game_entry.h"
#include "handheld/device/device_model.h"
#include "handheld/display/button_script.h"
#include "handheld/display/careful_host_file.h"
#include "handheld/display/end_signals.h"
#include "handheld/display/frame_sums.h"
#include "handheld/display/png_frame_dump.h"
#include "handheld/display/sdl_display.h"
#include "handheld/handheld_startup.h"

namespace {

// Ends the program as a closed window does once it has shown its frames.
class FrameLimit : public FrameSink {
 public:
  explicit FrameLimit(long frames) : left_(frames) {}
  void ShowFrame(const uint16_t*) override {
    if (--left_ == 0) ENDPROGRAM();
  }

 private:
  long left_;
};

constexpr const char* kFrameLimitVariable = "QUORRAL_HANDHELD_FRAME_LIMIT";
constexpr const char* kFramesVariable = "QUORRAL_HANDHELD_FRAMES";
constexpr const char* kFrameSumsVariable = "QUORRAL_HANDHELD_FRAME_SUMS";

void SayFrameSumsUnwritable(const char* sums) {
  std::fprintf(stderr, "%s: cannot write %s\n", kFrameSumsVariable, sums);
}

// A whole number of frames from 1 up; false for any other text.
bool ReadFrameLimit(const char* text, long* frames) {
  errno = 0;
  char* end = nullptr;
  const long n = std::strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || n < 1) return false;
  *frames = n;
  return true;
}

bool IsFolder(const char* path) {
  struct stat info;
  return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

int main(int argc, char** argv) {
  // Settings that cannot be used stop the program before anything runs.
  long frameLimit = 0;
  if (const char* limit = std::getenv(kFrameLimitVariable); limit && *limit) {
    if (!ReadFrameLimit(limit, &frameLimit)) {
      std::fprintf(stderr, "%s: not a number of frames from 1 up: %s\n", kFrameLimitVariable, limit);
      return 2;
    }
  }
  if (const char* root = std::getenv(kDeviceRootVariable); root && *root && !IsFolder(root)) {
    std::fprintf(stderr, "%s: no such folder: %s\n", kDeviceRootVariable, root);
    return 2;
  }
  const char* frames = std::getenv(kFramesVariable);
  if (frames && *frames && !IsFolder(frames)) {
    std::fprintf(stderr, "%s: no such folder: %s\n", kFramesVariable, frames);
    return 2;
  }
  // The machine and its windows live until the process ends: the program
  // ends in EndProgram, never by returning here.
  const char* script = std::getenv("QUORRAL_HANDHELD_BUTTONS");
  const bool scripted = script && *script;
  DeviceModel* model = DeviceModel::FromEnvironment(scripted ? new VirtualDeviceClock : nullptr).release();
  UseDevice(model);
  FrameSinkList* sinks = new FrameSinkList;
  model->SetFrameSink(sinks);
  if (scripted) {
    auto buttons = std::make_unique<ButtonScript>(*model);
    std::string error;
    if (!buttons->Load(script, &error)) {
      std::fprintf(stderr, "QUORRAL_HANDHELD_BUTTONS: %s\n", error.c_str());
      return 2;
    }
    sinks->sinks.push_back(buttons.release());
  }
  if (const char* sums = std::getenv(kFrameSumsVariable); sums && *sums) {
    // A new file of the user's, never one a link leads to.
    std::FILE* out = OpenOutputStream(sums);
    if (!out) {
      SayFrameSumsUnwritable(sums);
      return 2;
    }
    // A line refused later (a full disk) ends the run there, files kept.
    sinks->sinks.push_back(new FrameSums(out, [sums] {
      SayFrameSumsUnwritable(sums);
      EndProgramWithCode(2);
    }));
  }
  if (!scripted) {
    auto display = std::make_unique<SdlDisplay>(*model);
    if (display->Open()) {
      display->onQuit = [] { ENDPROGRAM(); };
      sinks->sinks.push_back(display.release());
    } else {
      std::fprintf(stderr, "No display (%s): the screen is not shown\n", SDL_GetError());
    }
  }
  if (frames && *frames) sinks->sinks.push_back(new PngFrameDump(frames));
  if (frameLimit > 0) sinks->sinks.push_back(new FrameLimit(frameLimit));
  // A signal ends the program where a closed window would: at a frame or
  // an input read. Installed after the window, whose library takes some of
  // the signals for itself.
  EndSignals* signals = new EndSignals([] { ENDPROGRAM(); });
  signals->Watch(*model, *sinks);
  EndSignals::Install();
  // From here every end is the program's: exit code 0 on every path.
  KeepExitCodeZero();
  const std::string commandLine = HandheldCommandLine(argc, argv);
  GameEntry(nullptr, nullptr, commandLine.c_str(), 0);
  return 0;
}
