#pragma once
// Writing the generated media: keyed PNG and the black-keyed BMP of the
// start-up font through the engine's own image writers, and canonical
// 16-bit PCM WAV.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/mediagen/art_image.h"

// The transparent colour the game sets (39968 = 0x9C20 in 0x00BBGGRR form).
constexpr Rgb8 kKeyColour{32, 156, 0};

// True for colours the handheld's RGB565 colour key would also drop.
bool InKeyBucket(Rgb8 c);

// Moves an opaque colour out of the key's RGB565 bucket (unchanged elsewhere).
Rgb8 AvoidKeyBucket(Rgb8 c);

// Writes the image as PNG with transparent pixels in the key colour (alpha 0)
// and no opaque pixel in the key's bucket.
bool WriteKeyedPng(const std::string& path, const ArtImage& image);

// 24-bit bottom-up BMP with transparent pixels black and opaque black lifted
// to (1, 1, 1), so that only the transparent pixels match a black key.
bool WriteBlackKeyedBmp(const std::string& path, const ArtImage& image);

// Mono 16-bit PCM WAV: 44-byte header, 16-byte fmt chunk, data at offset 36.
bool WriteWaveFile(const std::string& path, const std::vector<int16_t>& samples,
                   int sampleRate);
