#pragma once
// What SDL's disk driver has written of a mixer's output so far: the music
// tests of both programs capture it so.

#include <algorithm>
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

// Follows a capture as the mixer writes it, from sample `from` on, reading
// only what is new at each look: the samples from the first that is not 0,
// once `count` of them are there. The wait is on the mixer's own output:
// once it has written `giveUp` samples past `from` without them, they will
// not come, and what there is is answered (so silence fails a test at once
// where reading the whole growing capture at each look took ever longer).
// `next` waits between looks and answers false when there is no use in
// looking again (the mixer's thread stopped, the music ended).
template <typename Next>
std::vector<int16_t> CapturedFromFirstSound(const std::string& path, size_t from, size_t count,
                                            size_t giveUp, Next next) {
  std::vector<int16_t> heard;  // from the first sound on
  size_t looked = from;
  do {
    std::vector<int16_t> more = ReadCapturedSamples(path, looked);
    looked += more.size();
    auto start = more.begin();
    if (heard.empty()) start = std::find_if(more.begin(), more.end(), [](int16_t s) { return s != 0; });
    heard.insert(heard.end(), start, more.end());
    if (heard.size() >= count) {
      heard.resize(count);
      break;
    }
    if (looked - from >= giveUp) break;
  } while (next());
  return heard;
}
