#pragma once
// What SDL's disk driver has written of a mixer's output so far: the music
// tests of both programs capture it so.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// The count of 16-bit samples the capture at path holds so far.
inline size_t CapturedSampleCount(const std::string& path) {
  std::error_code error;
  const uintmax_t bytes = std::filesystem::file_size(path, error);
  return error ? 0 : static_cast<size_t>(bytes / 2);
}

// The 16-bit samples of the capture at path from the sample `from` on, no
// more than `most` and no more than it held when the read began; none when
// it holds no more. The mixer's thread goes on writing meanwhile: a read
// to the end of the file could outlast it for good on a loaded machine.
inline std::vector<int16_t> ReadCapturedSamples(const std::string& path, size_t from = 0,
                                                size_t most = SIZE_MAX) {
  const size_t held = CapturedSampleCount(path);
  if (held <= from) return {};
  std::vector<int16_t> samples(std::min(held - from, most));
  std::ifstream in(path, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(from * 2));
  in.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(samples.size() * 2));
  samples.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)) / 2);
  return samples;
}

// Follows a capture as the mixer writes it, from sample `from` on, reading
// only what is new at each look: the samples from the first that is not 0,
// once `count` of them are there. The wait is on the mixer's own output:
// once it has written `giveUp` samples past `from` with no sound, none will
// come, and nothing is answered. `next` waits between looks and answers
// false when there is no use in looking again (the mixer's thread stopped,
// the music ended); what was heard by then is answered.
template <typename Next>
std::vector<int16_t> CapturedFromFirstSound(const std::string& path, size_t from, size_t count,
                                            size_t giveUp, Next next) {
  std::vector<int16_t> heard;  // from the first sound on
  size_t looked = from;
  do {
    const size_t wanted = heard.empty() ? from + giveUp - looked : count - heard.size();
    const std::vector<int16_t> more = ReadCapturedSamples(path, looked, wanted);
    looked += more.size();
    auto start = more.begin();
    if (heard.empty()) start = std::find_if(more.begin(), more.end(), [](int16_t s) { return s != 0; });
    heard.insert(heard.end(), start, more.end());
    if (heard.size() >= count) {
      heard.resize(count);
      break;
    }
    if (heard.empty() && looked - from >= giveUp) break;
  } while (next());
  return heard;
}
