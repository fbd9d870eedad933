/*
 * Recognises a sound file's kind from its first bytes and says why the engine would refuse it.
 * SoundFileKindOf reads up to 1084 bytes, rewinds the file and tests marks in a fixed order, so an
 * earlier match wins. SoundFileFault reads WAV and AIFF descriptions into data and checks them
 * against limits, accepts other kinds only when limits carries their bit, and returns
 * ReadMidiFile's verdict for MIDI. kDesktopMusicLimits pairs the rate bounds and the fold's
 * channel limit with the kinds its libraries play.
 */
#include "desktop/sound_files/sound_file_check.h"

#include <cstring>

#include "desktop/sound_files/aiff_file.h"
#include "desktop/sound_files/midi_file.h"
#include "desktop/sound_files/stereo_fold.h"
#include "desktop/sound_files/wave_file.h"
#include "desktop/sound_files/wave_format.h"

const SoundLibraryLimits kDesktopMusicLimits{
    kRateMin, kRateMax, kMostFoldedChannels,
    KindBit(SoundFileKind::kOgg) | KindBit(SoundFileKind::kFlac) | KindBit(SoundFileKind::kMidi) |
        KindBit(SoundFileKind::kMod) | KindBit(SoundFileKind::kMp3)};

namespace {

// Enough for a MOD's mark at byte 1080.
constexpr uint32_t kHeadBytes = 1084;
constexpr uint32_t kModMarkAt = 1080;
constexpr uint32_t kS3mMarkAt = 44;

bool At(const uint8_t* head, uint32_t at, const char* mark) {
  return std::memcmp(head + at, mark, std::strlen(mark)) == 0;
}

bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

// The four-channel marks and their kin of the tracker formats' oldest.
bool IsModMark(const uint8_t* mark) {
  // Any of these four-byte marks at byte 1080 makes a MOD.
  for (const char* known : {"M.K.", "M!K!", "M&K!", "FLT4", "FLT8", "CD81", "OKTA", "OCTA"}) {
    if (std::memcmp(mark, known, 4) == 0) return true;
  }
  // A digit and then "CHN", such as "6CHN".
  if (IsDigit(mark[0]) && std::memcmp(mark + 1, "CHN", 3) == 0) return true;
  // Two digits and then "CH", such as "16CH".
  return IsDigit(mark[0]) && IsDigit(mark[1]) && mark[2] == 'C' && mark[3] == 'H';
}

// An MPEG audio layer III frame's header: its sync, no reserved version,
// a bit rate and a sample rate that exist.
bool IsMp3Frame(const uint8_t* head) {
  // The 11 sync bits: all of the first byte and the top three of the second.
  if (head[0] != 0xFF || (head[1] & 0xE0) != 0xE0) return false;
  // Version bits 01 are reserved, and the layer bits must be 01, which is layer III.
  if (((head[1] >> 3) & 3) == 1 || ((head[1] >> 1) & 3) != 1) return false;
  const uint32_t bitRate = head[2] >> 4;
  // Bit rate indexes 0 and 15 and sample rate index 3 are refused.
  return bitRate != 0 && bitRate != 15 && ((head[2] >> 2) & 3) != 3;
}

const char* LayoutFault(const SoundData& data, const SoundLibraryLimits& limits) {
  // Checked only after the file's own reader has accepted the description.
  if (data.channels > limits.mostChannels) return "too many channels";
  if (data.rate < limits.lowestRate) return "sample rate too low";
  if (data.rate > limits.highestRate) return "sample rate too high";
  return nullptr;
}

}  // namespace

SoundFileKind SoundFileKindOf(SystemFile* file) {
  // Zero-filled and a full 1084 bytes, so marks tested past a short read compare against zeros
  // inside the buffer.
  uint8_t head[kHeadBytes] = {};
  if (!SeekFile(file, 0, SeekFrom::kStart)) return SoundFileKind::kOther;
  const uint32_t read = ReadFromFile(file, head, sizeof head);
  // Rewound for whatever reads the file next; a failure here is not checked.
  SeekFile(file, 0, SeekFrom::kStart);
  if (read < 4) return SoundFileKind::kOther;
  // Tested before the general RIFF test, which would otherwise take it for WAV.
  if (At(head, 0, "RIFF") && At(head, 8, "RMID")) return SoundFileKind::kRiffMidi;
  if (At(head, 0, "RIFF") || At(head, 0, "WAVE")) return SoundFileKind::kWave;
  // The libraries take every FORM file for AIFF.
  if (At(head, 0, "FORM")) return SoundFileKind::kAiff;
  if (At(head, 0, "OggS")) return SoundFileKind::kOgg;
  if (At(head, 0, "fLaC")) return SoundFileKind::kFlac;
  if (At(head, 0, "MThd")) return SoundFileKind::kMidi;
  if (At(head, 0, "Crea")) return SoundFileKind::kVoc;
  if (At(head, 0, "Extended Module: ") || At(head, 0, "IMPM") || At(head, kS3mMarkAt, "SCRM") ||
      (read >= kHeadBytes && IsModMark(head + kModMarkAt))) {
    return SoundFileKind::kMod;
  }
  // MP3 comes last because a bare frame header is the loosest test.
  if (At(head, 0, "ID3") || IsMp3Frame(head)) return SoundFileKind::kMp3;
  return SoundFileKind::kOther;
}

const char* SoundFileFault(SystemFile* file, SoundFileKind kind, const SoundLibraryLimits& limits,
                           SoundData* data) {
  if (kind == SoundFileKind::kWave || kind == SoundFileKind::kAiff) {
    // WAV and AIFF are always read, whatever limits lists.
    const char* fault = kind == SoundFileKind::kWave ? ReadWaveData(file, data) : ReadAiffData(file, data);
    return fault ? fault : LayoutFault(*data, limits);
  }
  if (limits.otherKinds & KindBit(kind)) {
    // Other listed kinds pass unread, except MIDI, which is parsed.
    return kind == SoundFileKind::kMidi ? ReadMidiFile(file) : nullptr;
  }
  if (kind == SoundFileKind::kFlac) return "FLAC does not play on this machine";
  if (kind == SoundFileKind::kRiffMidi) return "RIFF MIDI does not play on this machine";
  // Anything else, including kinds recognised but not listed in limits.
  return "no kind of sound this machine plays";
}
