#include "handheld/display/png_frame_dump.h"

#include <cstdio>
#include <vector>

#include "desktop/image/png_writer.h"
#include "handheld/display/careful_host_file.h"

namespace {

// The writer's bytes into a file of this machine (not the device's files).
class HostFileSink : public ImageSink {
 public:
  explicit HostFileSink(FILE* file) : file_(file) {}
  bool Write(const void* data, size_t count) override {
    return std::fwrite(data, 1, count, file_) == count;
  }

 private:
  FILE* file_;
};

// 5 or 6 bits widened to 8, the top bits repeated below.
uint8_t Widen(uint32_t value, int bits) {
  return static_cast<uint8_t>(value << (8 - bits) | value >> (2 * bits - 8));
}

}  // namespace

void Rgb565ToBgra(const uint16_t* pixels, int32_t count, uint8_t* out) {
  for (int32_t i = 0; i < count; ++i) {
    const uint16_t p = pixels[i];
    out[4 * i + 0] = Widen(p & 31u, 5);
    out[4 * i + 1] = Widen((p >> 5) & 63u, 6);
    out[4 * i + 2] = Widen(p >> 11, 5);
    out[4 * i + 3] = 255;
  }
}

void PngFrameDump::ShowFrame(const uint16_t* pixels) {
  std::vector<uint8_t> bgra(size_t{kDisplayWidth} * kDisplayHeight * 4);
  Rgb565ToBgra(pixels, kDisplayWidth * kDisplayHeight, bgra.data());
  char name[32];
  std::snprintf(name, sizeof name, "/frame-%06d.png", written_ + 1);
  // Never through a link another user put under the frame's name.
  CarefulHostFile file;
  if (!file.Begin(folder_ + name)) return;
  HostFileSink sink(file.Stream());
  if (EncodePng(sink, bgra.data(), kDisplayWidth, kDisplayHeight) && file.Commit()) ++written_;
}
