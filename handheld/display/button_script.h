#pragma once
// ButtonScript: the pad as a script holds it, frame by frame, for runs that
// must show the same frames on every machine. The script's lines are
// "<frame> <button word>" (the word as C reads it: 0x2000, 8192 ...), each
// holding its word from that frame on, in rising frame order; '#' starts a
// comment. Frame 0 is the start-up, before the first frame is shown.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "handheld/device/frame_sink.h"

class DeviceModel;

class ButtonScript : public FrameSink {
 public:
  explicit ButtonScript(DeviceModel& model) : model_(model) {}
  // False (with the reason in *error) when the file cannot be read or a line
  // is not a frame and a word in rising frame order.
  bool Load(const std::string& path, std::string* error);
  // Parses script text; what Load does with the file's contents.
  bool Parse(const std::string& text, std::string* error);
  // Holds the word of the frame to come.
  void ShowFrame(const uint16_t* pixels) override;
  // The word held at a frame.
  uint32_t WordAt(int64_t frame) const;

 private:
  DeviceModel& model_;
  std::vector<std::pair<int64_t, uint32_t>> steps_;
  int64_t shown_ = 0;
};
