// The yardstick of the handheld's BLITFRAME: SDL2's own software blit of
// the same keyed RGB565 frame onto an RGB565 screen surface, without and
// with its run-length encoding of the key. A program of its own, so that
// SDL2 never meets the handheld's code.

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "benchmarks/blit_frame_case.h"
#include "desktop/image/read_image_file.h"

namespace {

// The strip as RGB565, the key's pixels in the key's own RGB565 form.
SDL_Surface* LoadStrip565() {
  RgbaImage image;
  const std::string path = std::string(QUORRAL_MEDIA_DIR) + "/" + kBlitFrameStrip;
  if (!ReadImageFile(image, path.c_str(), kBlitFrameKey)) return nullptr;
  SDL_Surface* strip =
      SDL_CreateRGBSurfaceWithFormat(0, image.width, image.height, 16, SDL_PIXELFORMAT_RGB565);
  if (!strip) return nullptr;
  for (int32_t y = 0; y < image.height; ++y) {
    auto* row =
        reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(strip->pixels) + y * strip->pitch);
    for (int32_t x = 0; x < image.width; ++x) {
      const uint8_t* p = image.PixelAt(x, y);
      row[x] = p[3] == 0 ? kBlitFrameKey565
                         : static_cast<uint16_t>((p[0] >> 3) << 11 | (p[1] >> 2) << 5 | p[2] >> 3);
    }
  }
  return strip;
}

// alone: the frame copied out into a 48 x 48 surface of its own first (an
// encoded strip blits a sub-rectangle through SDL2's slower clipping path).
void BlitKeyedFrame(benchmark::State& state, bool rle, bool alone) {
  SDL_Surface* strip = LoadStrip565();
  SDL_Surface* screen = SDL_CreateRGBSurfaceWithFormat(0, 320, 240, 16, SDL_PIXELFORMAT_RGB565);
  if (!strip || !screen) {
    state.SkipWithError("the strip or the screen could not be made");
    return;
  }
  const int32_t perRow = strip->w / kBlitFrameSize;
  SDL_Rect from{kBlitFrame % perRow * kBlitFrameSize, kBlitFrame / perRow * kBlitFrameSize,
                kBlitFrameSize, kBlitFrameSize};
  if (alone) {
    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, kBlitFrameSize, kBlitFrameSize, 16,
                                                        SDL_PIXELFORMAT_RGB565);
    SDL_BlitSurface(strip, &from, frame, nullptr);
    SDL_FreeSurface(strip);
    strip = frame;
    from = SDL_Rect{0, 0, kBlitFrameSize, kBlitFrameSize};
  }
  SDL_SetColorKey(strip, SDL_TRUE, kBlitFrameKey565);
  SDL_SetSurfaceRLE(strip, rle ? 1 : 0);
  for (auto _ : state) {
    SDL_Rect to{kBlitFrameX, kBlitFrameY, 0, 0};
    SDL_BlitSurface(strip, &from, screen, &to);
    benchmark::ClobberMemory();
  }
  SDL_FreeSurface(screen);
  SDL_FreeSurface(strip);
}

void SdlKeyedBlit(benchmark::State& state) { BlitKeyedFrame(state, false, false); }
void SdlKeyedBlitRle(benchmark::State& state) { BlitKeyedFrame(state, true, false); }
void SdlKeyedBlitRleFrameAlone(benchmark::State& state) { BlitKeyedFrame(state, true, true); }
BENCHMARK(SdlKeyedBlit);
BENCHMARK(SdlKeyedBlitRle);
BENCHMARK(SdlKeyedBlitRleFrameAlone);

}  // namespace

BENCHMARK_MAIN();
