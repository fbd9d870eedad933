#pragma once
// The handheld's identity: 24 bytes of the identity memory on the
// system-on-chip's serial bus (device 0xA0, from memory address 0x20),
// read through the bus controller's registers at display registers 0xD00
// to 0xD06.

#include <cstdint>

class RegisterBlock;

inline constexpr int32_t kDeviceIdBytes = 24;
inline constexpr uint32_t kSerialBusWaitLimit = 10000000;

// Reads the identity into buffer (at least 25 bytes), each byte followed by
// a zero byte: 1 when all 24 were read, else 0 with those read stored. The
// bus is stopped and released in every case.
int32_t ReadDeviceId(RegisterBlock& registers, char* buffer);
// 1 as soon as the bus reports a finished step, 0 after as many reads as
// the wait limit allows (kSerialBusWaitLimit).
int32_t WaitSerialBus(RegisterBlock& registers);
// Tests set a short limit, so a bus that does not answer costs little.
void SetSerialBusWaitLimit(uint32_t reads);
