/*
 * Routes each access to the display block: an access outside the block or misaligned only counts
 * in badAccesses, offsets 0xD00 to 0xD06 go to the bus, and the rest read or write a 16-bit
 * register array. 32-bit accesses split into two 16-bit ones, low half first.
 */
#include "handheld/device/display_model.h"

uint16_t DisplayModel::Read16(uint32_t offset) {
  if (!RegisterInBlock(offset, 2, kDisplayRegisterBytes)) {
    ++badAccesses;
    return 0;
  }
  if (SerialBusModel::Handles(offset)) return bus.Read(offset);
  uint16_t& value = registers_[offset / 2];
  // Toggled before it is returned, so from a zeroed register the first read gives 0x10, the next
  // 0, and so on.
  if (offset == kDisplayStatus) value ^= kDisplaySync;
  return value;
}

void DisplayModel::Write16(uint32_t offset, uint16_t value) {
  if (!RegisterInBlock(offset, 2, kDisplayRegisterBytes)) {
    ++badAccesses;
    return;
  }
  if (SerialBusModel::Handles(offset)) {
    bus.Write(offset, value);
    return;
  }
  registers_[offset / 2] = value;
  // Stored before the scan-out, so ScanOut pairs the new high half with whatever low half was
  // written before; a write to 0x2912 alone shows nothing.
  if (offset == kScanOutHigh) ScanOut();
}

uint32_t DisplayModel::Read32(uint32_t offset) {
  if (!RegisterInBlock(offset, 4, kDisplayRegisterBytes)) {
    ++badAccesses;
    return 0;
  }
  return Read16(offset) | uint32_t{Read16(offset + 2)} << 16;
}

void DisplayModel::Write32(uint32_t offset, uint32_t value) {
  if (!RegisterInBlock(offset, 4, kDisplayRegisterBytes)) {
    ++badAccesses;
    return;
  }
  Write16(offset, static_cast<uint16_t>(value));
  // Low half first: a 32-bit write at 0x2912 stores both halves before the high half triggers the
  // scan-out.
  Write16(offset + 2, static_cast<uint16_t>(value >> 16));
}

void DisplayModel::ScanOut() {
  const uint64_t address = uint64_t{registers_[kScanOutHigh / 2]} << 16 | registers_[kScanOutLow / 2];
  const uint64_t bytes = uint64_t{kDisplayWidth} * kDisplayHeight * 2;
  // 64-bit sums keep the end from wrapping. With base 0x2000000 and size 0x2000000, a frame of
  // 320*240*2 = 153600 bytes fits up to address 0x3FDA800, ending exactly at 0x4000000.
  if (address < base_ || address + bytes > uint64_t{base_} + size_ || address % 2 != 0) return;
  ++framesShown;
  if (sink) sink->ShowFrame(reinterpret_cast<const uint16_t*>(memory_ + (address - base_)));
}
