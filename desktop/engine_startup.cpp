/*
 * Brings the desktop engine up and down around the global engineSettings. StartEngine creates the
 * renderer, installs the screen hooks and opens the screen. It then creates input, sound, sound
 * slots, the network session, the 3D scene and the two archives, and shows a loading text.
 * ShutdownDesktopEngine, installed as the shutdown routine, releases these objects in a fixed
 * order and nulls each pointer, so a missing object is skipped. ENDANDRUN ends the engine and
 * starts another program, and two switches set the pausing and escape-key flags.
 */
#include "desktop/engine_startup.h"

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
#include "core/runtime_error.h"
#include "core/system_services.h"
#include "desktop/background_commands.h"
#include "desktop/desktop_screen_hooks.h"
#include "desktop/font_commands.h"
#include "desktop/frame_commands.h"
#include "desktop/input_devices.h"
#include "desktop/main_window_proc.h"
#include "desktop/music_commands.h"
#include "desktop/opengl/gl_renderer.h"
#include "desktop/platform/desktop_platform.h"
#include "desktop/screen_commands.h"
#include "desktop/sound_device.h"
#include "desktop/sound_slot.h"
#include "net/net_session.h"
#include "scene3d/opengl/gl_zuvazede3z.h"
#include "scene3d/zuvazede3z.h"

namespace {

constexpr size_t kModulePathLimit = 1024;
constexpr const char* kLoadingText = "Loading...";
constexpr const char* kNoScreenMessage = "The screen could not be opened";

// The program's folder becomes the working directory; when it cannot, the
// program goes on in the inherited one.
std::string EnterProgramFolder() {
  // The extra byte leaves room for the terminator, which readlink does not write.
  char path[kModulePathLimit + 1] = {};
  const ssize_t n = readlink("/proc/self/exe", path, kModulePathLimit);
  // The result is empty when the link cannot be read, and the archive names are then set from an
  // empty folder.
  if (n <= 0) return std::string();
  path[n] = '\0';
  const std::string folder = ProgramFolderOf(path);
  if (chdir(folder.c_str()) != 0) {
    // Start-up goes on in the inherited folder.
  }
  return folder;
}

void ReportNoScreen() {
  AppendErrorLog(kNoScreenMessage);
  std::fprintf(stderr, "%s\n", kNoScreenMessage);
}

void ShowLoadingText() {
  double screenWidth = 0;
  double screenHeight = 0;
  QUERYSCREENSIZE(&screenWidth, &screenHeight);
  // The second call loads the font file over the first; when the file cannot be read,
  // LOADGLYPHSHEET falls back to the built-in font.
  LOADGLYPHSHEET("", 0);
  LOADGLYPHSHEET("smalfont.bmp", 0);
  double glyphWidth = 0;
  double glyphHeight = 0;
  QUERYFONTSIZE(&glyphWidth, &glyphHeight);
  const double length = static_cast<double>(std::strlen(kLoadingText));
  // The text is centred: on a 640-wide screen with 8-pixel glyphs, the ten characters start at
  // (640 - 80) / 2 = 280.
  DRAWTEXTAT(kLoadingText, (screenWidth - length * glyphWidth) * 0.5,
             (screenHeight - glyphHeight) * 0.5);
  SHOWFRAME();
}

void StampFrameTimes() {
  const double now = NowMilliseconds();
  engineSettings.frameTimeNow = now;
  engineSettings.frameTimePrevious = now;
  engineSettings.startTime = now;
}

void SetUpPointer() {
  InputDevices* input = engineSettings.inputDevices;
  const bool capture = engineSettings.pointerCapture != 0;
  // When captured, the mouse is exclusive and the pointer hidden. Otherwise the mouse is shared,
  // and the pointer is moved to the mouse if it was hidden and then shown.
  input->SetMouseLevel(capture ? kMouseExclusive : kMouseShared);
  if (!capture && input->pointerShown == 0) input->PutPointerAtMouse();
  input->SetPointerShape(!capture);
  input->pointerShown = capture ? 0 : 1;
}

template <typename T>
void DeleteAndClear(T*& object) {
  // Nulling the pointer lets later checks see that the object is gone.
  delete object;
  object = nullptr;
}

}  // namespace

// A clock that counts from boot must not saturate to one seed after 24.8
// days of uptime: every run would then play the same.
uint32_t ClockSeed(double milliseconds) {
  // The negated test also rejects NaN; readings at or above 2^64 are refused because converting
  // them to uint64_t is undefined. For example, 2^32 + 5 ms seeds 5.
  if (!(milliseconds >= 0 && milliseconds < 18446744073709551616.0)) return 0;
  return static_cast<uint32_t>(static_cast<uint64_t>(milliseconds));
}

std::string ProgramFolderOf(const char* modulePath) {
  std::string path(modulePath ? modulePath : "");
  if (path.size() > kModulePathLimit) path.resize(kModulePathLimit);
  // The loop stops before position 0, so a leading separator never cuts: '/usr/bin/game' gives
  // '/usr/bin', while '/game' stays '/game'.
  for (size_t i = path.size(); i-- > 1;) {
    if (path[i] == '/' || path[i] == '\\') return path.substr(0, i);
  }
  return path;
}

int32_t StartEngine(DesktopPlatform* instance, void*, const char*, int32_t showCommand,
                    const char* title) {
  EngineSettings& s = engineSettings;
  s.pauseWhenInactive = 1;
  s.shutdownRoutine = ShutdownDesktopEngine;
  // The renderer comes first because the hooks, the screen window, the 3D scene and the input and
  // sound setup all reach it.
  ZezaROZaderozi* renderer = CreateGlRenderer(*instance);
  s.renderer = renderer;
  InstallDesktopScreenHooks();
  instance->SetWindowProcedure(MainWindowProc);
  if (!renderer->OpenScreen(s.screenWidth, s.screenHeight, 0, s.framesPerSecond,
                            s.multisampleCount)) {
    // On failure the error is written to the log and to stderr, and EndProgram is called.
    ReportNoScreen();
    EndProgram();
  }
  instance->HoldOffScreenSaver(true);
  s.mainWindow = ScreenWindowOf(renderer);
  if (!title) title = "";
  s.mainWindow->SetTitle(title);
  s.windowTitle = title;
  // Removes any existing error log file, so the log holds only lines from this run.
  std::remove(ErrorLogPath().c_str());

  s.inputDevices = new InputDevices;
  s.soundDevice = new SoundDevice;
  s.soundSlots = new SoundSlotTable;
  s.netSession = CreateNetSession();
  s.scene3d = CreateGlZuvazede3Z(renderer);
  // The seed comes from the renderer's clock, which exists by this point.
  IsaacSeed(ClockSeed(NowMilliseconds()));
  if (s.fullScreen != 0) {
    renderer->SwitchToFullscreen();
  } else {
    renderer->SwitchToWindowed();
  }
  s.inputDevices->OpenInputDevices(s.mainWindow, instance, s.pointerCapture != 0);
  s.soundDevice->OpenSoundDevice(s.mainWindow);
  s.inputDevices->window = ScreenWindowOf(renderer);
  s.soundDevice->SetSoundCooperativeLevel(ScreenWindowOf(renderer));
  s.currentFont = 0;

  // The program folder is entered before the archives are created, and their names are set from
  // it.
  const BasicString folder(EnterProgramFolder().c_str());
  s.musicArchive = new PaketteArchive;
  s.mediaArchive = new PaketteArchive;
  SetPaketteNames(folder, folder);

  CLEARBACKGROUND();
  StampFrameTimes();
  renderer->ShowFrame();
  renderer->SetViewport(0, 0, 0, 0);
  ShowLoadingText();
  s.paused = 0;
  // The times are stamped again after the loading text, so ELAPSEDMS counts from the end of
  // start-up.
  StampFrameTimes();
  // A show command of 0 starts with both windows hidden.
  if (showCommand == 0) {
    renderer->HideScreenWindow();
    s.mainWindow->Hide();
  }
  SetUpPointer();
  std::printf("Init OK\n");
  std::fflush(stdout);
  return 0;
}

void ShutdownDesktopEngine() {
  EngineSettings& s = engineSettings;
  // The hooks go first so that no hook reaches an object while it is being released.
  RemoveDesktopScreenHooks();
  HALTMUSIC();
  // The renderer takes the window with it; the input object must not use it.
  if (s.inputDevices) s.inputDevices->window = nullptr;
  DeleteAndClear(s.renderer);
  if (s.inputDevices) s.inputDevices->CloseInputDevices();
  DeleteAndClear(s.inputDevices);
  if (s.soundSlots) {
    // Slots are freed from last to first before the array is released.
    for (int32_t i = kSoundSlotCount - 1; i >= 0; --i) s.soundSlots[i].FreeSoundSlot();
    delete[] s.soundSlots;
    s.soundSlots = nullptr;
  }
  if (s.soundDevice) s.soundDevice->CloseSoundDevice();
  DeleteAndClear(s.soundDevice);
  DestroyNetSession(s.netSession);
  s.netSession = nullptr;
  for (PaketteArchive** reader : {&s.musicArchive, &s.mediaArchive}) {
    // Each archive removes its last temporary file before it is deleted.
    if (*reader) (*reader)->DeleteLastTempFile();
    DeleteAndClear(*reader);
  }
  // The renderer took its window with it.
  s.mainWindow = nullptr;
}

void ENDANDRUN(const BasicString& command) {
  // The files first, as at every end, and before the other program runs.
  EngineUnitInit::WriteBack();
  ShutdownEngine();
  // Started directly, its words split as RUNPROGRAM splits them; the
  // program ends whether it started or not.
  uint32_t exitCode = 0;
  // The exit code is not used; the program exits with 0 either way.
  ActiveSystemServices().RunProgram(command.GetText(), true, false, &exitCode);
  std::fflush(nullptr);
  std::exit(0);
}

// Any value that ToFlag reads as true stores 1; anything else stores 0.
void PAUSEINBACKGROUND(double flag) { engineSettings.pauseWhenInactive = ToFlag(flag) ? 1 : 0; }

void ESCAPEQUITS(double flag) { engineSettings.escapeQuits = ToFlag(flag) ? 1 : 0; }
