#pragma once
// PngFrameDump: writes every frame the display shows as a PNG file
// (frame-000001.png, ...) into a folder of this machine.

#include <cstdint>
#include <string>

#include "handheld/device/frame_sink.h"

class PngFrameDump : public FrameSink {
 public:
  explicit PngFrameDump(std::string folder) : folder_(std::move(folder)) {}
  void ShowFrame(const uint16_t* pixels) override;
  int32_t FramesWritten() const { return written_; }

 private:
  std::string folder_;
  int32_t written_ = 0;
};

// RGB565 pixels as the blue, green, red, alpha bytes the PNG writer takes.
void Rgb565ToBgra(const uint16_t* pixels, int32_t count, uint8_t* out);
