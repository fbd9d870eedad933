#pragma once
// The band of fighter y values each stage lets the fighters stand in: the
// game clamps the fighters into it, and the media generator paints ground
// under every row of it.

inline constexpr int kStageCount = 32;
inline constexpr int kNoFloorLimit = -1;

struct FloorBand {
  int lowest = kNoFloorLimit;   // smallest y, or none beyond the walking limit 0
  int highest = kNoFloorLimit;  // largest y, or none beyond the walking limit 192
};

// By stage, sprite 200 first; -1 is kNoFloorLimit.
inline constexpr FloorBand kStageFloorBands[kStageCount] = {
    {70, 150},  {140, -1},  {35, -1}, {66, -1}, {65, -1}, {83, -1},  {72, -1},
    {47, 156},  {63, -1},   {42, -1}, {38, 180}, {65, 180}, {70, 170}, {48, -1},
    {25, -1},   {15, -1},   {117, -1}, {97, -1}, {95, -1}, {20, -1},  {70, -1},
    {78, 156},  {61, -1},   {83, -1}, {84, -1}, {94, -1}, {61, 181}, {94, -1},
    {70, -1},   {-1, -1},   {123, -1}, {70, -1},
};
