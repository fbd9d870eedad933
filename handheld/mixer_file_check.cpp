/*
 * Sets the limits the handheld's sound checks apply to effects and to music: the lowest and
 * highest rate, the most channels, and which kinds may go to the mixer.
 */
#include "handheld/mixer_file_check.h"

#include "desktop/sound_files/stereo_fold.h"
#include "desktop/sound_files/wave_format.h"

const SoundLibraryLimits kHandheldEffectLimits{
    kRateMin, kRateMax, kMostFoldedChannels, KindBit(SoundFileKind::kOgg) | KindBit(SoundFileKind::kVoc)};

const SoundLibraryLimits kHandheldMusicLimits{
    4000, kRateMax, kMostFoldedChannels,
    KindBit(SoundFileKind::kOgg) | KindBit(SoundFileKind::kMidi) | KindBit(SoundFileKind::kMod) |
        KindBit(SoundFileKind::kMp3)};
