/*
 * Turns ArtImage pictures and 16-bit samples into files: keyed PNG, black-keyed BMP and mono PCM
 * WAV. Pixels are reordered into blue, green, red byte order before the engine's PNG and BMP
 * writers are called. The WAV is assembled byte by byte with little-endian helpers and written
 * through FileCloser. FileCloser closes the file on every return path and reports whether the
 * final close succeeded.
 */
#include "tools/mediagen/media_files.h"

#include <cstdio>

#include "desktop/image/bmp_writer.h"
#include "desktop/image/image_saving.h"
#include "desktop/image/png_writer.h"

namespace {

class FileCloser {
 public:
  explicit FileCloser(FILE* file) : file_(file) {}
  ~FileCloser() {
    if (file_) std::fclose(file_);
  }
  FileCloser(const FileCloser&) = delete;
  FileCloser& operator=(const FileCloser&) = delete;
  FILE* get() const { return file_; }
  // Closes now and tells whether everything reached the file.
  bool Close() {
    // A failed fclose can mean buffered bytes never reached the file, so WriteBytes returns this
    // result instead of trusting fwrite alone.
    const bool ok = file_ && std::fclose(file_) == 0;
    file_ = nullptr;
    return ok;
  }

 private:
  FILE* file_;
};

void PutU16(std::vector<uint8_t>* out, uint32_t v) {
  // Little-endian: 0x1234 is written as 0x34 then 0x12, and the casts drop any bits above 16.
  out->push_back(static_cast<uint8_t>(v));
  out->push_back(static_cast<uint8_t>(v >> 8));
}

void PutU32(std::vector<uint8_t>* out, uint32_t v) {
  PutU16(out, v & 0xFFFF);
  PutU16(out, v >> 16);
}

void PutTag(std::vector<uint8_t>* out, const char* tag) {
  // Copies exactly four characters with no terminator, the width of a RIFF chunk identifier.
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(tag[i]));
}

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  FileCloser file(std::fopen(path.c_str(), "wb"));
  if (!file.get()) return false;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) return false;
  return file.Close();
}

}  // namespace

bool InKeyBucket(Rgb8 c) {
  // Compares the top 5 bits of red and blue and the top 6 bits of green. Any colour that reduces
  // to the key colour at 5-6-5 precision therefore counts as the key.
  return (c.r >> 3) == (kKeyColour.r >> 3) && (c.g >> 2) == (kKeyColour.g >> 2) &&
         (c.b >> 3) == (kKeyColour.b >> 3);
}

Rgb8 AvoidKeyBucket(Rgb8 c) {
  if (!InKeyBucket(c)) return c;
  c.g = 160;  // the nearest green outside the bucket
  return c;
}

bool WriteKeyedPng(const std::string& path, const ArtImage& image) {
  std::vector<uint8_t> bgra(image.Rgba().size());
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      const size_t i = (static_cast<size_t>(y) * image.Width() + x) * 4;
      const bool opaque = image.Opaque(x, y);
      // Transparent pixels get the key colour with alpha 0. Opaque pixels keep alpha 255, and
      // their colour is passed through AvoidKeyBucket.
      const Rgb8 c = opaque ? AvoidKeyBucket(image.Get(x, y)) : kKeyColour;
      bgra[i] = c.b;
      bgra[i + 1] = c.g;
      bgra[i + 2] = c.r;
      bgra[i + 3] = opaque ? 255 : 0;
    }
  }
  return WritePngFile(path.c_str(), bgra.data(), image.Width(), image.Height());
}

bool WriteBlackKeyedBmp(const std::string& path, const ArtImage& image) {
  const int width = image.Width();
  const int height = image.Height();
  // The engine's writer takes blue, green, red rows from the bottom up.
  std::vector<uint8_t> bgr(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    // Row y is stored at height - 1 - y, so in a 48-high image y = 0 becomes stored row 47.
    uint8_t* out = &bgr[static_cast<size_t>(height - 1 - y) * width * 3];
    for (int x = 0; x < width; ++x, out += 3) {
      Rgb8 c = image.Get(x, y);
      // An opaque pixel is never written as exact black, the colour the file keys on.
      if (image.Opaque(x, y) && c.r == 0 && c.g == 0 && c.b == 0) c = {1, 1, 1};
      out[0] = c.b;
      out[1] = c.g;
      out[2] = c.r;
    }
  }
  return WriteBmpFile(path.c_str(), bgr.data(), width, height, width, kNoStoredKey);
}

bool WriteWaveFile(const std::string& path, const std::vector<int16_t>& samples,
                   int sampleRate) {
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  std::vector<uint8_t> out;
  out.reserve(44 + dataBytes);
  PutTag(&out, "RIFF");
  // The RIFF size counts everything after these 8 bytes: the 36 header bytes that follow plus the
  // sample data.
  PutU32(&out, 36 + dataBytes);
  PutTag(&out, "WAVE");
  PutTag(&out, "fmt ");
  PutU32(&out, 16);
  PutU16(&out, 1);  // PCM
  PutU16(&out, 1);  // mono
  PutU32(&out, static_cast<uint32_t>(sampleRate));
  // Byte rate and block align assume 16-bit mono at 2 bytes per sample, so 22050 Hz gives 44100
  // bytes per second.
  PutU32(&out, static_cast<uint32_t>(sampleRate) * 2);
  PutU16(&out, 2);
  PutU16(&out, 16);
  PutTag(&out, "data");
  PutU32(&out, dataBytes);
  // Negative samples are written as two's complement, so -1 becomes the bytes 0xFF 0xFF.
  for (int16_t s : samples) PutU16(&out, static_cast<uint16_t>(s));
  return WriteBytes(path, out);
}
