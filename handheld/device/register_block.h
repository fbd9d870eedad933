#pragma once
// RegisterBlock: a window of hardware registers, reached only through these
// accessors. An access outside the block, or not aligned to its width,
// reads 0 and writes nothing.

#include <cstdint>

class RegisterBlock {
 public:
  virtual ~RegisterBlock() = default;

  virtual uint16_t Read16(uint32_t offset) = 0;
  virtual void Write16(uint32_t offset, uint16_t value) = 0;
  virtual uint32_t Read32(uint32_t offset) = 0;
  virtual void Write32(uint32_t offset, uint32_t value) = 0;
};

// Offset checks shared by the blocks: width is 2 or 4 bytes.
constexpr bool RegisterInBlock(uint32_t offset, uint32_t width, uint32_t blockSize) {
  return offset % width == 0 && offset <= blockSize - width;
}
