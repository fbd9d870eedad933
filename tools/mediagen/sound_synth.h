#pragma once
// The game's two sounds, synthesised: a drum-and-bass loop for the fights
// and a short hit.

#include <cstdint>
#include <vector>

constexpr int kSoundRate = 22050;

// Four bars at 140 beats a minute (about 6.9 s) that loop seamlessly,
// normalised to 95 % of full scale.
std::vector<int16_t> SynthesiseFightLoop();

// A punch landing: a low thump under a short burst of noise (0.2 s).
std::vector<int16_t> SynthesisePunch();

// Scales the signal so that its largest magnitude is peak x 32767.
std::vector<int16_t> Normalised(const std::vector<float>& signal, float peak);
