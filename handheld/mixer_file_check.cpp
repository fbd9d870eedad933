#include "handheld/mixer_file_check.h"

#include <cstring>

#include "core/ascii_case.h"
#include "desktop/sound_files/wave_format.h"
#include "handheld/system/handheld_files.h"

const SoundLibraryLimits kHandheldMixerLimits{4000, kRateMax, 8};

namespace {

constexpr const char* kNoFlac = "FLAC does not play on this machine";

bool EndsInFlac(const char* name) {
  const size_t length = std::strlen(name);
  return length >= 5 && EqualIgnoringAsciiCase(name + length - 5, ".flac");
}

}  // namespace

const char* MixerRefusal(SystemFile* file) {
  if (SoundFileKindOf(file) == SoundFileKind::kFlac) return kNoFlac;
  return SoundFileFault(file, kHandheldMixerLimits);
}

const char* MusicRefusal(const char* name) {
  if (EndsInFlac(name)) return kNoFlac;
  SystemFile* file = OpenFileAsNamed(name);
  if (!file) return "cannot be opened";
  const char* refusal = MixerRefusal(file);
  CloseFile(file);
  return refusal;
}
