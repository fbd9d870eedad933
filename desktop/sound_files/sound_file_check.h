#pragma once
// What the engine checks before an audio library is handed a sound or
// music file. The libraries read the headers of WAV and AIFF files
// themselves, each its own way, and trust them: a channel count of 0, a
// rate they cannot convert, a format chunk after the data or a size past
// the end crashed, hung or exhausted them. So the engine reads those files
// itself (SoundData) and hands a library only the samples it decoded;
// other kinds go to a library in their own bytes, and only when their
// first bytes name a kind that library plays.

#include <cstdint>

#include "core/system_files.h"
#include "desktop/sound_files/sound_data.h"

// kRiffMidi: a MIDI file inside a RIFF ("RMID"), which neither program's
// mixer plays (taken for MIDI by its name alone, it plays silence).
enum class SoundFileKind { kWave, kAiff, kOgg, kFlac, kMidi, kMod, kMp3, kVoc, kRiffMidi, kOther };

inline constexpr uint32_t KindBit(SoundFileKind kind) { return 1u << static_cast<uint32_t>(kind); }

// The kind by the file's first bytes, as the libraries tell it ("RIFF" or
// "WAVE" first for WAV, but for "RIFF" + "RMID"; "FORM" for AIFF, the marks
// of the others at their places); the file is left at its start.
SoundFileKind SoundFileKindOf(SystemFile* file);

// What a library is handed safely: the samples' layouts it converts, and
// the other kinds it plays from their own bytes.
struct SoundLibraryLimits {
  uint32_t lowestRate;
  uint32_t highestRate;
  uint16_t mostChannels;
  uint32_t otherKinds;  // KindBit of each
};

// SDL2_mixer's music: the rates a sound buffer takes, up to eight channels;
// OGG, FLAC, MIDI, the tracker formats and MP3.
extern const SoundLibraryLimits kDesktopMusicLimits;

// Null when a library within limits may be handed the file of that kind:
// a WAV or AIFF file as the samples the engine reads of it (described in
// *data), another kind in its own bytes (a MIDI file once the engine has
// walked it: midi_file.h). Else why not, in a line.
const char* SoundFileFault(SystemFile* file, SoundFileKind kind, const SoundLibraryLimits& limits,
                           SoundData* data);
