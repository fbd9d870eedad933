// Start-up and end of the handheld program.

#include "handheld/handheld_startup.h"

#include <limits.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "core/basic_number.h"
#include "core/engine_lifetime.h"
#include "core/engine_settings.h"
#include "core/engine_unit.h"
#include "core/isaac_random.h"
#include "core/pakette_archive.h"
#include "core/system_files.h"
#include "desktop/background_commands.h"
#include "desktop/engine_startup.h"
#include "desktop/font_commands.h"
#include "desktop/frame_commands.h"
#include "desktop/music_commands.h"
#include "desktop/screen_commands.h"
#include "handheld/device/handheld_device.h"
#include "handheld/graphics/scene3d/fixed_gl_zuvazede3z.h"
#include "handheld/graphics/scene3d/graphics_startup.h"
#include "handheld/handheld_renderer.h"
#include "handheld/input_devices.h"
#include "handheld/sound_device.h"
#include "handheld/sound_slot.h"
#include "net/net_session.h"
#include "scene3d/zuvazede3z.h"

namespace {

constexpr const char* kLoadingText = "Loading...";
constexpr size_t kLinkNameSize = 64;

struct LauncherAttempt {
  const char* file;
  const char* argumentZero;
};

// The launcher in the program's folder, in these forms, in this order.
constexpr LauncherAttempt kLocalLaunchers[] = {{"gp2xmenu.pge", "gp2xmenu.gpe"},
                                               {"gp2xmenu.pgu", "gp2xmenu.gpu"},
                                               {"gp2xmenu", "gp2xmenu"}};
constexpr const char* kSystemLauncherFolder = "/usr/gp2x";

void StampFrameTimes() {
  const double now = NowMilliseconds();
  engineSettings.frameTimeNow = now;
  engineSettings.frameTimePrevious = now;
  engineSettings.startTime = now;
}

void ShowLoadingText() {
  double screenWidth = 0;
  double screenHeight = 0;
  QUERYSCREENSIZE(&screenWidth, &screenHeight);
  LOADGLYPHSHEET("", 0);
  LOADGLYPHSHEET("smalfont.bmp", 0);
  double glyphWidth = 0;
  double glyphHeight = 0;
  QUERYFONTSIZE(&glyphWidth, &glyphHeight);
  const double length = static_cast<double>(std::strlen(kLoadingText));
  DRAWTEXTAT(kLoadingText, (screenWidth - length * glyphWidth) * 0.5,
             (screenHeight - glyphHeight) * 0.5);
  SHOWFRAME();
}

// The pointer is cleared before the object goes: a second shutdown, or one
// that an error inside this one starts, finds nothing.
template <typename T>
T* Take(T*& pointer) {
  T* object = pointer;
  pointer = nullptr;
  return object;
}

bool ReadProgramLink(char* buffer) {
  std::printf("get pid\n");
  char link[kLinkNameSize] = {};
  std::snprintf(link, sizeof link, "/proc/%d/exe", static_cast<int>(getpid()));
  std::printf("read link\n");
  const ssize_t n = ActiveDevice().ReadLink(link, buffer, kProgramLinkLimit);
  // A link that fills the limit may have been cut: it counts as unread.
  if (n <= 0 || static_cast<size_t>(n) >= kProgramLinkLimit) return false;
  buffer[n] = '\0';
  std::printf("exepath via /proc/ = %s\n", buffer);
  return true;
}

bool ReadProgramVariable(char* buffer) {
  const char* variable = std::getenv("_");
  char resolved[PATH_MAX];
  if (!variable || !*variable || !ActiveDevice().ResolvePath(variable, resolved)) return false;
  const size_t n = std::strlen(resolved);
  if (n >= kProgramFolderSize) return false;
  std::printf("getenv(\"_\") returns: %s\n", resolved);
  std::memcpy(buffer, resolved, n + 1);
  return true;
}

void CutAtLastSeparator(char* path) {
  for (size_t i = std::strlen(path); i-- > 0;) {
    if (path[i] == '/' || path[i] == '\\') {
      path[i] = '\0';
      return;
    }
  }
}

void EnterProgramFolder() {
  char folder[kProgramFolderSize];
  FindProgramFolder(folder);
  ChangeWorkingFolder(folder);
}

void StartLauncher(const char* file, const char* argumentZero) {
  std::fflush(stdout);
  ActiveDevice().ExecProgram(file, argumentZero);
}

}  // namespace

std::string HandheldCommandLine(int argc, char** argv) {
  std::string text;
  for (int i = 0; i < argc; ++i) {
    text += argv[i] ? argv[i] : "";
    text += ' ';
  }
  return text;
}

void FindProgramFolder(char* buffer) {
  if (!ReadProgramLink(buffer)) {
    std::printf("exepath via /proc/ failed\n");
    if (!ReadProgramVariable(buffer)) {
      std::printf("exepath totally failed\n");
      std::strcpy(buffer, "./");
    }
  }
  CutAtLastSeparator(buffer);
}

int32_t StartEngine(DesktopPlatform*, void*, const char*, int32_t, const char* title) {
  EngineSettings& s = engineSettings;
  // Once per process, however often the engine is started.
  static const bool endAtExit = std::atexit(EndProgramAtExit) == 0;
  (void)endAtExit;
  s.shutdownRoutine = ShutdownHandheldEngine;
  s.leaveRoutine = ReturnToLauncher;
  StartHandheldGraphics();

  HandheldRenderer* renderer = CreateHandheldRenderer();
  s.renderer = renderer;
  if (!renderer->OpenScreen(s.screenWidth, s.screenHeight, 0, s.framesPerSecond,
                            s.multisampleCount)) {
    std::printf("The screen could not be opened\n");
    EndProgram();
  }
  s.windowTitle = title ? title : "";

  s.inputDevices = new InputDevices;
  s.soundDevice = new SoundDevice;
  s.soundDevice->OpenSoundDevice();
  s.soundSlots = new SoundSlotTable;
  s.netSession = CreateNetSession();
  // Made once and never freed; a later start hands it the new renderer
  // (the display's start frees every draw list, and the meshes kept from
  // before compile theirs again when next drawn).
  if (!s.scene3d) s.scene3d = CreateFixedGlZuvazede3Z(renderer);
  s.scene3d->renderer = renderer;
  IsaacSeed(static_cast<uint32_t>(SaturateToInt32(renderer->ReadFrameClock())));
  if (s.fullScreen != 0) {
    renderer->SwitchToFullscreen();
  } else {
    renderer->SwitchToWindowed();
  }
  s.inputDevices->OpenInputDevices(nullptr, nullptr, s.pointerCapture != 0);
  s.currentFont = 0;

  char folder[kProgramFolderSize];
  FindProgramFolder(folder);
  ChangeWorkingFolder(folder);
  s.musicArchive = new PaketteArchive;
  s.mediaArchive = new PaketteArchive;
  SetPaketteNames(folder, folder);

  CLEARBACKGROUND();
  StampFrameTimes();
  renderer->ShowFrame();
  renderer->SetViewport(0, 0, 0, 0);
  ShowLoadingText();
  StampFrameTimes();
  s.inputDevices->pointerShown = s.pointerCapture == 0 ? 1 : 0;
  std::printf("Init OK\n");
  std::fflush(stdout);
  return 0;
}

void ShutdownHandheldEngine() {
  EngineSettings& s = engineSettings;
  std::printf("shutdown\n");
  std::fflush(stdout);
  HALTMUSIC();
  delete Take(s.renderer);
  if (InputDevices* input = Take(s.inputDevices)) {
    input->CloseInputDevices();
    delete input;
  }
  if (SoundSlot* slots = Take(s.soundSlots)) {
    for (int32_t i = kSoundSlotCount - 1; i >= 0; --i) slots[i].FreeSoundSlot();
    delete[] slots;
  }
  if (SoundDevice* device = Take(s.soundDevice)) {
    device->CloseSoundDevice();
    delete device;
  }
  if (NetSession* session = Take(s.netSession)) DestroyNetSession(session);
  for (PaketteArchive** reader : {&s.musicArchive, &s.mediaArchive}) {
    if (PaketteArchive* archive = Take(*reader)) {
      archive->enabled = 1;
      archive->DeleteLastTempFile();
      delete archive;
    }
  }
}

namespace {

// What the program wrote goes to the card now: no module teardown follows.
void KeepProgramFiles() {
  EngineUnitInit::WriteBack();
  ActiveDevice().RunShell("sync");
}

int leaveCode = 0;

void LeaveWithCode() {
  KeepProgramFiles();
  std::fflush(nullptr);
  std::_Exit(leaveCode);
}

}  // namespace

void EndProgramWithCode(int code) {
  leaveCode = code;
  engineSettings.leaveRoutine = LeaveWithCode;
  ENDPROGRAM();
}

void ReturnToLauncher() {
  // The launcher takes the process over.
  KeepProgramFiles();
  EnterProgramFolder();
  for (const LauncherAttempt& launcher : kLocalLaunchers) {
    StartLauncher(launcher.file, launcher.argumentZero);
  }
  ChangeWorkingFolder(kSystemLauncherFolder);
  StartLauncher("gp2xmenu", "gp2xmenu");
  std::printf("exit\n");
  std::fflush(stdout);
}

namespace {

// Set when an exit handler, not EndProgram, ran the end sequence.
bool endedByExitHandler = false;

// The program's rule on top of the engine's: after an end from elsewhere,
// code 0. The end sequence has written back what the module teardowns
// would. An end through EndProgram is left to exit as it does.
void EndWithCodeZeroAtExit() {
  EndProgramAtExit();
  if (!endedByExitHandler) return;
  std::fflush(nullptr);
  std::_Exit(0);
}

}  // namespace

void EndProgramAtExit() {
  if (EndIsUnderway()) return;
  RunEndSequence();
  endedByExitHandler = true;
}

void KeepExitCodeZero() { std::atexit(EndWithCodeZeroAtExit); }

void ENDANDRUN(const BasicString& command) {
  const BasicString text(command);
  // As before the launcher: the new program leaves no teardown to run. The
  // files go first, as at every end.
  EngineUnitInit::WriteBack();
  ShutdownEngine();
  std::fflush(stdout);
  ActiveDevice().ExecProgram(text.GetText(), text.GetText());
  std::printf("failed to call: %s\n", text.GetText());
  ENDPROGRAM();
}

void PAUSEINBACKGROUND(double flag) { engineSettings.pauseWhenInactive = ToFlag(flag) ? 1 : 0; }

void ESCAPEQUITS(double flag) { engineSettings.escapeQuits = ToFlag(flag) ? 1 : 0; }
