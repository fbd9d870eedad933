#pragma once
// The dumps of the fidelity comparison: a frame as 320 x 240 RGB565 pixels,
// rows from the top, in NAME.rgb565; the fighters' positions beside it in
// NAME.fighters.

#include <cstdint>
#include <string>
#include <vector>

inline constexpr int32_t kDumpWidth = 320;
inline constexpr int32_t kDumpHeight = 240;

uint16_t ToRgb565(uint8_t r, uint8_t g, uint8_t b);
bool WriteDump(const std::string& folder, const std::string& name, const uint16_t* pixels);
// Empty when the dump is missing or of the wrong size.
std::vector<uint16_t> ReadDump(const std::string& folder, const std::string& name);
// x1 y1 x2 y2; empty when missing.
std::vector<double> ReadFighters(const std::string& folder, const std::string& name);
