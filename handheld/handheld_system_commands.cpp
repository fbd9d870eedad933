// The handheld's forms of the system commands that differ from the
// desktop's: running a program through the shell, and the file requester
// as a line typed on the screen.

#include "core/basic_number.h"
#include "core/engine_settings.h"
#include "core/system_commands.h"
#include "core/system_services.h"
#include "desktop/renderer/zeza_ro_zaderozi.h"
#include "desktop/wait_commands.h"

namespace {

constexpr double kFilePromptX = 0;
constexpr double kFilePromptY = 100;

}  // namespace

// Windowed while the command runs; status receives the shell's status.
double RUNPROGRAM(const BasicString& command, double wait, double, double* status) {
  ZezaROZaderozi* renderer = engineSettings.renderer;
  const bool fullscreen = renderer && renderer->fullscreen != 0;
  if (renderer) renderer->SwitchToWindowed();
  uint32_t code = 0;
  // The caller's string stays as it is.
  const BasicString text(command);
  ActiveSystemServices().RunProgram(text.GetText(), true, ToFlag(wait), &code);
  *status = static_cast<int32_t>(code);
  if (renderer && fullscreen) renderer->SwitchToFullscreen();
  return 1.0;
}

// "File:" edited on the screen until a line feed; no cancel.
BasicString FILEDIALOG(double, const BasicString&) {
  BasicString answer("File:");
  TEXTINPUT(answer, kFilePromptX, kFilePromptY);
  return answer;
}
