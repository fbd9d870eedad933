/*
 * Hands the platform's system requests to the active device: debug text printed, shell commands
 * run, sleeps on the device clock, battery level and local time read, with one shared instance
 * serving them all.
 */
#include "handheld/system/handheld_system_services.h"

#include <cstdio>
#include <string>

#include "handheld/device/handheld_device.h"
#include "handheld/system/battery_level.h"

void HandheldSystemServices::SendDebugMessage(const char* message) {
  std::printf("%s", message ? message : "");
}

bool HandheldSystemServices::RunProgram(const char* commandLine, bool, bool wait,
                                        uint32_t* exitCode) {
  std::string command = commandLine ? commandLine : "";
  // Without wait the shell backgrounds the command and returns at once, so exitCode gets the
  // shell's status.
  if (!wait) command += " &";
  const int status = ActiveDevice().RunShell(command.c_str());
  if (exitCode) *exitCode = static_cast<uint32_t>(status);
  return true;
}

void HandheldSystemServices::Sleep(uint32_t milliseconds) {
  // Microseconds for the clock: 250 ms becomes 250000, widened first so the product cannot
  // overflow 32 bits.
  ActiveDevice().Clock().Sleep(uint64_t{milliseconds} * 1000);
}

uint8_t HandheldSystemServices::BatteryPercent() {
  return static_cast<uint8_t>(ReadBatteryLevel());
}

std::tm HandheldSystemServices::LocalTimeNow() {
  const std::time_t now = DeviceTime();
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

SystemServices& PlatformSystemServices() {
  // Made on the first call and shared by every later caller.
  static HandheldSystemServices services;
  return services;
}
