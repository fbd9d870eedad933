/*
 * Emulates the blitter over a byte array addressed by physical address. Register writes land in
 * registers_, 16-bit accesses merged into their 32-bit word; setting bit 0 of the run register
 * snapshots registers 0x00 to 0x30, Perform applies them to memory_, and Run counts and optionally
 * logs the result. Perform checks both areas lie inside the block before filling, moving or
 * key-copying rows.
 */
#include "handheld/device/blitter_model.h"

#include <cstring>

namespace {

// One area of 16-bit pixels as the blitter addresses it.
struct Area {
  uint64_t start;  // physical address of the first pixel
  uint32_t stride;
};

// Rounded down to its word, plus 2 with the upper-half bit: 0x1006 gives 0x1006 with the bit,
// 0x1004 without.
Area AreaOf(uint32_t control, uint32_t address, uint32_t stride) {
  const uint64_t word = address & ~uint32_t{3};
  return {word + ((control & kBlitUpperHalf) != 0 ? 2 : 0), stride};
}

// Eight pixels in one vector register (the compilers' vector extension).
typedef uint16_t EightPixels __attribute__((vector_size(16)));

// A keyed row whose source and destination do not overlap, eight pixels a
// step: the destination kept where the source holds the key.
void KeyedRow(uint16_t* d, const uint16_t* s, uint32_t width, uint16_t key) {
  const EightPixels keys = {key, key, key, key, key, key, key, key};
  uint32_t x = 0;
  for (; x + 8 <= width; x += 8) {
    EightPixels source, destination;
    std::memcpy(&source, s + x, sizeof source);
    std::memcpy(&destination, d + x, sizeof destination);
    // Lanes are all ones where the source equals the key, so the blend keeps the destination
    // there.
    const EightPixels keyed = source == keys;
    destination = (destination & keyed) | (source & ~keyed);
    std::memcpy(d + x, &destination, sizeof destination);
  }
  // Width 13: one vector step, then 5 pixels here.
  for (; x < width; ++x) d[x] = s[x] == key ? d[x] : s[x];
}

// A row of one colour, eight pixels a step.
void FillRow(uint16_t* d, uint32_t width, uint16_t colour) {
  const EightPixels colours = {colour, colour, colour, colour, colour, colour, colour, colour};
  uint32_t x = 0;
  for (; x + 8 <= width; x += 8) std::memcpy(d + x, &colours, sizeof colours);
  for (; x < width; ++x) d[x] = colour;
}

// Overlapping rows: pixel by pixel from the left, as the hardware reads them.
void KeyedRowInOrder(uint16_t* d, const uint16_t* s, uint32_t width, uint16_t key) {
  // Each pixel is read just before its write, so a destination starting right of the source sees
  // pixels this row already wrote.
  for (uint32_t x = 0; x < width; ++x) {
    const uint16_t pixel = s[x];
    d[x] = pixel == key ? d[x] : pixel;
  }
}

}  // namespace

uint16_t BlitterModel::Read16(uint32_t offset) {
  if (!RegisterInBlock(offset, 2, kBlitterRegisterBytes)) {
    ++badAccesses;
    return 0;
  }
  // Going through Read32 keeps the run register reading 0; offset 0x06 gives the upper half of
  // word 0x04.
  return static_cast<uint16_t>(Read32(offset & ~uint32_t{3}) >> (8 * (offset & 2)));
}

void BlitterModel::Write16(uint32_t offset, uint16_t value) {
  if (!RegisterInBlock(offset, 2, kBlitterRegisterBytes)) {
    ++badAccesses;
    return;
  }
  const uint32_t shift = 8 * (offset & 2);
  const uint32_t word = registers_[offset / 4];
  // The merged word goes through Write32, so writing 1 to half 0x34 starts a run.
  Write32(offset & ~uint32_t{3}, (word & ~(0xFFFFu << shift)) | uint32_t{value} << shift);
}

uint32_t BlitterModel::Read32(uint32_t offset) {
  if (!RegisterInBlock(offset, 4, kBlitterRegisterBytes)) {
    ++badAccesses;
    return 0;
  }
  // Operations finish when they are started: the busy bit never reads 1.
  if (offset == kBlitRun) return 0;
  return registers_[offset / 4];
}

void BlitterModel::Write32(uint32_t offset, uint32_t value) {
  if (!RegisterInBlock(offset, 4, kBlitterRegisterBytes)) {
    ++badAccesses;
    return;
  }
  // Only bit 0 counts; the run value is never stored.
  if (offset == kBlitRun) {
    if ((value & 1) != 0) Run();
    return;
  }
  registers_[offset / 4] = value;
}

void BlitterModel::Run() {
  BlitterOperation op{};
  std::memcpy(op.registers, registers_, sizeof op.registers);
  op.refused = !Perform(op);
  ++runs;
  if (op.refused) ++refusals;
  if (keepLog) log.push_back(op);
}

bool BlitterModel::Perform(const BlitterOperation& op) {
  const uint32_t control = op.Register(kBlitOperation);
  const uint8_t rop = static_cast<uint8_t>(control & 0xFF);
  if (rop == kRopDestination) return true;
  if (rop != kRopPattern && rop != kRopSource) return false;

  const uint32_t size = op.Register(kBlitSize);
  const uint32_t width = size & 0xFFFF;
  // Example: size 0x00F00140 is 320 pixels wide and 240 rows high.
  const uint32_t height = size >> 16;
  // An empty size succeeds before any address is checked.
  if (width == 0 || height == 0) return true;

  const Area dst = AreaOf(op.Register(kBlitDstControl), op.Register(kBlitDstAddress),
                          op.Register(kBlitDstStride));
  const uint64_t end = uint64_t{base_} + size_;
  // Whole rows inside the block, 16-bit pixels on even addresses.
  auto inside = [&](const Area& a) {
    // One past the last row's end: start 0x1000, height 2, stride 640, width 4 gives 0x1288.
    const uint64_t last = a.start + uint64_t{height - 1} * a.stride + 2 * uint64_t{width};
    return a.start >= base_ && last <= end && a.stride % 2 == 0;
  };
  if (!inside(dst)) return false;
  uint8_t* dstRow = memory_ + (dst.start - base_);

  if (rop == kRopPattern) {
    const uint16_t colour = static_cast<uint16_t>(op.Register(kBlitForeground));
    for (uint32_t y = 0; y < height; ++y, dstRow += dst.stride) {
      FillRow(reinterpret_cast<uint16_t*>(dstRow), width, colour);
    }
    return true;
  }

  // A fill never reads the source, so its registers are checked only for a copy.
  const Area src = AreaOf(op.Register(kBlitSrcControl), op.Register(kBlitSrcAddress),
                          op.Register(kBlitSrcStride));
  if (!inside(src)) return false;
  const uint8_t* srcRow = memory_ + (src.start - base_);
  const size_t rowBytes = 2 * size_t{width};
  if ((control & kBlitKeyEnable) == 0) {
    for (uint32_t y = 0; y < height; ++y, dstRow += dst.stride, srcRow += src.stride) {
      std::memmove(dstRow, srcRow, rowBytes);
    }
    return true;
  }
  // The colour key sits in the upper 16 bits of the operation control.
  const uint16_t key = static_cast<uint16_t>(control >> 16);
  for (uint32_t y = 0; y < height; ++y, dstRow += dst.stride, srcRow += src.stride) {
    uint16_t* d = reinterpret_cast<uint16_t*>(dstRow);
    const uint16_t* s = reinterpret_cast<const uint16_t*>(srcRow);
    // The fast path needs the two rows' byte ranges disjoint; otherwise the in-order loop
    // reproduces the overlapping reads.
    const bool apart = dstRow + rowBytes <= srcRow || srcRow + rowBytes <= dstRow;
    if (apart) {
      KeyedRow(d, s, width, key);
    } else {
      KeyedRowInOrder(d, s, width, key);
    }
  }
  return true;
}
