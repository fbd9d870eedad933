/*
 * Checks a PCM layout against what a sound buffer accepts; the first test that fails answers
 * false.
 */
#include "desktop/sound_files/wave_format.h"

bool IsPlayableFormat(const WaveFormat& format) {
  if (format.formatTag != kWaveFormatPcm) return false;
  if (format.channels != 1 && format.channels != 2) return false;
  if (format.bitsPerSample != 8 && format.bitsPerSample != 16) return false;
  // The block must be exactly one frame's bytes: 2 channels of 16 bits need 4, 1 channel of 8 bits
  // needs 1.
  if (format.blockAlign != format.channels * format.bitsPerSample / 8) return false;
  return format.samplesPerSecond >= kRateMin && format.samplesPerSecond <= kRateMax;
}
