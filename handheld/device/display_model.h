#pragma once
// DisplayModel: the display controller's 16-bit registers (64 KB at
// physical 0xC0000000). Registers hold what is written; besides that the
// status register 0x1182 alternates its sync bit 0x10 on every read, a
// write of 0x2914 (the high half of the scan-out address) shows the frame
// at the scan-out address on the sink, and 0xD00 to 0xD06 are the serial
// bus.

#include <cstdint>

#include "handheld/device/frame_sink.h"
#include "handheld/device/register_block.h"
#include "handheld/device/serial_bus_model.h"

inline constexpr uint32_t kDisplayRegisterBytes = 0x10000;
inline constexpr uint32_t kDisplayStatus = 0x1182;
inline constexpr uint16_t kDisplaySync = 0x10;
inline constexpr uint32_t kScanOutLow = 0x2912;
inline constexpr uint32_t kScanOutHigh = 0x2914;

class DisplayModel : public RegisterBlock {
 public:
  DisplayModel(const uint8_t* memory, uint32_t base, uint32_t size)
      : memory_(memory), base_(base), size_(size) {}

  uint16_t Read16(uint32_t offset) override;
  void Write16(uint32_t offset, uint16_t value) override;
  uint32_t Read32(uint32_t offset) override;
  void Write32(uint32_t offset, uint32_t value) override;

  SerialBusModel bus;
  FrameSink* sink = nullptr;
  // Frames scanned out so far (one per write of 0x2914 at a frame inside
  // the memory block), shown on the sink or not.
  uint64_t framesShown = 0;
  uint64_t badAccesses = 0;

 private:
  void ScanOut();

  uint16_t registers_[kDisplayRegisterBytes / 2] = {};
  const uint8_t* memory_;
  uint32_t base_;
  uint32_t size_;
};
