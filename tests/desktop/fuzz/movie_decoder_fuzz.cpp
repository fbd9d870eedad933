// Feeds arbitrary bytes to the movie decoder as a movie file: the length
// measured, the pictures advanced through and scaled, the sound taken at
// the mixer's rate where its stamps put it, and the file opened again from
// its start with the length it had.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "desktop/media/ffmpeg_calls.h"
#include "desktop/media/movie_decoder.h"
#include "tests/fuzz/fuzz_folder.h"

namespace {

std::string moviePath;

constexpr uint32_t kRate = 44100;
constexpr int32_t kStepMs = 40;
constexpr uint32_t kStepFrames = kRate * kStepMs / 1000;
// Four seconds of any movie: enough to pass the start of every stream.
constexpr int32_t kSteps = 100;
constexpr int32_t kWidth = 24;
constexpr int32_t kHeight = 16;

void Play(MovieDecoder& decoder, int32_t steps) {
  decoder.EnableSound(kRate);
  std::vector<int16_t> sound(size_t{kStepFrames} * 2);
  std::vector<uint8_t> rgba(size_t{kWidth} * kHeight * 4);
  for (int32_t step = 0; step < steps && !decoder.Finished(); ++step) {
    if (decoder.AdvancePictureTo(step * kStepMs)) decoder.ConvertPicture(kWidth, kHeight, rgba.data());
    if (decoder.TakeSound(sound.data(), kStepFrames) > kStepFrames) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  MakeFuzzFolder();
  moviePath = FuzzFolder() + "/input.movie";
  if (!LoadFfmpeg()) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WriteFuzzFile(moviePath, data, size);
  std::unique_ptr<MovieDecoder> decoder = MovieDecoder::Open(moviePath.c_str());
  if (!decoder) return 0;
  if (decoder->LengthMs() < 0) std::abort();
  Play(*decoder, kSteps);
  std::unique_ptr<MovieDecoder> again = decoder->OpenAgain();
  if (again && again->LengthMs() != decoder->LengthMs()) std::abort();
  if (again) Play(*again, 2);
  return 0;
}
