/*
 * Paints the 32 stage backgrounds, each from its row of kThemes. StagePainter::Paint draws five
 * layers back to front, each overwriting the last. Sky comes first, then far silhouettes, then
 * scenery standing on the horizon. After that comes perspective ground from the horizon down, then
 * an optional foreground strip below the fighters' band. The horizon and foreground rows come from
 * stage_floor, so the ground covers every row a fighter's shadow can reach. A seed derived from
 * the stage number drives both the noise and one ArtRandom, so the order of random draws across
 * layers is part of each stage's look.
 */
#include "tools/mediagen/stage_painter.h"

#include <algorithm>
#include <cmath>

#include "tools/mediagen/colour.h"
#include "tools/mediagen/noise.h"
#include "tools/mediagen/stage_floor.h"

namespace {

// The canvas matches the 320 x 240 screen.
constexpr int kW = 320;
constexpr int kH = 240;

enum class Sky { kPlain, kSun, kMoon, kStars, kCave, kInterior };
enum class Far { kNone, kMountains, kHills, kCity, kForest, kDunes, kSea, kRockWall, kWall };
enum class Mid { kNone, kTrees, kPines, kPalms, kBuildings, kPillars, kFence, kLanterns, kRocks,
                 kGates, kWindmills, kCrystals, kGraves, kBamboo, kCranes, kLamps };
enum class Ground { kGrass, kSand, kTiles, kPlanks, kSnow, kDirt, kCobbles, kMetal, kTatami, kIce,
                    kRock, kMarble };
enum class Front { kNone, kWater, kRailing, kLedge, kBushes, kLava };

// The kind and colours of each layer for one stage. farHeight is how many pixels far silhouettes
// may rise above the horizon. groundA and groundB are the two tones the ground pattern mixes
// between. Colour channels are read as 0..1, as the test on skyTop.b shows.
struct Theme {
  Sky sky;
  Colour skyTop, skyBottom;
  Colour light;  // sun, moon or lamp colour
  bool clouds;
  Far far;
  Colour farColour;
  float farHeight;
  Mid mid;
  Colour midColour;
  Ground ground;
  Colour groundA, groundB;
  Front front;
  Colour frontColour;
};

// clang-format off
const Theme kThemes[kStageCount] = {
  // 1 dojo yard at noon
  {Sky::kSun, Hex(0x4a90e0), Hex(0xbfe4ff), Hex(0xfff6c0), true, Far::kMountains, Hex(0x6a88b0), 60, Mid::kGates, Hex(0xb02a20), Ground::kPlanks, Hex(0xb8864a), Hex(0x8a5a2c), Front::kWater, Hex(0x2a70b0)},
  // 2 desert canyon
  {Sky::kSun, Hex(0xe08a40), Hex(0xffd890), Hex(0xfff0b0), false, Far::kDunes, Hex(0xc06a38), 50, Mid::kRocks, Hex(0x9a4a28), Ground::kSand, Hex(0xe0b070), Hex(0xc08a50), Front::kNone, Hex(0)},
  // 3 city rooftop at night
  {Sky::kStars, Hex(0x080c24), Hex(0x2a2450), Hex(0xfff0d0), false, Far::kCity, Hex(0x1a1c38), 90, Mid::kLamps, Hex(0x303850), Ground::kMetal, Hex(0x50586a), Hex(0x383e4c), Front::kNone, Hex(0)},
  // 4 bamboo grove
  {Sky::kPlain, Hex(0x8ac0a0), Hex(0xe0f0d0), Hex(0xffffff), false, Far::kForest, Hex(0x4a8060), 70, Mid::kBamboo, Hex(0x5a9a40), Ground::kDirt, Hex(0x8a7048), Hex(0x6a5434), Front::kNone, Hex(0)},
  // 5 snowy pass
  {Sky::kPlain, Hex(0x90a8d0), Hex(0xe8f0ff), Hex(0xffffff), true, Far::kMountains, Hex(0x8090b8), 100, Mid::kPines, Hex(0x2a4a40), Ground::kSnow, Hex(0xf0f4ff), Hex(0xc0cce8), Front::kNone, Hex(0)},
  // 6 beach at sunset
  {Sky::kSun, Hex(0x402870), Hex(0xff9050), Hex(0xffe080), true, Far::kSea, Hex(0x30508a), 20, Mid::kPalms, Hex(0x1a2a20), Ground::kSand, Hex(0xf0c888), Hex(0xd0a060), Front::kNone, Hex(0)},
  // 7 temple courtyard
  {Sky::kSun, Hex(0x5080d0), Hex(0xd0e8ff), Hex(0xffffe0), true, Far::kHills, Hex(0x5a8a5a), 40, Mid::kLanterns, Hex(0x807060), Ground::kCobbles, Hex(0xa8a090), Hex(0x807868), Front::kNone, Hex(0)},
  // 8 harbour pier
  {Sky::kSun, Hex(0x6090d8), Hex(0xf0e0c0), Hex(0xfff0c0), true, Far::kSea, Hex(0x2a6090), 20, Mid::kCranes, Hex(0xc05020), Ground::kPlanks, Hex(0x9a7048), Hex(0x6a4a30), Front::kWater, Hex(0x1a5a90)},
  // 9 volcano rim
  {Sky::kPlain, Hex(0x200808), Hex(0xa03010), Hex(0xffa040), false, Far::kMountains, Hex(0x301010), 110, Mid::kRocks, Hex(0x2a1410), Ground::kRock, Hex(0x504040), Hex(0x302828), Front::kNone, Hex(0)},
  // 10 jungle ruins
  {Sky::kPlain, Hex(0x70b0a0), Hex(0xd8f0c0), Hex(0xffffff), true, Far::kForest, Hex(0x2a6040), 90, Mid::kPillars, Hex(0x8a9070), Ground::kGrass, Hex(0x5a9a38), Hex(0x3a7028), Front::kNone, Hex(0)},
  // 11 castle wall walk
  {Sky::kMoon, Hex(0x101838), Hex(0x405088), Hex(0xf0f0d0), true, Far::kHills, Hex(0x202a48), 40, Mid::kNone, Hex(0x505868), Ground::kCobbles, Hex(0x8a8a90), Hex(0x606068), Front::kLedge, Hex(0x404048)},
  // 12 factory floor
  {Sky::kInterior, Hex(0x3a3a40), Hex(0x5a5048), Hex(0xffd080), false, Far::kWall, Hex(0x4a4440), 0, Mid::kPillars, Hex(0x6a5a48), Ground::kMetal, Hex(0x6a6a70), Hex(0x484850), Front::kRailing, Hex(0xe0b020)},
  // 13 river bridge
  {Sky::kSun, Hex(0x70a8e8), Hex(0xe0f0ff), Hex(0xffffff), true, Far::kHills, Hex(0x4a8a50), 50, Mid::kTrees, Hex(0x2a6a30), Ground::kPlanks, Hex(0xc09060), Hex(0x906840), Front::kWater, Hex(0x3080c0)},
  // 14 moon base
  {Sky::kStars, Hex(0x000008), Hex(0x101030), Hex(0x60a0ff), false, Far::kDunes, Hex(0x707078), 30, Mid::kCrystals, Hex(0x8080a0), Ground::kRock, Hex(0xa0a0a8), Hex(0x707078), Front::kNone, Hex(0)},
  // 15 ice cave
  {Sky::kCave, Hex(0x20406a), Hex(0x6090c0), Hex(0xc0f0ff), false, Far::kRockWall, Hex(0x4a78a8), 0, Mid::kCrystals, Hex(0x90e0ff), Ground::kIce, Hex(0xd0ecff), Hex(0x90b8e0), Front::kNone, Hex(0)},
  // 16 tatami hall
  {Sky::kInterior, Hex(0x6a4830), Hex(0xc09868), Hex(0xfff0c0), false, Far::kWall, Hex(0xe8dcc0), 0, Mid::kLanterns, Hex(0x8a3020), Ground::kTatami, Hex(0xc8c080), Hex(0xa09858), Front::kNone, Hex(0)},
  // 17 rice terraces
  {Sky::kSun, Hex(0x60a0e0), Hex(0xf0f8e0), Hex(0xffffe0), true, Far::kHills, Hex(0x508a40), 70, Mid::kTrees, Hex(0x306a28), Ground::kGrass, Hex(0x80b048), Hex(0x609030), Front::kNone, Hex(0)},
  // 18 autumn park
  {Sky::kSun, Hex(0x80a8d8), Hex(0xf8e8c8), Hex(0xfff8e0), true, Far::kForest, Hex(0xb06030), 60, Mid::kTrees, Hex(0xd06a20), Ground::kDirt, Hex(0xa08050), Hex(0x806038), Front::kBushes, Hex(0xc04a18)},
  // 19 marketplace
  {Sky::kSun, Hex(0x68a8e8), Hex(0xffe8c0), Hex(0xffffff), true, Far::kCity, Hex(0xc09070), 60, Mid::kLanterns, Hex(0xc03030), Ground::kCobbles, Hex(0xc0a080), Hex(0x987858), Front::kNone, Hex(0)},
  // 20 neon alley
  {Sky::kStars, Hex(0x100820), Hex(0x401850), Hex(0xff40c0), false, Far::kCity, Hex(0x180c28), 130, Mid::kLamps, Hex(0x202030), Ground::kTiles, Hex(0x383048), Hex(0x282038), Front::kNone, Hex(0)},
  // 21 graveyard
  {Sky::kMoon, Hex(0x0a1018), Hex(0x304050), Hex(0xe0f0e0), true, Far::kForest, Hex(0x101820), 50, Mid::kGraves, Hex(0x707880), Ground::kGrass, Hex(0x304838), Hex(0x203028), Front::kNone, Hex(0)},
  // 22 train yard
  {Sky::kSun, Hex(0xa0b0c0), Hex(0xe8e0d0), Hex(0xffffff), true, Far::kCity, Hex(0x70788a), 50, Mid::kFence, Hex(0x504840), Ground::kDirt, Hex(0x786a58), Hex(0x584a40), Front::kRailing, Hex(0x705040)},
  // 23 lighthouse cliff
  {Sky::kSun, Hex(0x3a70c0), Hex(0xd0e8f8), Hex(0xffffff), true, Far::kSea, Hex(0x1a5a98), 20, Mid::kRocks, Hex(0x6a6a70), Ground::kGrass, Hex(0x6aa048), Hex(0x4a8038), Front::kNone, Hex(0)},
  // 24 waterfall
  {Sky::kPlain, Hex(0x70b8e0), Hex(0xe0f8ff), Hex(0xffffff), true, Far::kRockWall, Hex(0x6a7a70), 0, Mid::kTrees, Hex(0x2a6a38), Ground::kRock, Hex(0x8a9088), Hex(0x606860), Front::kNone, Hex(0)},
  // 25 windmill prairie
  {Sky::kSun, Hex(0x4080d0), Hex(0xe8f4ff), Hex(0xffffe0), true, Far::kHills, Hex(0x70a050), 30, Mid::kWindmills, Hex(0xe8e0d0), Ground::kGrass, Hex(0xa0c050), Hex(0x80a038), Front::kNone, Hex(0)},
  // 26 sakura garden
  {Sky::kSun, Hex(0x80b0f0), Hex(0xffe8f0), Hex(0xffffff), true, Far::kHills, Hex(0x7a9a8a), 40, Mid::kTrees, Hex(0xf0a0c0), Ground::kCobbles, Hex(0xc8b8a8), Hex(0xa09080), Front::kNone, Hex(0)},
  // 27 colosseum
  {Sky::kSun, Hex(0x4a88d8), Hex(0xf0e8d0), Hex(0xffffff), true, Far::kWall, Hex(0xc0a078), 0, Mid::kPillars, Hex(0xd8c098), Ground::kSand, Hex(0xd8b888), Hex(0xb89868), Front::kLedge, Hex(0x8a7050)},
  // 28 swamp
  {Sky::kPlain, Hex(0x506850), Hex(0xb0c090), Hex(0xffffff), false, Far::kForest, Hex(0x30402a), 80, Mid::kTrees, Hex(0x3a4a28), Ground::kDirt, Hex(0x5a5a38), Hex(0x404028), Front::kNone, Hex(0)},
  // 29 cathedral
  {Sky::kInterior, Hex(0x202038), Hex(0x504870), Hex(0xffe0a0), false, Far::kWall, Hex(0x6a6080), 0, Mid::kPillars, Hex(0x8a8098), Ground::kMarble, Hex(0xe0dcd0), Hex(0x605868), Front::kNone, Hex(0)},
  // 30 arena pit, seen from above: the floor fills the screen
  {Sky::kPlain, Hex(0x303040), Hex(0x505060), Hex(0xffffff), false, Far::kNone, Hex(0), 0, Mid::kFence, Hex(0x606068), Ground::kSand, Hex(0xc8a070), Hex(0xa88050), Front::kNone, Hex(0)},
  // 31 crystal cavern
  {Sky::kCave, Hex(0x180828), Hex(0x402058), Hex(0xd080ff), false, Far::kRockWall, Hex(0x3a2050), 0, Mid::kCrystals, Hex(0xc060f0), Ground::kRock, Hex(0x504060), Hex(0x302840), Front::kNone, Hex(0)},
  // 32 great wall at dusk
  {Sky::kSun, Hex(0x3a2a6a), Hex(0xf0a060), Hex(0xfff0c0), true, Far::kMountains, Hex(0x5a4a70), 70, Mid::kPillars, Hex(0x8a7060), Ground::kCobbles, Hex(0xa89070), Hex(0x7a6450), Front::kNone, Hex(0)},
};
// clang-format on

class StagePainter {
 public:
  // Each stage gets its own seed, hence its own noise fields and random sequence. Index 29, the
  // arena pit, is painted from overhead.
  StagePainter(int n, const Theme& t)
      : t_(t), seed_(static_cast<uint32_t>(n) * 7919u + 17u), random_(seed_),
        horizon_(GroundTopRow(n)), front_(ForegroundTopRow(n)), image_(kW, kH),
        overhead_(n == 29) {}

  // SkyLayer and MidLayer draw from the same random_ in this order, so reordering or adding draws
  // changes every later prop.
  ArtImage Paint() {
    SkyLayer();
    FarLayer();
    MidLayer();
    GroundLayer();
    FrontLayer();
    return image_;
  }

 private:
  void Put(int x, int y, Colour c) { image_.Set(x, y, ToRgb8(c)); }
  Colour At(int x, int y) const { return FromRgb8(image_.Get(x, y)); }

  void SkyLayer() {
    for (int y = 0; y < kH; ++y) {
      // t is 0 at the top and reaches 1 at the horizon, staying 1 below it. max(horizon_, 1) keeps
      // the divisor positive.
      const float t = std::clamp(static_cast<float>(y) / std::max(horizon_, 1), 0.0f, 1.0f);
      for (int x = 0; x < kW; ++x) {
        Colour c = Mix(t_.skyTop, t_.skyBottom, t);
        if (t_.sky == Sky::kCave || t_.sky == Sky::kInterior) {
          // Caves and interiors get a mottled ceiling, 0.8 to 1.2 times as bright.
          const float n = FractalNoise(x / 40.0f, y / 40.0f, seed_, 4);
          c = c * (0.8f + 0.4f * n);
        }
        if (t_.clouds) {
          const float n = FractalNoise(x / 70.0f, y / 18.0f, seed_ + 5u, 5);
          // Clouds start where the noise passes 0.55 and are full at 0.75. They fade toward the
          // horizon, to 30 % there.
          const float k = std::clamp((n - 0.55f) * 5.0f, 0.0f, 1.0f) * (1.0f - t * 0.7f);
          // Cover is quantised to thirds for hard pixel-art edges: k = 0.5 gives 1/3.
          if (k > 0.0f) c = Mix(c, Mix(Hex(0xffffff), t_.skyBottom, 0.3f), std::floor(k * 3.0f) / 3.0f);
        }
        Put(x, y, c);
      }
    }
    if (t_.sky == Sky::kStars) {
      // 140 stars above the horizon, each blended 40 to 100 % toward white. Each star takes three
      // draws.
      for (int i = 0; i < 140; ++i) {
        const int x = random_.Below(kW);
        // Rows 0 up to the horizon, and at least rows 0 and 1.
        const int y = random_.Below(std::max(horizon_, 2));
        Put(x, y, Mix(At(x, y), Hex(0xffffff), random_.Range(0.4f, 1.0f)));
      }
    }
    if (t_.sky == Sky::kSun || t_.sky == Sky::kMoon) {
      // The disc centre lies between x 60 and 260, and 35 % of the way down to the horizon but no
      // higher than row 18.
      const float cx = 60.0f + random_.Range(0.0f, 200.0f);
      const float cy = std::max(18.0f, horizon_ * 0.35f);
      const float r = t_.sky == Sky::kSun ? 18.0f : 13.0f;
      for (int y = 0; y < horizon_; ++y) {
        for (int x = 0; x < kW; ++x) {
          const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
          if (d < r) {
            Colour c = t_.light;
            if (t_.sky == Sky::kMoon && FractalNoise(x / 5.0f, y / 5.0f, seed_, 2) > 0.6f) c = c * 0.85f;
            Put(x, y, c);
          } else if (d < r * 2.2f) {
            Put(x, y, Mix(At(x, y), t_.light, 0.25f * (1.0f - (d - r) / (r * 1.2f))));
          }
        }
      }
    }
    // Drawn last in the sky layer so they lie over the mottled ceiling.
    if (t_.sky == Sky::kCave) Stalactites();
    if (t_.sky == Sky::kInterior) Beams();
  }

  void Stalactites() {
    for (int i = 0; i < 18; ++i) {
      const float cx = random_.Range(0.0f, kW);
      const float len = random_.Range(10.0f, 45.0f);
      const float w = random_.Range(4.0f, 10.0f);
      for (int y = 0; y < static_cast<int>(len); ++y) {
        // Each stalactite narrows linearly from half-width w at row 0 to a point at row len.
        const float half = w * (1.0f - y / len);
        for (int x = static_cast<int>(cx - half); x <= static_cast<int>(cx + half); ++x) {
          const float side = (x - cx) / std::max(half, 0.5f);
          // The left side is lit at 1.2 times and the right side darkened to 0.7, in the far
          // colour to match the rock wall.
          Put(x, y, t_.farColour * (side < 0.0f ? 1.2f : 0.7f));
        }
      }
    }
  }

  void Beams() {
    for (int y = 0; y < 14; ++y) {
      // A ceiling beam over rows 0 to 13, darker on its top two and bottom two rows.
      for (int x = 0; x < kW; ++x) Put(x, y, t_.skyTop * (y < 2 || y > 11 ? 0.6f : 0.9f));
    }
  }

  // Distant silhouettes between the sky and the horizon.
  void FarLayer() {
    const float h = t_.farHeight;
    for (int x = 0; x < kW; ++x) {
      float ridge = static_cast<float>(horizon_);
      switch (t_.far) {
        // continue skips the fill below, leaving this column as sky.
        case Far::kNone: continue;
        case Far::kMountains: ridge -= h * (0.35f + 0.65f * FractalNoise(x / 70.0f, 1.0f, seed_, 5)); break;
        case Far::kHills: ridge -= h * (0.4f + 0.6f * FractalNoise(x / 110.0f, 2.0f, seed_, 3)); break;
        // The product of two sines lies in -1..1, so dunes rise between 0 and h.
        case Far::kDunes: ridge -= h * (0.5f + 0.5f * std::sin(x / 37.0f + 1.3f) * std::sin(x / 91.0f)); break;
        case Far::kForest: ridge -= h * (0.6f + 0.4f * FractalNoise(x / 9.0f, 3.0f, seed_, 3)); break;
        case Far::kSea: ridge -= h * 0.5f; break;
        // Building heights are stepped per 22-pixel lot.
        case Far::kCity: ridge -= Building(x); break;
        case Far::kRockWall:
        // Walls fill from row 14 down, the first row below the interior beam.
        case Far::kWall: ridge = 14.0f; break;
      }
      // depth is 0 at the ridge and approaches 1 at the horizon. The max keeps the divisor at
      // least 1.
      for (int y = std::max(0, static_cast<int>(ridge)); y < horizon_; ++y) {
        const float depth = (y - ridge) / std::max(1.0f, horizon_ - ridge);
        Put(x, y, FarColour(x, y, depth, ridge));
      }
    }
  }

  float Building(int x) {
    const int lot = x / 22;
    // Heights run from 30 to 30 + 0.99 farHeight. A lot always hashes to the same height, so
    // Building and FarColour agree on lot boundaries.
    const float height = 30.0f + (Hash2(lot, 0, seed_) % 100) / 100.0f * t_.farHeight;
    return height;
  }

  Colour FarColour(int x, int y, float depth, float ridge) {
    // Just under the ridge the colour is hazed 25 % toward the sky bottom, fading to none at the
    // horizon.
    Colour base = Mix(t_.farColour, t_.skyBottom, 0.25f * (1.0f - depth));
    switch (t_.far) {
      case Far::kMountains:
        // Snow on high peaks; facets lit from the left by the slope's noise.
        if (y - ridge < 5 && ridge < horizon_ - 70 && t_.skyTop.b > 0.5f) return Mix(Hex(0xf4f8ff), base, 0.2f);
        return base * (FractalNoise(x / 14.0f + y / 40.0f, 0.5f, seed_ + 8u, 2) > 0.5f ? 1.1f : 0.9f);
      case Far::kSea: {
        // About one hashed 3-pixel run in nine sparkles toward the light colour.
        const bool sparkle = Hash2(x / 3, y, seed_) % 9 == 0;
        return sparkle ? Mix(base, t_.light, 0.6f) : base * (0.85f + 0.3f * depth);
      }
      case Far::kCity: {
        const int lot = x / 22;
        // Lot borders get a dark line. Windows are 2 x 2 blocks every 4 columns and 5 rows, kept 3
        // pixels from each lot edge, and about one in three is lit.
        const bool edge = x % 22 == 0;
        const bool window = (x % 4 == 1 || x % 4 == 2) && (y % 5 == 2 || y % 5 == 3) && x % 22 > 2 && x % 22 < 20;
        const bool lit = Hash2(x / 4, y / 5 + lot * 31, seed_) % 3 == 0;
        if (edge) return base * 0.7f;
        if (window && lit) return Mix(t_.light, Hex(0xfff0a0), 0.5f);
        return base * (1.0f + 0.06f * static_cast<float>(lot % 3));
      }
      case Far::kRockWall: {
        const float n = FractalNoise(x / 16.0f, y / 12.0f, seed_ + 3u, 4);
        return t_.farColour * (0.6f + 0.8f * n);
      }
      case Far::kWall: {
        // Seams every 40 columns and every 36 rows, counted from row 14, the wall's top.
        const bool seam = x % 40 == 0 || (y - 14) % 36 == 0;
        const bool window = t_.sky != Sky::kInterior && false;
        if (window) return t_.skyBottom;
        // The arches take the middle 31 columns of every 80, from row 31 down to 13 rows above the
        // horizon. They are shown only indoors, as a checker of 4-pixel cells mixed toward the
        // lamp light.
        const bool arch = (x % 80 > 24 && x % 80 < 56) && y > 30 && y < horizon_ - 12;
        if (arch && t_.sky == Sky::kInterior) {
          return Mix(t_.light, t_.farColour, 0.4f + 0.3f * ((x / 4 + y / 4) % 2));
        }
        return t_.farColour * (seam ? 0.75f : 1.0f - 0.15f * FractalNoise(x / 8.0f, y / 8.0f, seed_, 2));
      }
      default: return base;
    }
  }

  // Scenery standing on the horizon.
  void MidLayer() {
    if (t_.mid == Mid::kNone) return;
    // Bamboo takes 16 stems, a fence 40 posts, gates 3 and every other kind 5 props.
    const int count = t_.mid == Mid::kBamboo ? 16 : (t_.mid == Mid::kFence ? 40 : (t_.mid == Mid::kGates ? 3 : 5));
    for (int i = 0; i < count; ++i) {
      // Props sit at the middle of equal slots. Only sets of fewer than 20 are jittered, by up to
      // 12 pixels. Range is still drawn when the jitter is multiplied by zero, so the draws per
      // prop stay fixed at two.
      const float x = (i + 0.5f) * kW / count + random_.Range(-12.0f, 12.0f) * (count < 20);
      // k scales each prop to between 0.8 and 1.2 of its size.
      Prop(x, static_cast<float>(horizon_ + 1), random_.Range(0.8f, 1.2f));
    }
  }

  // A vertical shape with left-lit shading: fills x within half(y) of cx.
  template <class Half>
  void Column(float cx, float top, float bottom, Colour c, Half half) {
    for (int y = std::max(0, static_cast<int>(top)); y < static_cast<int>(bottom) && y < kH; ++y) {
      const float w = half(y);
      // Rows with a half-width of zero or less stay empty, which lets tapering shapes start at a
      // point.
      if (w <= 0.0f) continue;
      for (int x = static_cast<int>(cx - w); x <= static_cast<int>(cx + w); ++x) {
        // side runs from -1 at the left edge to 1 at the right. The outer tenth on each side is an
        // outline at 0.45. Left of -0.4 is lit at 1.2, and right of 0.5 is darkened to 0.7.
        const float side = (x + 0.5f - cx) / w;
        const Colour shaded = side < -0.4f ? c * 1.2f : (side > 0.5f ? c * 0.7f : c);
        Put(x, y, std::abs(side) > 0.9f ? c * 0.45f : shaded);
      }
    }
  }

  void Blob(float cx, float cy, float rx, float ry, Colour c) {
    for (int y = static_cast<int>(cy - ry); y <= static_cast<int>(cy + ry); ++y) {
      for (int x = static_cast<int>(cx - rx); x <= static_cast<int>(cx + rx); ++x) {
        const float dx = (x + 0.5f - cx) / rx, dy = (y + 0.5f - cy) / ry;
        const float d = dx * dx + dy * dy;
        const float n = FractalNoise(x / 4.0f, y / 4.0f, seed_ + 9u, 2);
        // The noisy threshold, 0.75 to 1.25 in squared radius, roughens the outline.
        if (d > 0.75f + 0.5f * n) continue;
        // Light comes from the upper left, since negative dx and dy raise it. The noise adds
        // speckle.
        const float light = -dx * 0.5f - dy * 0.7f + (n - 0.5f);
        Put(x, y, c * (light > 0.3f ? 1.2f : (light < -0.3f ? 0.7f : 1.0f)));
      }
    }
  }

  void Prop(float x, float base, float k) {
    const Colour c = t_.midColour;
    switch (t_.mid) {
      case Mid::kTrees:
        Column(x, base - 22 * k, base, Hex(0x5a3a22), [&](int) { return 2.0f * k; });
        Blob(x, base - 30 * k, 15 * k, 13 * k, c);
        break;
      case Mid::kPines:
        // The half-width grows 0.32 per row below the tip, making a triangle.
        Column(x, base - 44 * k, base, c, [&](int y) { return (y - (base - 44 * k)) * 0.32f; });
        break;
      case Mid::kPalms:
        Column(x, base - 48 * k, base, Hex(0x3a2a1a), [&](int) { return 1.6f; });
        for (int a = 0; a < 5; ++a) {
          const float dir = -1.2f + 0.6f * a;
          for (int s = 0; s < 16; ++s) {
            // Five fronds fan from -1.2 to 1.2 radians. Each is a chain of 16 small blobs drooping
            // by s * s * 0.05.
            Blob(x + std::sin(dir) * s * k, base - 48 * k + s * s * 0.05f - std::cos(dir) * s * 0.3f, 1.8f, 1.6f, c);
          }
        }
        break;
      case Mid::kBuildings:
      case Mid::kPillars:
        // The pillar top is never above row 14, the bottom of the interior beam.
        Column(x, std::max(14.0f, base - 80 * k), base, c, [&](int) { return 6.0f * k; });
        break;
      case Mid::kFence:
        Column(x, base - 14, base, c, [&](int) { return 1.2f; });
        for (int xx = static_cast<int>(x - 4); xx < static_cast<int>(x + 5); ++xx) {
          Put(xx, static_cast<int>(base - 11), c * 0.8f);
          Put(xx, static_cast<int>(base - 5), c * 0.8f);
        }
        break;
      case Mid::kLanterns:
        Column(x, base - 26 * k, base, Hex(0x3a3030), [&](int) { return 1.2f; });
        Blob(x, base - 28 * k, 5 * k, 6 * k, c);
        Blob(x - 1, base - 29 * k, 2 * k, 2.5f * k, Mix(c, t_.light, 0.7f));
        break;
      case Mid::kLamps:
        Column(x, base - 50 * k, base, c, [&](int) { return 1.0f; });
        Blob(x + 3, base - 50 * k, 4, 2, t_.light);
        break;
      case Mid::kRocks: Blob(x, base - 8 * k, 16 * k, 11 * k, c); break;
      case Mid::kGates:
        for (int side = -1; side <= 1; side += 2) {
          Column(x + side * 14 * k, base - 40 * k, base, c, [&](int) { return 2.2f * k; });
        }
        // Two crossbeams: a wide one across the post tops and a narrower one below.
        Column(x, base - 44 * k, base - 40 * k, c * 0.9f, [&](int) { return 21.0f * k; });
        Column(x, base - 34 * k, base - 32 * k, c * 0.9f, [&](int) { return 16.0f * k; });
        break;
      case Mid::kWindmills:
        Column(x, base - 40 * k, base, c, [&](int y) { return 2.0f + (y - (base - 40 * k)) * 0.12f; });
        for (int a = 0; a < 4; ++a) {
          // The sail angle depends on x, so neighbouring windmills turn differently.
          const float ang = a * 1.5708f + x * 0.1f;
          for (int s = 2; s < 18; ++s) {
            Put(static_cast<int>(x + std::cos(ang) * s * k), static_cast<int>(base - 40 * k + std::sin(ang) * s * k), c * 0.6f);
          }
        }
        break;
      case Mid::kCrystals:
        Column(x, base - 30 * k, base, c, [&](int y) { return std::max(0.0f, (y - (base - 30 * k)) * 0.25f); });
        Column(x + 7 * k, base - 18 * k, base, c * 0.8f, [&](int y) { return std::max(0.0f, (y - (base - 18 * k)) * 0.3f); });
        break;
      case Mid::kGraves:
        // At k = 1 the top three rows are narrower, forming the stone's cap.
        Column(x, base - 14 * k, base, c, [&](int y) { return y < base - 11 * k ? 3.0f * k : 4.5f * k; });
        break;
      case Mid::kBamboo:
        // Stems run from the top of the screen, and every 18th row is wider to mark a joint.
        Column(x, 0.0f, base, c, [&](int y) { return y % 18 == 0 ? 2.6f : 2.0f; });
        break;
      case Mid::kCranes:
        Column(x, base - 70 * k, base, c, [&](int) { return 1.5f; });
        Column(x + 14, base - 70 * k, base - 67 * k, c, [&](int) { return 16.0f; });
        break;
      case Mid::kNone: break;
    }
  }

  // Ground from the horizon down, in perspective toward a point above it.
  void GroundLayer() {
    // The vanishing row lies 50 above the horizon. For the overhead arena it lies far above the
    // screen, so the floor barely foreshortens.
    const float vy = overhead_ ? -400.0f : horizon_ - 50.0f;
    for (int y = horizon_; y < kH; ++y) {
      const float depth = (y + 0.5f - vy);
      // v falls with distance below the vanishing row. With vy = horizon - 50, the horizon row
      // gives v about 47.5 and a row 150 below it about 12.
      const float v = 2400.0f / depth;  // distance into the scene
      for (int x = 0; x < kW; ++x) {
        // u is the sideways coordinate, centred on column 160 and shrinking with depth, so pattern
        // lines converge toward the vanishing point.
        const float u = (x + 0.5f - 160.0f) * 16.0f / depth;
        Colour c = GroundColour(u, v, x, y);
        // Fog mixes in 35 % of the sky bottom at the horizon and fades out over 40 rows. The
        // overhead arena gets none.
        const float fog = std::clamp(1.0f - (y - horizon_) / 40.0f, 0.0f, 1.0f) * 0.35f;
        c = Mix(c, t_.skyBottom, overhead_ ? 0.0f : fog);
        Put(x, y, c);
      }
    }
    // The horizon row is darkened to 0.75, a line between ground and sky.
    for (int x = 0; x < kW; ++x) Put(x, horizon_, At(x, horizon_) * 0.75f);
  }

  Colour GroundColour(float u, float v, int x, int y) {
    const Colour a = t_.groundA, b = t_.groundB;
    const float n = FractalNoise(u * 0.6f, v * 0.6f, seed_ + 1u, 3);
    switch (t_.ground) {
      case Ground::kGrass: {
        const bool blade = Hash2(x, y, seed_) % 7 == 0;
        return Mix(a, b, n) * (blade ? 1.15f : 1.0f);
      }
      // Sand ripples: noise plus a sine along v, quantised to quarter steps.
      case Ground::kSand: return Mix(a, b, std::floor((n + 0.08f * std::sin(v * 3.0f)) * 4.0f) / 4.0f);
      case Ground::kSnow: return Mix(a, b, std::floor(std::clamp((n - 0.35f) * 2.0f, 0.0f, 1.0f) * 3.0f) / 3.0f);
      case Ground::kDirt: return Mix(a, b, std::floor(n * 3.0f) / 3.0f) * (Hash2(x, y, seed_) % 11 == 0 ? 0.85f : 1.0f);
      case Ground::kRock: {
        const float m = FractalNoise(u * 0.3f, v * 0.5f, seed_ + 2u, 4);
        // Cracks run where the noise crosses 0.5.
        return Mix(a, b, m) * (std::fabs(m - 0.5f) < 0.02f ? 0.6f : 1.0f);
      }
      case Ground::kIce: return Mix(a, b, n) * (std::fmod(u * 0.5f + v + 300.0f, 3.0f) < 0.1f ? 1.2f : 1.0f);
      case Ground::kPlanks: {
        const float row = std::floor(v * 1.3f);
        // Seams run between plank rows and at joints along each row, with the hash shifting each
        // row's joints. The added 600 keeps fmod's argument positive left of centre; 100 and 300
        // elsewhere do the same.
        const bool seam = std::fmod(v * 1.3f, 1.0f) < 0.12f ||
                          std::fmod(u * 0.2f + 600.0f + Hash2(static_cast<int>(row), 0, seed_) % 7, 6.0f) < 0.1f;
        const Colour wood = Mix(a, b, 0.3f * n + 0.4f * (Hash2(static_cast<int>(row), 1, seed_) % 3) / 2.0f);
        return seam ? b * 0.55f : wood;
      }
      case Ground::kTiles:
      case Ground::kMarble: {
        const int iu = static_cast<int>(std::floor(u * 0.25f));
        const int iv = static_cast<int>(std::floor(v * 0.6f));
        const bool seam = std::fmod(u * 0.25f + 100.0f, 1.0f) < 0.05f || std::fmod(v * 0.6f, 1.0f) < 0.08f;
        // Checkerboard by cell parity. & 1 gives the parity for negative sums as well.
        Colour c = ((iu + iv) & 1) ? a : b;
        if (t_.ground == Ground::kMarble) c = c * (0.9f + 0.2f * n);
        return seam ? c * 0.6f : c;
      }
      case Ground::kCobbles: {
        // Odd rows shift half a stone, so the joints alternate.
        const float ou = u * 0.35f + (static_cast<int>(std::floor(v * 0.9f)) % 2) * 0.5f;
        const float fu = std::fmod(ou + 100.0f, 1.0f), fv = std::fmod(v * 0.9f, 1.0f);
        const float edge = std::min(std::min(fu, 1.0f - fu), std::min(fv, 1.0f - fv));
        const Colour stone = Mix(a, b, (Hash2(static_cast<int>(ou), static_cast<int>(v * 0.9f), seed_) % 4) / 4.0f);
        // The parts of a stone within 0.08 of its cell edge become mortar, and its top 30 % is
        // lit.
        return edge < 0.08f ? b * 0.6f : (fv < 0.3f ? stone * 1.1f : stone);
      }
      case Ground::kMetal: {
        const float fu = std::fmod(u * 0.15f + 100.0f, 1.0f), fv = std::fmod(v * 0.4f, 1.0f);
        const bool seam = fu < 0.04f || fv < 0.06f;
        // A rivet sits just inside one corner of each plate.
        const bool rivet = (fu > 0.08f && fu < 0.14f) && (fv > 0.1f && fv < 0.2f);
        return seam ? b * 0.6f : (rivet ? a * 1.3f : Mix(a, b, n * 0.6f));
      }
      case Ground::kTatami: {
        const float fu = std::fmod(u * 0.12f + 100.0f, 1.0f), fv = std::fmod(v * 0.35f, 1.0f);
        if (fu < 0.04f || fv < 0.05f) return Hex(0x3a2a1a);
        // Alternate screen rows differ by 30 % of the mix, giving the mats a weave.
        return Mix(a, b, (y % 2) * 0.3f + n * 0.3f);
      }
    }
    return a;
  }

  void FrontLayer() {
    // Nothing is drawn for themes without a front, or when front_ is 240.
    if (t_.front == Front::kNone || front_ >= kH) return;
    for (int y = front_; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        // t runs from 0 on the strip's first row toward 1 at the bottom of the screen.
        const float t = static_cast<float>(y - front_) / std::max(1, kH - front_);
        Colour c = At(x, y);
        switch (t_.front) {
          case Front::kWater: {
            const float wave = std::sin(x * 0.15f + y * 0.9f + FractalNoise(x / 30.0f, y / 6.0f, seed_, 2) * 6.0f);
            c = Mix(t_.frontColour, t_.frontColour * 0.6f, t) * (wave > 0.85f ? 1.5f : 1.0f);
            // A pale line marks the water's edge.
            if (y == front_) c = Hex(0xe0f0ff);
            break;
          }
          case Front::kLava: {
            const float n = FractalNoise(x / 14.0f, y / 5.0f, seed_, 3);
            c = Mix(Hex(0xffe060), t_.frontColour, n) * (n > 0.62f ? 0.5f : 1.0f);
            break;
          }
          case Front::kLedge:
            // A bright lip 3 rows high, then 16 x 8 blocks in alternating shades, darkening
            // downward.
            c = y < front_ + 3 ? t_.frontColour * 1.4f : t_.frontColour * (0.9f - 0.4f * t) *
                (((x / 16) + (y - front_) / 8) % 2 ? 1.0f : 0.85f);
            break;
          case Front::kRailing: {
            // Rails 3 rows thick every 12 rows, the top row of each highlighted. Posts are 4
            // pixels wide every 40 columns.
            const bool rail = (y - front_) % 12 < 3;
            const bool post = x % 40 < 4;
            if (rail || post) c = t_.frontColour * (rail && (y - front_) % 12 == 0 ? 1.3f : 0.9f);
            break;
          }
          case Front::kBushes: {
            const float n = FractalNoise(x / 10.0f, y / 7.0f, seed_ + 4u, 3);
            // Adding t to the noise makes the bushes thicker toward the bottom.
            if (n + t > 0.6f) c = t_.frontColour * (0.6f + 0.6f * n);
            break;
          }
          case Front::kNone: break;
        }
        Put(x, y, c);
      }
    }
  }

  // Refers to an entry of the global kThemes.
  const Theme& t_;
  uint32_t seed_;
  ArtRandom random_;
  int horizon_;
  int front_;
  ArtImage image_;
  bool overhead_;
};

}  // namespace

ArtImage PaintStage(int n) {
  // Stage numbers out of range paint the nearest stage.
  n = std::clamp(n, 0, kStageCount - 1);
  return StagePainter(n, kThemes[n]).Paint();
}
