#include "tools/mediagen/sound_synth.h"

#include <algorithm>
#include <cmath>

#include "tools/mediagen/noise.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kRate = static_cast<float>(kSoundRate);

// Adds a sound to the mix at a start sample; voice(t) gives the sample at
// time t seconds after its start. Past the end of the mix the sound is cut,
// or, for a loop, goes on from its start.
template <class Voice>
void Add(std::vector<float>* mix, size_t start, float seconds, float gain, Voice voice,
         bool wrap = false) {
  const size_t count = static_cast<size_t>(seconds * kRate);
  for (size_t i = 0; i < count; ++i) {
    size_t at = start + i;
    if (at >= mix->size()) {
      if (!wrap) break;
      at %= mix->size();
    }
    (*mix)[at] += gain * voice(static_cast<float>(i) / kRate);
  }
}

// Where a loop joins its own start: a few milliseconds on either side ease
// to zero with a raised cosine, whose slope is zero at the join, so the
// signal and its slope run on without a step and the join cannot click.
void EaseLoopJoin(std::vector<float>* mix) {
  constexpr size_t kEase = 64;  // 2.9 ms
  const size_t n = mix->size();
  if (n < 2 * kEase) return;
  for (size_t i = 0; i < kEase; ++i) {
    const float w = 0.5f - 0.5f * std::cos(kPi * static_cast<float>(i) / kEase);
    (*mix)[i] *= w;
    (*mix)[n - 1 - i] *= w;
  }
}

float Kick(float t) {
  // Falling pitch: phase is the integral of 45 + 105 e^(-t/0.03) Hz.
  const float phase = 2.0f * kPi * (45.0f * t + 105.0f * 0.03f * (1.0f - std::exp(-t / 0.03f)));
  return std::sin(phase) * std::exp(-t / 0.16f);
}

// White noise from a hash of the sample index: the same on every run.
float Noise(float t, uint32_t seed) {
  const int32_t i = static_cast<int32_t>(std::floor(t * kRate + 0.5f));
  return static_cast<float>(HashU32(static_cast<uint32_t>(i) * 2654435761u + seed) & 0xFFFF) / 32767.5f - 1.0f;
}

float Snare(float t) {
  const float tone = std::sin(2.0f * kPi * 185.0f * t) * std::exp(-t / 0.05f);
  return 0.5f * tone + 0.8f * Noise(t, 11u) * std::exp(-t / 0.09f);
}

float HiHat(float t) {
  // Differencing the noise keeps its highs.
  const float n = Noise(t, 23u) - Noise(t - 1.0f / kRate, 23u);
  return 0.5f * n * std::exp(-t / 0.025f);
}

// A filtered saw: the first harmonics of a sawtooth, dimming as it decays.
float Bass(float t, float frequency, float length) {
  float v = 0.0f;
  const float bright = std::exp(-t / 0.12f);
  for (int k = 1; k <= 6; ++k) {
    const float amp = (k == 1 ? 1.0f : bright) / static_cast<float>(k);
    v += amp * std::sin(2.0f * kPi * frequency * static_cast<float>(k) * t);
  }
  const float release = std::clamp((length - t) / 0.02f, 0.0f, 1.0f);
  const float attack = std::clamp(t / 0.004f, 0.0f, 1.0f);
  return 0.6f * v * attack * release;
}

float Stab(float t, float frequency) {
  float v = 0.0f;
  for (float ratio : {1.0f, 1.189f, 1.498f}) {  // minor triad
    const float phase = std::fmod(frequency * ratio * t, 1.0f);
    v += phase < 0.5f ? 1.0f : -1.0f;
  }
  return 0.25f * v * std::exp(-t / 0.07f);
}

float NoteFrequency(int semitonesFromA) {
  return 440.0f * std::pow(2.0f, static_cast<float>(semitonesFromA) / 12.0f);
}

}  // namespace

std::vector<int16_t> Normalised(const std::vector<float>& signal, float peak) {
  float top = 1e-6f;
  for (float v : signal) top = std::max(top, std::fabs(v));
  std::vector<int16_t> out(signal.size());
  const float k = peak * 32767.0f / top;
  for (size_t i = 0; i < signal.size(); ++i) {
    out[i] = static_cast<int16_t>(std::lround(std::clamp(signal[i] * k, -32767.0f, 32767.0f)));
  }
  return out;
}

std::vector<int16_t> SynthesiseFightLoop() {
  const float beat = 60.0f / 140.0f;
  const float step = beat / 4.0f;  // sixteenth note
  const int bars = 4;
  std::vector<float> mix(static_cast<size_t>(bars * 16 * step * kRate));
  auto at = [&](int sixteenth) { return static_cast<size_t>(static_cast<float>(sixteenth) * step * kRate); };
  // Bass riff in E minor, per bar root: E, E, C, D (semitones from A4).
  const int roots[4] = {-29, -29, -33, -31};
  const int riff[16] = {0, -1, 0, 12, -1, 0, 10, -1, 0, -1, 7, -1, 0, 3, -1, 5};
  for (int bar = 0; bar < bars; ++bar) {
    const int base = bar * 16;
    for (int s = 0; s < 16; ++s) {
      const int n = base + s;
      // The tails of the last notes ring on over the start of the loop.
      if (s % 8 == 0 || s == 10 || (bar == 3 && s == 14)) Add(&mix, at(n), 0.4f, 1.0f, Kick, true);
      if (s % 8 == 4) Add(&mix, at(n), 0.3f, 0.55f, Snare, true);
      if (bar == 3 && s >= 13) Add(&mix, at(n), 0.2f, 0.3f, Snare, true);
      if (s % 2 == 0) Add(&mix, at(n), 0.08f, s % 4 == 2 ? 0.35f : 0.2f, HiHat, true);
      if (riff[s] >= 0) {
        const float f = NoteFrequency(roots[bar] + riff[s]);
        const float length = step * 0.9f;
        Add(&mix, at(n), length, 0.5f, [&](float t) { return Bass(t, f, length); }, true);
      }
      if (s == 6 || s == 14) {
        const float f = NoteFrequency(roots[bar] + 24);
        Add(&mix, at(n), 0.2f, 0.18f, [&](float t) { return Stab(t, f); }, true);
      }
    }
  }
  EaseLoopJoin(&mix);
  return Normalised(mix, 0.95f);
}

std::vector<int16_t> SynthesisePunch() {
  std::vector<float> mix(static_cast<size_t>(0.2f * kRate));
  Add(&mix, 0, 0.2f, 1.0f, [](float t) {
    const float phase = 2.0f * kPi * (55.0f * t + 90.0f * 0.015f * (1.0f - std::exp(-t / 0.015f)));
    return std::sin(phase) * std::exp(-t / 0.05f) * std::clamp((0.2f - t) / 0.02f, 0.0f, 1.0f);
  });
  float low = 0.0f;  // one-pole low-pass over the noise burst
  Add(&mix, 0, 0.08f, 0.9f, [&](float t) {
    low += 0.35f * (Noise(t, 41u) - low);
    return low * std::exp(-t / 0.018f);
  });
  Add(&mix, 0, 0.004f, 0.5f, [](float t) { return 1.0f - t / 0.004f; });  // the smack
  return Normalised(mix, 0.95f);
}
