// The frame, clock and screen commands of the handheld program.

#include "handheld/handheld_frame.h"

#include "core/basic_number.h"
#include "core/engine_lifetime.h"
#include "core/engine_settings.h"
#include "core/runtime_error.h"
#include "desktop/frame_commands.h"
#include "desktop/screen_commands.h"
#include "handheld/device/handheld_device.h"
#include "handheld/handheld_renderer.h"
#include "handheld/input_devices.h"
#include "scene3d/scene3d_commands.h"
#include "scene3d/zuvazede3z.h"

namespace {

// SCREENMODE shows this many frames after asking for a new mode.
constexpr int kFramesAfterModeChange = 5;
constexpr int32_t kEscapeButtonA = 7;
constexpr int32_t kEscapeButtonB = 8;

// Clears the error state so that the program ends as a normal stop.
void EndAsNormal() {
  SetRuntimeError(kErrorNone);
  EndProgram();
}

// Only pad 0 is read. Both buttons must be down at once.
bool EscapePairHeld(InputDevices& input) {
  JoystickState pad;
  input.ReadJoystick(&pad, 0);
  return pad.rgbButtons[kEscapeButtonA] != 0 && pad.rgbButtons[kEscapeButtonB] != 0;
}

}  // namespace

// Reads 0 when no renderer is active.
double NowMilliseconds() {
  const HandheldRenderer* renderer = ActiveHandheldRenderer();
  return renderer ? renderer->ReadFrameClock() : 0.0;
}

// Order matters. The frame times are taken first, then input is polled and escape tested, then the
// frame is shown. Only after that are blending, alpha, background 0, the full-screen drawing area
// and the bump texture reset for the next frame. A ShowFrame result of exactly 0 ends the program.
void SHOWFRAME() {
  EngineSettings& s = engineSettings;
  HandheldRenderer* renderer = ActiveHandheldRenderer();
  if (!renderer) return;
  s.frameTimePrevious = s.frameTimeNow;
  s.frameTimeNow = NowMilliseconds();
  if (InputDevices* input = s.inputDevices) {
    input->PollKeyboard();
    input->inputPolled = 1;
    if (s.escapeQuits != 0 && EscapePairHeld(*input)) EndAsNormal();
  }
  if (s.scene3d) s.scene3d->SetShadowPass(false);
  renderer->PumpMessages();
  if (renderer->ShowFrame() == 0.0) EndAsNormal();
  renderer->SetBlendLevel(0);
  renderer->currentAlpha = 1.0f;
  renderer->DrawBackground(0);
  renderer->SetViewport(0, 0, 0, 0);
  USEBUMPTEXTURE(0);
}

// Does nothing without a renderer.
void SetFrameRate(ZezaROZaderozi* renderer, int32_t framesPerSecond) {
  if (renderer) renderer->frameInterval = ZezaROZaderozi::FrameIntervalOf(framesPerSecond);
}

void FRAMERATE(double framesPerSecond) {
  SetFrameRate(engineSettings.renderer, SaturateToInt32(framesPerSecond));
}

// A zero or negative difference reads as 1, so the result is always positive.
double FRAMETIME() {
  const double d = engineSettings.frameTimeNow - engineSettings.frameTimePrevious;
  return d > 0 ? d : 1.0;
}

double ELAPSEDMS() { return NowMilliseconds() - engineSettings.startTime; }

void SLEEPMS(double milliseconds) {
  // A wait on the frame clock (busy on the device): nothing is sampled or
  // presented.
  const double target = ELAPSEDMS() + milliseconds;
  for (double now = ELAPSEDMS(); target > now; now = ELAPSEDMS()) {
    ActiveDevice().WaitPass(target - now);
  }
}

// Multiplied in 64 bits: 4294967295 ms in microseconds does not fit 32 bits.
void SleepMilliseconds(uint32_t milliseconds) {
  ActiveDevice().Clock().Sleep(uint64_t{milliseconds} * 1000);
}

double ISFULLSCREEN() {
  const ZezaROZaderozi* renderer = engineSettings.renderer;
  return FromFlag(renderer && renderer->fullscreen != 0);
}

// The settings are stored even when there is no renderer to apply them to.
void SCREENMODE(double width, double height, double fullScreen) {
  EngineSettings& s = engineSettings;
  s.screenWidth = SaturateToInt32(width);
  s.screenHeight = SaturateToInt32(height);
  s.fullScreen = SaturateToInt32(fullScreen);
  ZezaROZaderozi* renderer = s.renderer;
  if (!renderer) return;
  renderer->ChangeScreenMode(s.screenWidth, s.screenHeight, 0, s.fullScreen);
  for (int i = 0; i < kFramesAfterModeChange; ++i) SHOWFRAME();
}

// Both sizes read 0 without a renderer.
void QUERYSCREENSIZE(double* width, double* height) {
  const ZezaROZaderozi* renderer = engineSettings.renderer;
  *width = renderer ? renderer->width : 0;
  *height = renderer ? renderer->height : 0;
}

// The shadow pass ends before the drawing area changes.
void SETDRAWAREA(double x, double y, double w, double h) {
  if (engineSettings.scene3d) engineSettings.scene3d->SetShadowPass(false);
  if (engineSettings.renderer) {
    engineSettings.renderer->SetViewport(SaturateToInt32(x), SaturateToInt32(y),
                                         SaturateToInt32(w), SaturateToInt32(h));
  }
}
