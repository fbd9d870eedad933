/*
 * Answers the screen window's messages. Activation pauses or resumes the engine through the shared
 * engine settings and the window title. Closing ends the program. Screen saver and monitor power
 * commands are answered with 0.
 */
#include "desktop/main_window_proc.h"

#include "core/engine_lifetime.h"
#include "core/engine_settings.h"
#include "desktop/platform/platform_window.h"

namespace {

void OnActivation(PlatformWindow* window, bool active) {
  EngineSettings& s = engineSettings;
  // Activation changes nothing in debug mode, or unless pausing when inactive is set to exactly 1.
  if (s.debugMode != 0 || s.pauseWhenInactive != 1) return;
  if (!window) window = s.mainWindow;
  if (active) {
    if (window) window->SetTitle(s.windowTitle.GetText());
    s.paused = 0;
    return;
  }
  // The paused title is a copy of the stored title with " <pause>" added, so the stored title
  // stays as it was for reactivation.
  BasicString title(s.windowTitle);
  title.Append(" <pause>");
  if (window) window->SetTitle(title.GetText());
  s.paused = 1;
}

}  // namespace

int32_t MainWindowProc(PlatformWindow* window, WindowMessage message, int32_t param) {
  switch (message) {
    case WindowMessage::kActivate:
      OnActivation(window, param != 0);
      return 0;
    case WindowMessage::kClose:
      EndProgram();
    case WindowMessage::kEraseBackground:
      return 1;
    case WindowMessage::kSystemCommand: {
      // The low four bits of a system command are masked off before comparing, so 0xF172 compares
      // as 0xF170.
      const int32_t command = param & 0xFFF0;
      if (command == kCommandScreenSaver || command == kCommandMonitorPower) return 0;
      if (command == kCommandClose) EndProgram();
      return 0;
    }
    case WindowMessage::kOther:
      break;
  }
  return 0;
}
