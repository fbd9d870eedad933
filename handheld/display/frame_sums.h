#pragma once
// FrameSums: one line for each frame the display shows, "<frame> <sum>", the
// sum a 64-bit FNV-1a of the frame's pixels as little-endian bytes. Two runs
// whose lines are equal showed the same frames, on any two machines, for
// the cost of a pass over the pixels (a PNG file a frame costs a hundred).

#include <cstdint>
#include <cstdio>
#include <functional>
#include <utility>

#include "handheld/device/frame_sink.h"

class FrameSums : public FrameSink {
 public:
  // onFailure runs once, at the first frame whose line out refuses (a full
  // disk); nothing more is written after it.
  FrameSums(std::FILE* out, std::function<void()> onFailure)
      : out_(out), onFailure_(std::move(onFailure)) {}
  void ShowFrame(const uint16_t* pixels) override;

 private:
  std::FILE* out_;
  std::function<void()> onFailure_;
  int32_t shown_ = 0;
  bool failed_ = false;
};

// The sum of count RGB565 pixels.
uint64_t FrameSum(const uint16_t* pixels, int32_t count);
