#pragma once
// FrameSink: where the display shows a frame. The model hands it every
// frame the display scans out from the moment it is flipped to.

#include <cstdint>
#include <vector>

inline constexpr int32_t kDisplayWidth = 320;
inline constexpr int32_t kDisplayHeight = 240;

class FrameSink {
 public:
  virtual ~FrameSink() = default;
  // kDisplayWidth x kDisplayHeight RGB565 pixels, rows top down, valid only
  // during the call.
  virtual void ShowFrame(const uint16_t* pixels) = 0;
};

// Keeps the frames it is shown, for tests.
class MemoryFrameSink : public FrameSink {
 public:
  void ShowFrame(const uint16_t* pixels) override {
    frames.emplace_back(pixels, pixels + kDisplayWidth * kDisplayHeight);
  }

  std::vector<std::vector<uint16_t>> frames;
};

// Shows every frame on each of its sinks in turn.
class FrameSinkList : public FrameSink {
 public:
  void ShowFrame(const uint16_t* pixels) override {
    for (FrameSink* sink : sinks) sink->ShowFrame(pixels);
  }

  std::vector<FrameSink*> sinks;
};
