// Stand-ins for the input and collision commands until they land.
#include "core/basic_number.h"
#include "core/engine_settings.h"
#include "desktop/input_devices.h"
#include "game/engine_commands.h"

double GETKEYSTATE(double k) {
  InputDevices* input = engineSettings.inputDevices;
  if (!input) return 0;
  input->PollKeyboard();
  return input->KeyIsDown(ToInt32(k) & 0xFF) ? 1 : 0;
}

double SPRITESCOLLIDE(double, double, double, double, double, double) { return 1; }
double FRAMESCOLLIDE(double, double, double, double, double, double, double, double) { return 0; }
