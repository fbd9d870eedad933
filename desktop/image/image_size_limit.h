#pragma once
// The largest picture the image readers decode. A small file can claim a
// huge picture (deflate packs a 1-bit PNG of 16384 x 16384 into 32 KB, and
// it decodes to 1 GB of RGBA), so the readers check the size its header
// claims before they allocate anything.

#include <cstdint>

// 4096 x 4096: 64 MB of RGBA.
inline constexpr int64_t kMaxImagePixels = int64_t{1} << 24;

// Where a caller keeps its pictures, when that has a room of its own (the
// handheld keeps them in upper memory): whether one of width x height
// pixels fits there now. The readers ask it from the header too.
class ImageRoom {
 public:
  virtual bool Fits(int64_t width, int64_t height) const = 0;

 protected:
  ~ImageRoom() = default;
};

// True when a picture of width x height pixels may be decoded: within the
// bound above and, when a room is given, fitting it. Otherwise says so on
// standard output, naming the file, and false.
bool AcceptImageSize(const char* name, int64_t width, int64_t height,
                     const ImageRoom* room = nullptr);
