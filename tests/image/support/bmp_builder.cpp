/*
 * Encodes a BmpPicture as BMP bytes: a 14-byte file header, the 12- or 40-byte info header, a
 * colour table for 8 bits or fewer, then one stored row per picture row. Rows go out bottom-up
 * unless topDown asks for a negative height, and each is padded to a multiple of four bytes. The
 * file size is known only at the end, so it is patched in with PutLe32.
 */
#include "tests/image/support/bmp_builder.h"

namespace {

void Append16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

void Append32(std::vector<uint8_t>& out, uint32_t v) {
  Append16(out, v);
  Append16(out, v >> 16);
}

std::vector<uint8_t> StoredRow(const BmpPicture& p, int32_t y) {
  // Rows are rounded up to 32 bits: 3 pixels at 4 bits is 12 bits, one 4-byte word; 5 pixels at 24
  // bits is 15 bytes, stored as 16.
  const size_t rowBytes = (static_cast<size_t>(p.width) * p.bits + 31) / 32 * 4;
  std::vector<uint8_t> row;
  if (p.bits <= 8) {
    std::vector<uint8_t> packed(rowBytes, 0);
    for (int32_t x = 0; x < p.width; ++x) {
      const int index = p.indices[static_cast<size_t>(y * p.width + x)];
      const size_t bit = static_cast<size_t>(x) * p.bits;
      // Pixels pack from the high bit: at 4 bits, x = 1 starts at bit 4 and shifts by 8 - 4 - 4 =
      // 0 into the low nibble.
      packed[bit / 8] |= static_cast<uint8_t>(index << (8 - p.bits - bit % 8));
    }
    const size_t used = (static_cast<size_t>(p.width) * p.bits + 7) / 8;
    // Whole bytes past the last pixel take the padding byte; unused low bits in the last pixel
    // byte stay zero.
    for (size_t i = used; i < rowBytes; ++i) packed[i] = p.padding;
    return packed;
  }
  for (int32_t x = 0; x < p.width; ++x) {
    const Rgb c = p.colours[static_cast<size_t>(y * p.width + x)];
    // Colours are stored blue, green, red.
    row.insert(row.end(), {c.b, c.g, c.r});
    if (p.bits == 32) row.push_back(p.fourthByte);
  }
  row.resize(rowBytes, p.padding);
  return row;
}

}  // namespace

std::vector<uint8_t> BuildBmp(const BmpPicture& p) {
  const uint32_t paletteBytes =
      p.bits <= 8 ? static_cast<uint32_t>(p.palette.size()) * (p.coreHeader ? 3 : 4) : 0;
  const uint32_t headerBytes = 14 + (p.coreHeader ? 12 : 40);
  std::vector<uint8_t> out;
  out.push_back('B');
  out.push_back('M');
  Append32(out, 0);  // file size, filled in below
  Append32(out, 0);
  // Offset of the pixel data, right after the headers and the colour table.
  Append32(out, headerBytes + paletteBytes);
  if (p.coreHeader) {
    Append32(out, 12);
    Append16(out, static_cast<uint32_t>(p.width));
    Append16(out, static_cast<uint32_t>(p.height));
    Append16(out, 1);
    Append16(out, static_cast<uint32_t>(p.bits));
  } else {
    Append32(out, 40);
    Append32(out, static_cast<uint32_t>(p.width));
    // A negative height marks rows stored top-down.
    Append32(out, static_cast<uint32_t>(p.topDown ? -p.height : p.height));
    Append16(out, 1);
    Append16(out, static_cast<uint32_t>(p.bits));
    // The six remaining fields, compression through important colours, are all zero.
    for (int i = 0; i < 6; ++i) Append32(out, 0);
  }
  if (p.bits <= 8) {
    for (const Rgb& c : p.palette) {
      out.insert(out.end(), {c.b, c.g, c.r});
      if (!p.coreHeader) out.push_back(0x77);  // reserved byte, not a colour
    }
  }
  for (int32_t i = 0; i < p.height; ++i) {
    // Bottom-up files store the picture's last row first.
    const int32_t y = p.topDown ? i : p.height - 1 - i;
    const std::vector<uint8_t> row = StoredRow(p, y);
    out.insert(out.end(), row.begin(), row.end());
  }
  PutLe32(out, 2, static_cast<uint32_t>(out.size()));
  return out;
}

Rgb PictureColour(const BmpPicture& p, int32_t x, int32_t y) {
  const size_t i = static_cast<size_t>(y * p.width + x);
  return p.bits <= 8 ? p.palette[static_cast<size_t>(p.indices[i])] : p.colours[i];
}

BmpPicture PatternPicture(int32_t width, int32_t height, int bits, bool coreHeader, bool topDown) {
  BmpPicture p;
  p.width = width;
  p.height = height;
  p.bits = bits;
  p.coreHeader = coreHeader;
  p.topDown = topDown;
  // The seed depends on bits and width, so different layouts get different patterns.
  uint32_t seed = 12345u + static_cast<uint32_t>(bits * 7 + width);
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<uint8_t>(seed >> 16);
  };
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  if (bits <= 8) {
    // A full colour table of 1 << bits entries: 2, 16 or 256.
    for (int i = 0; i < (1 << bits); ++i) p.palette.push_back({next(), next(), next()});
    for (size_t i = 0; i < count; ++i)
      p.indices.push_back(static_cast<int>((i + next()) % p.palette.size()));
  } else {
    for (size_t i = 0; i < count; ++i) p.colours.push_back({next(), next(), next()});
  }
  return p;
}

void PutLe16(std::vector<uint8_t>& file, size_t offset, uint32_t value) {
  file[offset] = static_cast<uint8_t>(value);
  file[offset + 1] = static_cast<uint8_t>(value >> 8);
}

void PutLe32(std::vector<uint8_t>& file, size_t offset, uint32_t value) {
  PutLe16(file, offset, value);
  PutLe16(file, offset + 2, value >> 16);
}
