/*
 * Fills the core's ScreenHooks table with functions that reach the desktop renderer, main window
 * and input devices through engineSettings at the moment of each call. Each hook therefore does
 * nothing while its object is absent. Removing the hooks resets the table to a default-constructed
 * ScreenHooks.
 */
#include "desktop/desktop_screen_hooks.h"

#include "core/engine_settings.h"
#include "core/screen_hooks.h"
#include "desktop/input_devices.h"
#include "desktop/opengl/gl_function_query.h"
#include "desktop/opengl/gl_renderer.h"
#include "desktop/platform/platform_window.h"
#include "desktop/renderer/zeza_ro_zaderozi.h"

namespace {

void HideScreenWindow() {
  if (engineSettings.renderer) engineSettings.renderer->HideScreenWindow();
}

void HideMainWindow() {
  if (engineSettings.mainWindow) engineSettings.mainWindow->Hide();
}

void SwitchToFullscreen() {
  if (engineSettings.renderer) engineSettings.renderer->SwitchToFullscreen();
}

void SwitchToWindowed() {
  if (engineSettings.renderer) engineSettings.renderer->SwitchToWindowed();
}

void RefreshInput() {
  InputDevices* input = engineSettings.inputDevices;
  if (!input) return;
  input->PollKeyboard();
  // Marks the mouse state fresh, as SHOWFRAME does after it polls the keyboard.
  input->mouseFresh = 1;
}

// The context lives as long as the screen window.
bool GlFunctionOffered(const char* functionName) {
  const ZezaROZaderozi* renderer = engineSettings.renderer;
  // No OpenGL function is reported while the renderer has no screen window.
  return ScreenWindowOf(renderer) && GlFunctionAvailable(functionName);
}

}  // namespace

void InstallDesktopScreenHooks() {
  ScreenHooks& hooks = ActiveScreenHooks();
  hooks.hideScreenWindow = HideScreenWindow;
  hooks.hideMainWindow = HideMainWindow;
  hooks.switchToFullscreen = SwitchToFullscreen;
  hooks.switchToWindowed = SwitchToWindowed;
  hooks.refreshInput = RefreshInput;
  hooks.glFunctionAvailable = GlFunctionOffered;
}

void RemoveDesktopScreenHooks() { ActiveScreenHooks() = ScreenHooks(); }
