#pragma once
// Builds model and world files for the 3D tests, the fuzz seeds and the
// benchmark: packed files field by field, so a test can cut or change one.

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct PackedFrameBytes {
  float offset[3] = {0, 0, 0};
  float scale[3] = {1, 1, 1};
  std::vector<std::array<uint8_t, 5>> records;  // x, y, z, normal, colour index
};

struct PackedModelBytes {
  std::vector<int32_t> colours;
  std::vector<std::array<float, 2>> pairs;
  std::vector<PackedFrameBytes> frames;
  double version = 1.02;

  static void Int(std::string& out, int32_t value) {
    const uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (8 * i) & 0xFF);
  }
  static void Float(std::string& out, float value) {
    int32_t bits;
    std::memcpy(&bits, &value, 4);
    Int(out, bits);
  }

  std::string Header() const {
    std::string out;
    Int(out, 13021975);
    uint64_t bits;
    std::memcpy(&bits, &version, 8);
    for (int i = 0; i < 8; ++i) out += static_cast<char>(bits >> (8 * i) & 0xFF);
    Int(out, static_cast<int32_t>(frames.size()));
    Int(out, static_cast<int32_t>(colours.size()));
    Int(out, static_cast<int32_t>(pairs.size()));
    return out;
  }

  std::string Bytes() const {
    std::string out = Header();
    for (int32_t c : colours) Int(out, c);
    for (const auto& p : pairs) {
      Float(out, p[0]);
      Float(out, p[1]);
    }
    for (const PackedFrameBytes& f : frames) {
      Int(out, static_cast<int32_t>(f.records.size()));
      for (float v : f.offset) Float(out, v);
      for (float v : f.scale) Float(out, v);
      for (const auto& r : f.records) out.append(reinterpret_cast<const char*>(r.data()), 5);
    }
    return out;
  }
};

// A mesh of `frames` frames of triangle lists, `records` records each
// (a list marker, then vertices on a wavy sheet), every record a pair.
inline PackedModelBytes ListModel(int32_t records, int32_t frames) {
  PackedModelBytes model;
  model.colours = {-1, 0xFFFFFF, 0x0000FF};
  for (int32_t k = 0; k < records; ++k) {
    model.pairs.push_back({static_cast<float>(k % 7) / 7.0f, static_cast<float>(k % 5) / 5.0f});
  }
  for (int32_t f = 0; f < frames; ++f) {
    PackedFrameBytes frame;
    frame.offset[0] = 127.5f;
    frame.scale[0] = 0.01f * static_cast<float>(f + 1);
    frame.records.push_back({0, 0, 0, 0, 0});
    for (int32_t k = 1; k < records; ++k) {
      frame.records.push_back({static_cast<uint8_t>(k * 7 + f), static_cast<uint8_t>(k * 13),
                               static_cast<uint8_t>(k / 3), static_cast<uint8_t>(k % 162),
                               static_cast<uint8_t>(1 + k % 2)});
    }
    model.frames.push_back(frame);
  }
  return model;
}
