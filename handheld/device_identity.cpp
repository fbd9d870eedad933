/*
 * Reads the identity the way the engine does, through the display registers: the bus is set up,
 * device 0xA0 is addressed at memory address 0x0020, a repeated start is made for reading, then
 * one acknowledge and wait per byte. Stop and release always follow. Every wait polls the done bit
 * up to a limit that tests can lower.
 */
#include "handheld/device_identity.h"

#include "handheld/device/register_block.h"
#include "handheld/device/serial_bus_model.h"
#include "handheld/handheld_frame.h"

namespace {

constexpr uint16_t kGoOn = 0xEF;
constexpr uint16_t kDevice = 0xA0;
constexpr uint16_t kMemoryHigh = 0x00;
constexpr uint16_t kMemoryLow = 0x20;
constexpr uint32_t kStopPauseMs = 10;

// Shared by every wait in the file.
uint32_t waitLimit = kSerialBusWaitLimit;

// The write and the address steps; false at the first step that does not end.
bool Address(RegisterBlock& r) {
  r.Write16(kBusData, kDevice);
  r.Write16(kBusControl, 0xF0);
  if (!WaitSerialBus(r)) return false;
  r.Write16(kBusData, kMemoryHigh);
  r.Write16(kBusStatus, kGoOn);
  if (!WaitSerialBus(r)) return false;
  r.Write16(kBusData, kMemoryLow);
  r.Write16(kBusStatus, kGoOn);
  if (!WaitSerialBus(r)) return false;
  r.Write16(kBusData, kDevice);
  r.Write16(kBusControl, 0xB0);
  // This acknowledge ends the read-start step; against SerialBusModel it hands out no byte yet.
  r.Write16(kBusStatus, kGoOn);
  return WaitSerialBus(r) != 0;
}

}  // namespace

void SetSerialBusWaitLimit(uint32_t reads) { waitLimit = reads; }

int32_t WaitSerialBus(RegisterBlock& registers) {
  for (uint32_t i = 0; i < waitLimit; ++i) {
    if ((registers.Read16(kBusStatus) & kBusStepDone) != 0) return 1;
  }
  return 0;
}

int32_t ReadDeviceId(RegisterBlock& r, char* buffer) {
  r.Write16(kBusStatus, kGoOn);
  r.Write16(kBusOwnAddress, kDevice);
  r.Write16(kBusControl, 0x10);
  buffer[0] = '\0';
  int32_t stored = 0;
  if (Address(r)) {
    // The buffer is terminated after each byte, so a bus that stalls after 10 bytes leaves a
    // 10-character string and the call returns 0.
    while (stored < kDeviceIdBytes) {
      r.Write16(kBusStatus, kGoOn);
      if (!WaitSerialBus(r)) break;
      buffer[stored++] = static_cast<char>(r.Read16(kBusData) & 0xFF);
      buffer[stored] = '\0';
    }
  }
  r.Write16(kBusControl, 0x90);
  r.Write16(kBusStatus, kGoOn);
  SleepMilliseconds(kStopPauseMs);
  // Release, then zero control, bring the model back to idle from the stop.
  r.Write16(kBusStatus, 0x40);
  r.Write16(kBusControl, 0);
  return stored == kDeviceIdBytes ? 1 : 0;
}
