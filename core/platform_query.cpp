/*
 * Upper-cases the key, then matches it against fixed names, answering each from the active system
 * services or screen hooks and giving "NO_DATA" for any other key. The time and machine-id
 * formatters are built for both programs, but SYSTEMQUERY only for the desktop.
 */
#include "core/platform_query.h"

#include <cstdio>
#include <cstring>

#include "core/ascii_case.h"
#include "core/screen_hooks.h"
#include "core/system_services.h"

namespace {

#ifndef QUORRAL_HANDHELD
// Stands in for a machine that names no serial number.
constexpr uint32_t kSerialFallback = 0xFA17ED;

// Answers "1" only when the screen hook exists and reports the function.
BasicString GlFunctionAnswer(const char* functionName) {
  const ScreenHooks& hooks = ActiveScreenHooks();
  // Without a screen there is no context to ask.
  const bool available = hooks.glFunctionAvailable && hooks.glFunctionAvailable(functionName);
  return BasicString(available ? "1" : "0");
}
#endif

}  // namespace

void UpperCaseInPlace(BasicString& text) {
  for (uint32_t i = 0; i < text.Length(); ++i) {
    const char c = static_cast<char>(text.CharAt(i));
    text.SetCharAt(i, AsciiUpper(c));
  }
}

// std::tm counts years from 1900 and months from 0, so tm_mon 0 prints "01".
BasicString FormatQueryTime(const std::tm& time) {
  char text[64];
  std::snprintf(text, sizeof text, "%d-%02d-%02d %02d:%02d:%02d", time.tm_year + 1900,
                time.tm_mon + 1, time.tm_mday, time.tm_hour, time.tm_min, time.tm_sec);
  return BasicString(text);
}

BasicString FormatMachineId(uint32_t serial) {
  static const char kDigits[] = "0123456789ABCDEF";
  char text[9];
  // Byte i is taken from bit 8*i, so 0x12345678 becomes "78563412".
  for (int i = 0; i < 4; ++i) {
    const uint32_t byte = (serial >> (8 * i)) & 0xFF;
    text[2 * i] = kDigits[byte >> 4];
    text[2 * i + 1] = kDigits[byte & 0xF];
  }
  text[8] = '\0';
  return BasicString(text);
}

// The handheld answers the keys from its own devices (handheld/).
#ifndef QUORRAL_HANDHELD
BasicString SYSTEMQUERY(BasicString& key) {
  // The unchanged copy keeps the GL name's own case, and its six-character offset matches "GLEXT:"
  // in the upper-cased key.
  const BasicString kept(key);
  UpperCaseInPlace(key);
  const char* k = key.GetText();
  SystemServices& system = ActiveSystemServices();
  if (*k == '\0') return BasicString("WIN32");
  if (std::strncmp(k, "GLEXT:", 6) == 0) return GlFunctionAnswer(kept.GetText() + 6);
  if (std::strcmp(k, "ID") == 0) {
    uint32_t serial = 0;
    if (!system.MachineSerial(&serial)) serial = kSerialFallback;
    return FormatMachineId(serial);
  }
  if (std::strcmp(k, "DEVICE") == 0) return BasicString("DESKTOP");
  if (std::strcmp(k, "TIME") == 0) return FormatQueryTime(system.LocalTimeNow());
  if (std::strcmp(k, "BATTERY") == 0) {
    return BasicString(static_cast<double>(system.BatteryPercent()));
  }
  return BasicString("NO_DATA");
}
#endif
