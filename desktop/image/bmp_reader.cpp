#include "desktop/image/bmp_reader.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "core/little_endian.h"
#include "desktop/image/image_file.h"
#include "desktop/image/image_size_limit.h"

namespace {

struct BmpHeader {
  uint32_t dataOffset = 0;
  uint32_t headerSize = 0;
  int32_t width = 0;
  int32_t height = 0;  // negative: rows stored top-down
  uint16_t bitsPerPixel = 0;
};

struct Palette {
  uint8_t entries[256][4] = {};  // blue, green, red, reserved
  int32_t count = 0;
};

bool ReadHeader(ImageSource& source, BmpHeader& header) {
  uint8_t bytes[54];
  if (!source.Read(bytes, 18) || bytes[0] != 'B' || bytes[1] != 'M') return false;
  header.dataOffset = LoadLe32(bytes + 10);
  header.headerSize = LoadLe32(bytes + 14);
  if (header.headerSize == 12) {
    if (!source.Read(bytes + 18, 8)) return false;
    header.width = LoadLe16(bytes + 18);
    header.height = LoadLe16(bytes + 20);
    header.bitsPerPixel = LoadLe16(bytes + 24);
    return true;
  }
  if (header.headerSize == 40) {
    if (!source.Read(bytes + 18, 36)) return false;
    header.width = static_cast<int32_t>(LoadLe32(bytes + 18));
    header.height = static_cast<int32_t>(LoadLe32(bytes + 22));
    header.bitsPerPixel = LoadLe16(bytes + 28);
    return true;
  }
  return false;
}

bool SupportedBitCount(int32_t bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32;
}

// Checked before any size is computed from them.
bool PlausibleHeader(const BmpHeader& header) {
  return SupportedBitCount(header.bitsPerPixel) && header.width >= 1 &&
         header.width <= kMaxBmpSide && header.height != 0 && header.height >= -kMaxBmpSide &&
         header.height <= kMaxBmpSide;
}

// Files whose pixel data starts past the 54 bytes of the 40-byte header
// carry a palette. The core header's palette has 2^bits entries of 3 bytes
// (a 1-bit one ends before byte 55, so its own end counts too); the 40-byte
// header's fills the bytes up to the pixel data, 4 bytes an entry.
bool HasPalette(const BmpHeader& header) {
  if (header.dataOffset >= 55) return true;
  return header.headerSize == 12 && header.bitsPerPixel <= 8 &&
         header.dataOffset >= 26 + (3u << header.bitsPerPixel);
}

// Reads and drops count bytes: what lies between the colour table and the
// pixel data.
bool SkipBytes(ImageSource& source, int64_t count) {
  uint8_t scrap[1024];
  while (count > 0) {
    const size_t step = static_cast<size_t>(std::min<int64_t>(count, sizeof scrap));
    if (!source.Read(scrap, step)) return false;
    count -= static_cast<int64_t>(step);
  }
  return true;
}

bool ReadPalette(ImageSource& source, const BmpHeader& header, Palette& palette) {
  if (!HasPalette(header)) return true;
  const bool core = header.headerSize == 12;
  // The 40-byte header's table may be followed by more before the pixel
  // data (other tables, gaps): only the entries an index can reach are
  // kept, and the rest is skipped up to the data.
  const int64_t bytes = core ? (int64_t{1} << header.bitsPerPixel) * 3 : header.dataOffset - 54;
  const int64_t reachable = header.bitsPerPixel <= 8 ? int64_t{1} << header.bitsPerPixel : 0;
  const int64_t entries = core ? bytes / 3 : std::min(bytes / 4, reachable);
  if (entries > 256 || bytes > source.Remaining()) return false;
  const int step = core ? 3 : 4;
  uint8_t raw[256 * 4];
  if (!source.Read(raw, static_cast<size_t>(entries * step))) return false;
  for (int64_t i = 0; i < entries; ++i) std::memcpy(palette.entries[i], raw + i * step, 3);
  palette.count = static_cast<int32_t>(entries);
  return SkipBytes(source, bytes - entries * step);
}

int32_t PaletteIndex(const uint8_t* row, int32_t x, int32_t bits) {
  switch (bits) {
    case 1: return row[x / 8] >> (7 - x % 8) & 1;
    case 4: return x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0F;
    default: return row[x];
  }
}

// One stored row into one image row; false on an index past the palette.
bool DecodeRow(const uint8_t* row, int32_t bits, const Palette& palette, int32_t width,
               int32_t key, uint8_t* out) {
  for (int32_t x = 0; x < width; ++x, out += 4) {
    const uint8_t* bgr;
    if (bits <= 8) {
      const int32_t index = PaletteIndex(row, x, bits);
      if (index >= palette.count) return false;
      bgr = palette.entries[index];
    } else {
      bgr = row + int64_t{x} * (bits / 8);
    }
    StoreKeyedPixel(out, bgr[2], bgr[1], bgr[0], key);
  }
  return true;
}

bool Decode(RgbaImage& image, ImageSource& source, int32_t key, const char* name,
            const ImageRoom* room) {
  BmpHeader header;
  if (!ReadHeader(source, header) || !PlausibleHeader(header)) return false;
  const int64_t rowCount = header.height < 0 ? -int64_t{header.height} : header.height;
  if (!AcceptImageSize(name, header.width, rowCount, room)) return false;
  // The palette is large enough to keep off the stack of deep callers.
  std::unique_ptr<Palette> palette(new (std::nothrow) Palette);
  if (!palette || !ReadPalette(source, header, *palette)) return false;

  const bool topDown = header.height < 0;
  const int32_t rows = topDown ? -header.height : header.height;
  const int64_t rowBytes = (int64_t{header.width} * header.bitsPerPixel + 31) / 32 * 4;
  const int64_t dataBytes = rowBytes * rows;
  if (dataBytes > source.Remaining()) return false;
  std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[static_cast<size_t>(dataBytes)]);
  if (!data || !source.Read(data.get(), static_cast<size_t>(dataBytes))) return false;

  if (!SizeImage(image, header.width, rows)) return false;
  for (int32_t y = 0; y < rows; ++y) {
    const int32_t stored = topDown ? y : rows - 1 - y;
    if (!DecodeRow(data.get() + stored * rowBytes, header.bitsPerPixel, *palette, header.width,
                   key, image.PixelAt(0, y)))
      return false;
  }
  return true;
}

// name: the file's, in the refusal of a picture too large.
bool DecodeNamed(RgbaImage& image, ImageSource& source, int32_t key, const char* name,
                 const ImageRoom* room) {
  if (Decode(image, source, key, name, room)) return true;
  EmptyImage(image);
  return false;
}

}  // namespace

bool DecodeBmpImage(RgbaImage& image, ImageSource& source, int32_t key) {
  return DecodeNamed(image, source, key, "", nullptr);
}

bool ReadBmpImage(RgbaImage& image, const char* path, int32_t key, const ImageRoom* room) {
  ImageFileSource file;
  if (!file.Open(path)) {
    EmptyImage(image);
    return false;
  }
  return DecodeNamed(image, file, key, path, room);
}
