#pragma once
// Cel shading's brightness steps and the texture they make: one row per
// colour of a mesh's table, the steps from dark to bright across.

#include <cstdint>

#include "core/grow_array.h"
#include "desktop/image/rgba_image.h"

// The steps, 255 = full colour. Empty until the first cel texture, which
// takes the default steps.
extern GrowArray<uint8_t> CelShades;

inline constexpr int32_t kDefaultCelShadeCount = 16;
extern const uint8_t kDefaultCelShades[kDefaultCelShadeCount];
// A colour index is one byte: no table has more rows.
inline constexpr int32_t kMostCelRows = 256;

// count <= 0: one step, 255; else the count bytes given. False when memory
// ran out (the steps then stay as they were).
bool StoreCelShades(const uint8_t* steps, int32_t count);
// The default steps when there are none yet.
void EnsureCelShades();

// Rows: the smallest power of two not below the colour count, at most 256
// (1 without colours). Columns: 64 for fewer than 17 steps, else the power
// of two from 128 up that holds 4 texels a step, at most 512.
int32_t CelTextureRows(int32_t colourCount);
int32_t CelTextureColumns(int32_t stepCount);

// The texels, rows from the first colour: colour row i times the step of
// its column (step count x column / columns); the marker colours -4..-1
// are grey ramps of the steps, rows beyond the table those of entry 0, and
// a mesh without colours gets white rows. Alpha 255. False when memory ran
// out or there are no steps.
bool BuildCelTexels(const GrowArray<int32_t>& colours, const GrowArray<uint8_t>& steps, RgbaImage& texels);
