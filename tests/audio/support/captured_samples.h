#pragma once
// What SDL's disk driver has written of a mixer's output so far: the music
// tests of both programs capture it so.

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// The 16-bit samples of the capture at path from the sample `from` on;
// none when it holds no more.
inline std::vector<int16_t> ReadCapturedSamples(const std::string& path, size_t from = 0) {
  std::ifstream in(path, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(from * 2));
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  std::vector<int16_t> samples(bytes.size() / 2);
  if (!samples.empty()) std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}
