// libFuzzer target: every input goes to the BMP reader and to the PNG reader,
// as the loaders try them; what either accepts is built into a sprite
// texture with its mip chain and normal map.

#include <cstddef>
#include <cstdint>

#include "desktop/image/bmp_reader.h"
#include "desktop/image/image_source.h"
#include "desktop/image/mip_chain.h"
#include "desktop/image/png_reader.h"
#include "desktop/image/sprite_texture.h"

namespace {

void BuildTextures(const RgbaImage& image) {
  RgbaImage texture;
  SpriteTextureOptions options;
  options.maxTextureSize = 256;
  options.normalMap = image.width % 2 == 0;
  if (!BuildSpriteTexture(image, 0, 0, 0, 0, options, texture)) return;
  SquareMipBase(texture);
  while (NextMipLevel(texture)) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int32_t key = size > 0 ? data[size - 1] * 0x010101 : kNoColorKey;
  RgbaImage image;
  MemoryImageSource bmp(data, size);
  if (DecodeBmpImage(image, bmp, key)) BuildTextures(image);
  MemoryImageSource png(data, size);
  if (DecodePngImage(image, png, key)) BuildTextures(image);
  return 0;
}
