#include "handheld/system/battery_level.h"

#include <fcntl.h>

#include <cstring>

#include "handheld/device/handheld_device.h"

namespace {

constexpr uint16_t kFullReading = 745;
constexpr uint16_t kEmptyReading = 678;
constexpr uint16_t kNoState = 3;

// Reads up to `bytes` bytes of the device into buffer: how many, or -1
// when the device is missing.
ssize_t ReadDevice(const char* path, uint8_t* buffer, size_t bytes) {
  HandheldDevice& device = ActiveDevice();
  const int fd = device.OpenNode(path, O_RDONLY);
  if (fd < 0) return -1;
  const ssize_t n = device.ReadNode(fd, buffer, bytes);
  device.CloseNode(fd);
  return n < 0 ? 0 : n;
}

uint16_t FirstWord(const uint8_t* bytes) {
  uint16_t word;
  std::memcpy(&word, bytes, 2);
  return word;
}

int32_t LevelOfReading(uint16_t v) {
  if (v > kFullReading) return 100;
  if (v <= kEmptyReading) return 0;
  // In single precision, as the device's own arithmetic does it.
  return static_cast<int32_t>(static_cast<float>(v - kEmptyReading) * 100.0f / 67.0f);
}

int32_t LevelOfState(uint16_t state) {
  switch (state) {
    case 0: return 100;
    case 1: return 67;
    case 2: return 33;
    default: return 0;
  }
}

}  // namespace

int32_t ReadBatteryLevel() {
  uint8_t bytes[4] = {};
  const ssize_t reading = ReadDevice("/dev/batt", bytes, 2);
  if (reading >= 0) return LevelOfReading(reading >= 2 ? FirstWord(bytes) : 0);
  const ssize_t state = ReadDevice("/dev/mmsp2adc", bytes, 4);
  return LevelOfState(state >= 2 ? FirstWord(bytes) : kNoState);
}
