#pragma once
// BlitterModel: the display controller's 2D blitter, in software. Its 32-bit
// registers are written through the register accessors; writing 1 to the
// run register (0x34) performs the programmed operation at once on the
// upper-memory block: a fill with the pattern colour (raster operation
// 0xF0), a copy from the source (0xCC), keyed when bit 11 of the operation
// control is set, or nothing (0xAA, the sync). Bit 0x10 of the destination
// or source control means that the area starts on the upper half of its
// 32-bit word; rows lie stride bytes apart from there. An operation that
// would leave the block, or that the model does not know, is refused and
// touches nothing. Runs are counted, and logged with their registers on
// request.

#include <cstdint>
#include <vector>

#include "handheld/device/register_block.h"

inline constexpr uint32_t kBlitterRegisterBytes = 0x100;

// Register offsets.
inline constexpr uint32_t kBlitDstControl = 0x00;
inline constexpr uint32_t kBlitDstAddress = 0x04;
inline constexpr uint32_t kBlitDstStride = 0x08;
inline constexpr uint32_t kBlitSrcControl = 0x0C;
inline constexpr uint32_t kBlitSrcAddress = 0x10;
inline constexpr uint32_t kBlitSrcStride = 0x14;
inline constexpr uint32_t kBlitPatternControl = 0x20;
inline constexpr uint32_t kBlitForeground = 0x24;
inline constexpr uint32_t kBlitBackground = 0x28;
inline constexpr uint32_t kBlitSize = 0x2C;
inline constexpr uint32_t kBlitOperation = 0x30;
inline constexpr uint32_t kBlitRun = 0x34;

inline constexpr uint32_t kBlitUpperHalf = 0x10;   // control bit: odd pixel start
inline constexpr uint32_t kBlitKeyEnable = 0x800;  // operation control: colour key
inline constexpr uint8_t kRopPattern = 0xF0;
inline constexpr uint8_t kRopSource = 0xCC;
inline constexpr uint8_t kRopDestination = 0xAA;

// One run of the blitter: its registers 0x00 to 0x30 and how it ended.
struct BlitterOperation {
  uint32_t registers[kBlitOperation / 4 + 1];
  bool refused;

  uint32_t Register(uint32_t offset) const { return registers[offset / 4]; }
};

class BlitterModel : public RegisterBlock {
 public:
  // memory: the block that holds physical addresses base .. base + size - 1.
  BlitterModel(uint8_t* memory, uint32_t base, uint32_t size)
      : memory_(memory), base_(base), size_(size) {}

  uint16_t Read16(uint32_t offset) override;
  void Write16(uint32_t offset, uint16_t value) override;
  uint32_t Read32(uint32_t offset) override;
  void Write32(uint32_t offset, uint32_t value) override;

  // The runs since keepLog was set, oldest first. Off unless a reader asks:
  // a record nobody reads would grow for as long as the program runs.
  std::vector<BlitterOperation> log;
  bool keepLog = false;
  uint64_t runs = 0;
  uint64_t refusals = 0;
  // Accesses outside the block or misaligned.
  uint64_t badAccesses = 0;

 private:
  void Run();
  // False when the operation is refused.
  bool Perform(const BlitterOperation& op);

  uint32_t registers_[kBlitterRegisterBytes / 4] = {};
  uint8_t* memory_;
  uint32_t base_;
  uint32_t size_;
};
