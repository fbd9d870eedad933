#pragma once
// Builds WAV files for the sound tests.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

struct WaveShape {
  uint32_t formatChunkSize = 16;
  uint16_t formatTag = 1;
  uint16_t channels = 1;
  uint32_t rate = 44100;
  uint16_t bits = 16;
  int32_t factSize = -1;        // -1: no "fact" chunk
  int64_t claimedFactSize = -1;  // -1: the real size
  const char* dataId = "data";
  int64_t claimedDataSize = -1;  // -1: the real size
};

class WaveBuilder {
 public:
  static void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
  }
  static void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
  }
  static void PutId(std::vector<uint8_t>& out, const char* id) {
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(id[k]));
  }

  // A file of shape around the given sample bytes.
  static std::vector<uint8_t> Build(const WaveShape& shape, const std::vector<uint8_t>& samples) {
    std::vector<uint8_t> out;
    const uint16_t blockAlign = static_cast<uint16_t>(shape.channels * shape.bits / 8);
    PutId(out, "RIFF");
    Put32(out, 0);
    PutId(out, "WAVE");
    PutId(out, "fmt ");
    Put32(out, shape.formatChunkSize);
    Put16(out, shape.formatTag);
    Put16(out, shape.channels);
    Put32(out, shape.rate);
    Put32(out, shape.rate * blockAlign);
    Put16(out, blockAlign);
    Put16(out, shape.bits);
    for (uint32_t i = 16; i < shape.formatChunkSize; ++i) out.push_back(0);
    if (shape.factSize >= 0) {
      PutId(out, "fact");
      Put32(out, static_cast<uint32_t>(shape.claimedFactSize >= 0 ? shape.claimedFactSize
                                                                 : shape.factSize));
      out.insert(out.end(), static_cast<size_t>(shape.factSize), 0x5A);
    }
    PutId(out, shape.dataId);
    Put32(out, static_cast<uint32_t>(shape.claimedDataSize >= 0 ? shape.claimedDataSize
                                                               : int64_t(samples.size())));
    out.insert(out.end(), samples.begin(), samples.end());
    const uint32_t riffSize = static_cast<uint32_t>(out.size() - 8);
    for (int k = 0; k < 4; ++k) out[4 + k] = static_cast<uint8_t>(riffSize >> (8 * k));
    return out;
  }

  // frames of a constant 16-bit value on every channel.
  static std::vector<uint8_t> Constant16(uint32_t frames, uint16_t channels, int16_t value) {
    std::vector<uint8_t> out;
    for (uint32_t i = 0; i < frames * channels; ++i) Put16(out, static_cast<uint16_t>(value));
    return out;
  }
};

// A file in the test's temporary folder, removed at the end of the test.
class TempFile {
 public:
  explicit TempFile(const std::string& stem) {
    path_ = ::testing::TempDir() + "quorral_" + stem + "_" + std::to_string(getpid()) + ".wav";
  }
  ~TempFile() { std::remove(path_.c_str()); }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  const std::string& Path() const { return path_; }
  const char* CPath() const { return path_.c_str(); }

  void Write(const std::vector<uint8_t>& bytes) const {
    std::FILE* f = std::fopen(path_.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
  }

 private:
  std::string path_;
};

// frames of 16-bit mono samples 100, 200, 300, ...
inline std::vector<uint8_t> Ramp16(uint32_t frames) {
  std::vector<uint8_t> out;
  for (uint32_t i = 0; i < frames; ++i) WaveBuilder::Put16(out, (i + 1) * 100);
  return out;
}
