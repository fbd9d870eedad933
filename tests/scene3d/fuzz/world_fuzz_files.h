#pragma once
// What the world fuzz targets' worlds may name, written once into the
// fuzz folder: small models and pictures (m1.ddd, m2.ddd, t1.bmp,
// t2.bmp) and some that reach the targets' small bounds (a world of 12 MB,
// a model of 6 MB) within a few entries: big.png and large.png, PNGs of at
// most a few kilobytes that decode to 2 and 4 MB (a second large.png is
// refused for what is left); m3.ddd, a packed model of about 1 MB; t3.ddd,
// a text model of 3 KB whose load the reader counts at about 4 MB, taken
// alone and refused, before it is built, once the world holds more than
// 8 MB. Included by one source of each target.

#include <png.h>

#include <string>
#include <vector>

#include "tests/image/support/bmp_builder.h"
#include "tests/image/support/png_builder.h"
#include "tests/scene3d/fuzz/fuzz_folder.h"
#include "tests/scene3d/support/model_bytes.h"

inline void WriteWorldFuzzFile(const std::string& name, const std::string& bytes) {
  WriteFuzzInput(name.c_str(), reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// A text model of `faces` triangles over the same three vertices in each
// of `frames` frames: a small file that builds much.
inline std::string RepeatedTriangleTextModel(int32_t faces, int32_t frames) {
  std::string text = "DDDA 1.0\n0\n" + std::to_string(faces) + "\n";
  for (int32_t i = 0; i < faces; ++i) text += "255 0 0 3 0 0 1 0 2 0\n";
  text += std::to_string(frames) + "\n";
  for (int32_t f = 0; f < frames; ++f) text += "3\n0 0 " + std::to_string(f) + "\n1 0 0\n0 1 0\n";
  return text;
}

inline bool WriteWorldFuzzFiles() {
  WriteWorldFuzzFile("m1.ddd", ListModel(40, 2).Bytes());
  WriteWorldFuzzFile("m2.ddd", "DDDA 1.1 1 0.5 0.5 1 255 0 0 3 0 0 1 0 2 0 1 3 0 0 0 0 0 1 1 0 0 0 0 1 0 1 0 0 0 1");
  WriteWorldFuzzFile("m3.ddd", ListModel(301, 40).Bytes());
  WriteWorldFuzzFile("t3.ddd", RepeatedTriangleTextModel(100, 60));
  for (const char* name : {"t1.bmp", "t2.bmp"}) {
    const std::vector<uint8_t> bmp = BuildBmp(PatternPicture(5, 3, 24, false, false));
    WriteWorldFuzzFile(name, std::string(bmp.begin(), bmp.end()));
  }
  const std::vector<uint8_t> big = BuildPng(LowBitPng(1024, 512, PNG_COLOR_TYPE_GRAY));
  WriteWorldFuzzFile("big.png", std::string(big.begin(), big.end()));
  const std::vector<uint8_t> large = BuildPng(LowBitPng(1024, 1024, PNG_COLOR_TYPE_GRAY));
  WriteWorldFuzzFile("large.png", std::string(large.begin(), large.end()));
  return true;
}

// Every run decodes and frees megabytes: the address sanitizer's default
// quarantine (256 MB of freed blocks held back to catch a late use) took
// a run over a corpus to 455 MB of its 512 MB limit, where it would stop
// on a false out-of-memory. A smaller one still catches a use soon after
// the free; ASAN_OPTIONS can ask for more.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=32"; }
