/*
 * Keeps the global cel shade steps and turns them, together with a mesh's colour table, into RGBA
 * texels. StoreCelShades or EnsureCelShades fill CelShades first. The two size functions choose
 * the texture's rows and columns, and BuildCelTexels sizes the image to them and fills every
 * texel.
 */
#include "scene3d/cel_shades.h"

#include "scene3d/mesh_object.h"

GrowArray<uint8_t> CelShades{128, 512};

const uint8_t kDefaultCelShades[kDefaultCelShadeCount] = {100, 160, 160, 160, 160, 160, 160, 207,
                                                          255, 255, 255, 255, 255, 255, 255, 255};

bool StoreCelShades(const uint8_t* steps, int32_t count) {
  static const uint8_t kFull = 255;
  // A null pointer or a count of 0 or less stores one full step of 255, so the steps never end up
  // empty.
  if (count <= 0 || !steps) {
    steps = &kFull;
    count = 1;
  }
  if (!CelShades.Ensure(count)) return false;
  for (int32_t i = 0; i < count; ++i) CelShades.items[i] = steps[i];
  CelShades.count = count;
  return true;
}

void EnsureCelShades() {
  if (CelShades.count == 0) StoreCelShades(kDefaultCelShades, kDefaultCelShadeCount);
}

int32_t CelTextureRows(int32_t colourCount) {
  int32_t rows = 1;
  while (rows < colourCount && rows < kMostCelRows) rows *= 2;
  return rows;
}

int32_t CelTextureColumns(int32_t stepCount) {
  const int64_t wanted = 4 * int64_t{stepCount};
  // Fewer than 17 steps fit in 64 columns. Otherwise columns double from 128: 40 steps want 160
  // texels, which gives 256.
  if (wanted < 68) return 64;
  int32_t columns = 128;
  while (columns < wanted && columns < 512) columns *= 2;
  return columns;
}

bool BuildCelTexels(const GrowArray<int32_t>& colours, const GrowArray<uint8_t>& steps, RgbaImage& texels) {
  if (steps.count <= 0) return false;
  const int32_t rows = CelTextureRows(colours.count);
  const int32_t columns = CelTextureColumns(steps.count);
  if (!SizeImage(texels, columns, rows)) return false;
  for (int32_t i = 0; i < rows; ++i) {
    const int32_t colour = colours.count == 0      ? 0xFFFFFF
                           : i < colours.count ? colours[i]
                                               : colours[0];
    const uint32_t c = static_cast<uint32_t>(colour);
    for (int32_t j = 0; j < columns; ++j) {
      // The product is taken in 64 bits to avoid overflow; with 16 steps over 64 columns, columns
      // 0 to 3 share step 0.
      const uint32_t s = steps[static_cast<int32_t>(int64_t{j} * steps.count / columns)];
      uint8_t* texel = texels.PixelAt(j, i);
      if (IsMarkerColour(colour)) {
        texel[0] = texel[1] = texel[2] = static_cast<uint8_t>(s);
      } else {
        // Byte 0 takes the colour's low byte, and each channel is scaled by the step: a channel of
        // 200 at step 160 gives 125.
        texel[0] = static_cast<uint8_t>((c & 0xFF) * s / 255);
        texel[1] = static_cast<uint8_t>((c >> 8 & 0xFF) * s / 255);
        texel[2] = static_cast<uint8_t>((c >> 16 & 0xFF) * s / 255);
      }
      texel[3] = 255;
    }
  }
  return true;
}
