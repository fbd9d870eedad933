/*
 * Drives each frame. SHOWFRAME waits while the engine is paused, polls the keyboard and ends the
 * program on the quit keys, then presents the frame. It starts the next frame with blending off
 * and background 0 drawn, and resets the viewport, bump texture and shader. The frame times it
 * stamps feed FRAMETIME, and the renderer's clock behind NowMilliseconds feeds ELAPSEDMS.
 */
#include "desktop/frame_commands.h"

#include "core/basic_number.h"
#include "core/engine_lifetime.h"
#include "core/engine_settings.h"
#include "desktop/input_devices.h"
#include "desktop/music_commands.h"
#include "desktop/platform/platform_window.h"
#include "desktop/renderer/zeza_ro_zaderozi.h"
#include "desktop/scan_codes.h"
#include "scene3d/scene3d_commands.h"
#include "scene3d/zuvazede3z.h"

namespace {

constexpr uint32_t kPausedSleepMs = 100;

void EndAsNormal() {
  engineSettings.errorCode = 0;
  // A normal end records error code 0 at the current line.
  engineSettings.errorLine = engineSettings.currentLine;
  EndProgram();
}

void EndOnQuitKeys(InputDevices& input) {
  const bool escape = input.KeyIsDown(kScanEscapeAlternative) || input.KeyIsDown(kScanEscape);
  if (engineSettings.escapeQuits != 0 && escape) EndAsNormal();
  // Alt+F4 ends the program whether or not escape quitting is on.
  if (input.KeyIsDown(kScanLeftAlt) && input.KeyIsDown(kScanF4)) EndAsNormal();
}

}  // namespace

double NowMilliseconds() {
  const ZezaROZaderozi* renderer = engineSettings.renderer;
  // Without a renderer, every time reads as 0.
  return renderer ? renderer->NowMilliseconds() : 0.0;
}

void SHOWFRAME() {
  EngineSettings& s = engineSettings;
  ZezaROZaderozi* renderer = s.renderer;
  if (!renderer) return;
  if (s.debugMode != 0 && s.mainWindow) s.mainWindow->Raise();
  // The time is stamped before the pause wait, so a long pause shows up in the next FRAMETIME.
  s.frameTimePrevious = s.frameTimeNow;
  s.frameTimeNow = NowMilliseconds();
  // While paused equals 1, messages are pumped and ended music is restarted every 100 ms.
  while (s.paused == 1) {
    RestartEndedMusic();
    renderer->PumpMessages();
    renderer->Clock().Sleep(kPausedSleepMs);
  }
  if (s.inputDevices) {
    s.inputDevices->PollKeyboard();
    s.inputDevices->mouseFresh = 1;
    EndOnQuitKeys(*s.inputDevices);
  }
  if (s.scene3d) s.scene3d->SetShadowPass(false);
  RestartEndedMusic();
  renderer->PumpMessages();
  renderer->ShowFrame();
  // Blending is switched off before background 0 is drawn, so the backdrop is drawn unblended
  // whatever mode the last frame left.
  renderer->SetBlendMode(0.0f);
  renderer->DrawBackground(0);
  renderer->SetViewport(0, 0, 0, 0);
  USEBUMPTEXTURE(0);
  if (s.scene3d) s.scene3d->UseShader(kNoShader);
}

void SetFrameRate(ZezaROZaderozi* renderer, int32_t framesPerSecond) {
  if (renderer) renderer->frameInterval = ZezaROZaderozi::FrameIntervalOf(framesPerSecond);
}

void FRAMERATE(double framesPerSecond) {
  SetFrameRate(engineSettings.renderer, ToInt32(framesPerSecond));
}

double FRAMETIME() {
  const double d = engineSettings.frameTimeNow - engineSettings.frameTimePrevious;
  // A zero or negative gap reads as 1 ms, so callers can divide by the result.
  return d > 0 ? d : 1.0;
}

double ELAPSEDMS() { return NowMilliseconds() - engineSettings.startTime; }

void SLEEPMS(double milliseconds) {
  const int32_t ms = ToInt32(milliseconds);
  // Values that convert to 0 or less do not sleep.
  if (ms <= 0 || !engineSettings.renderer) return;
  engineSettings.renderer->Clock().Sleep(static_cast<uint32_t>(ms));
}

double ISFULLSCREEN() {
  const ZezaROZaderozi* renderer = engineSettings.renderer;
  return FromFlag(renderer && renderer->fullscreen != 0);
}
