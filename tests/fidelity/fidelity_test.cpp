// The two programs' pictures compared: equal, except where the handheld
// draws differently on purpose; there each side is held to its own rule.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "desktop/image/read_image_file.h"
#include "tests/fidelity/dump_files.h"
#include "tests/fidelity/reference_pictures.h"

namespace {

const std::string kDesktop = std::string(QUORRAL_FIDELITY_DUMPS) + "/desktop";
const std::string kHandheld = std::string(QUORRAL_FIDELITY_DUMPS) + "/handheld";

struct Area {
  int32_t x, y, w, h;
  bool Has(int32_t px, int32_t py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

enum class Rule {
  // Sampling differs (stretches, polygon edges, lines): any pixel.
  kAnything,
  // The handheld truncates positions the desktop rounds up: the handheld's
  // pixel is the desktop's at (x + dx, y + dy).
  kShifted,
  // Blending arithmetic: each channel within one step.
  kNear,
};

struct Allowance {
  Area area;
  Rule rule;
  int32_t dx = 0;
  int32_t dy = 0;
};

uint16_t At(const std::vector<uint16_t>& p, int32_t x, int32_t y) {
  return p[static_cast<size_t>(y) * kDumpWidth + x];
}

bool Near(uint16_t a, uint16_t b) {
  auto close = [](int32_t u, int32_t v) { return std::abs(u - v) <= 1; };
  return close(a >> 11, b >> 11) && close(a >> 5 & 63, b >> 5 & 63) && close(a & 31, b & 31);
}

// Pixels that break the rules, with the first of them described.
struct Differences {
  int32_t count = 0;
  std::string first;
};

// desktop: the desktop's picture, or a program's expected one.
Differences Compare(const std::vector<uint16_t>& desktop, const std::vector<uint16_t>& handheld,
                    const std::vector<Allowance>& allowed) {
  Differences d;
  for (int32_t y = 0; y < kDumpHeight; ++y) {
    for (int32_t x = 0; x < kDumpWidth; ++x) {
      const uint16_t h = At(handheld, x, y);
      const uint16_t want = At(desktop, x, y);
      bool fine = h == want;
      for (const Allowance& a : allowed) {
        if (fine || !a.area.Has(x, y)) continue;
        const int32_t sx = x + a.dx, sy = y + a.dy;
        const bool inside = sx >= 0 && sy >= 0 && sx < kDumpWidth && sy < kDumpHeight;
        fine = a.rule == Rule::kAnything || (a.rule == Rule::kNear && Near(h, want)) ||
               (a.rule == Rule::kShifted && inside && h == At(desktop, sx, sy));
      }
      if (fine) continue;
      if (d.count++ == 0) {
        char text[96];
        std::snprintf(text, sizeof text, "(%d, %d): %04X where %04X was expected", x, y, h, want);
        d.first = text;
      }
    }
  }
  return d;
}

struct Pair {
  std::vector<uint16_t> desktop;
  std::vector<uint16_t> handheld;
};

// Without an OpenGL context the desktop drew nothing to compare with.
class Fidelity : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(std::filesystem::exists(kDesktop + "/" + kNoOpenGlMarker))
        << "no offscreen OpenGL context (Mesa's EGL): the desktop drew nothing";
  }
};

Pair Load(const std::string& name) {
  Pair p{ReadDump(kDesktop, name), ReadDump(kHandheld, name)};
  EXPECT_FALSE(p.desktop.empty()) << "no desktop dump of " << name;
  EXPECT_FALSE(p.handheld.empty()) << "no handheld dump of " << name;
  return p;
}

// Pixels of the area that are not the picture's pixel nearest their
// centre: a nearest stretch, never a blend of neighbours. Pixels equal in
// `same` are passed over (what both drew on top).
int32_t NotNearestPixels(const std::vector<uint16_t>& shot, const std::string& file, Area area,
                         const std::vector<uint16_t>* same = nullptr) {
  RgbaImage picture;
  const std::string path = std::string(QUORRAL_MEDIA_DIR) + "/" + file;
  EXPECT_TRUE(ReadImageFile(picture, path.c_str(), kNoColorKey)) << path;
  if (!picture.pixels) return -1;
  int32_t wrong = 0;
  for (int32_t y = 0; y < area.h; ++y) {
    for (int32_t x = 0; x < area.w; ++x) {
      const int32_t sx = (2 * x + 1) * picture.width / (2 * area.w);
      const int32_t sy = (2 * y + 1) * picture.height / (2 * area.h);
      const uint8_t* p = picture.PixelAt(sx, sy);
      const uint16_t here = At(shot, area.x + x, area.y + y);
      const bool drawnOnTop = same && At(*same, area.x + x, area.y + y) == here;
      wrong += here == ToRgb565(p[0], p[1], p[2]) || drawnOnTop ? 0 : 1;
    }
  }
  return wrong;
}

constexpr uint16_t kGrey565 = 0x4208;     // 0x404040
constexpr uint16_t kGameKey565 = 0x24E0;  // 0x009C20
constexpr int32_t kGameKey = 39968;

struct TableCase {
  const char* name;
  std::vector<Allowance> allowed;
};

// Where the areas below let the two differ, the tests after this one hold
// each program's picture to its own rule.
TEST_F(Fidelity, DrawingTableMatchesButForTheDocumentedDifferences) {
  const std::vector<TableCase> cases = {
      {"whole-positions", {}},
      // Frame at 149.3 and shadow at (40.5, 150.25): 149 and (40, 150) here.
      {"fractional-positions",
       {{{148, 95, 51, 50}, Rule::kShifted, 1, 0}, {{39, 149, 31, 17}, Rule::kShifted, 1, 1}}},
      // Lines that are not straight along an axis step where Bresenham does
      // here, by GL's rule on the desktop.
      {"primitives",
       {{{29, 39, 103, 40}, Rule::kAnything}, {{39, 59, 163, 143}, Rule::kAnything},
        {{220, 60, 30, 30}, Rule::kAnything}}},
      {"blends",
       {{{60, 40, 160, 160}, Rule::kNear}, {{200, 40, 48, 48}, Rule::kNear},
        {{8, 148, 85, 85}, Rule::kAnything}}},
      // Nearest stretches whatever the smoothing; mirrors drawn unmirrored.
      {"stretches",
       {{{81, 48, 200, 150}, Rule::kAnything}, {{0, 190, 70, 40}, Rule::kAnything},
        {{10, 10, 96, 96}, Rule::kAnything}, {{250, 8, 52, 52}, Rule::kAnything}}},
      // Both cover the pixels whose centres are inside; colours in fixed
      // point here (a step at most), texels nearest here and filtered on
      // the desktop; the rotated frame and the rotated shadow.
      {"polygons",
       {{{20, 20, 120, 100}, Rule::kNear}, {{170, 20, 96, 96}, Rule::kAnything},
        {{33, 123, 104, 104}, Rule::kAnything}, {{194, 147, 81, 81}, Rule::kAnything}}},
      {"text", {}},
      {"render-targets", {}},
      // Half alpha drawn opaque here; the key's RGB565 form transparent.
      {"odd-pixels", {{{100, 100, 48, 16}, Rule::kAnything}}},
  };
  for (const TableCase& c : cases) {
    const Pair p = Load(c.name);
    if (p.desktop.empty() || p.handheld.empty()) continue;
    const Differences d = Compare(p.desktop, p.handheld, c.allowed);
    EXPECT_EQ(d.count, 0) << c.name << ", first at " << d.first;
  }
}

// Where the two differ, each shows what its own rules draw.
TEST_F(Fidelity, EachSideDrawsItsOwnRuleWhereTheyDiffer) {
  const Pair primitives = Load("primitives");
  if (!primitives.desktop.empty() && !primitives.handheld.empty()) {
    // A rectangle in the key colour under alpha blending: drawn here (the
    // blend writer's full level keeps 255/256 of it), clear on the desktop.
    EXPECT_TRUE(Near(At(primitives.handheld, 230, 70), kGameKey565));
    EXPECT_EQ(At(primitives.desktop, 230, 70), kGrey565);
  }
  const Pair blends = Load("blends");
  if (!blends.desktop.empty() && !blends.handheld.empty()) {
    // A polygon under additive blending: stored as it is here.
    EXPECT_EQ(At(blends.handheld, 50, 190), 0xF800);
    EXPECT_NE(At(blends.desktop, 50, 190), 0xF800);
  }
  const Pair stretches = Load("stretches");
  if (!stretches.desktop.empty() && !stretches.handheld.empty()) {
    // A mirrored stretched frame: culled here, drawn on the desktop (the
    // rows above the stage).
    int32_t here = 0, there = 0;
    for (int32_t y = 10; y < 48; ++y) {
      for (int32_t x = 252; x < 300; ++x) {
        here += At(stretches.handheld, x, y) != kGrey565;
        there += At(stretches.desktop, x, y) != kGrey565;
      }
    }
    EXPECT_EQ(here, 0);
    EXPECT_GT(there, 200);
  }
  const Pair fractional = Load("fractional-positions");
  if (!fractional.desktop.empty() && !fractional.handheld.empty()) {
    // The frame's leftmost drawn column lies one pixel further left here.
    auto leftmost = [](const std::vector<uint16_t>& p) {
      for (int32_t x = 140; x < 210; ++x)
        for (int32_t y = 96; y < 144; ++y)
          if (At(p, x, y) != kGrey565) return x;
      return -1;
    };
    EXPECT_GT(leftmost(fractional.desktop), 150);
    EXPECT_EQ(leftmost(fractional.handheld), leftmost(fractional.desktop) - 1);
  }
}

// The stage stretched with smoothing asked for, and the selection's stage
// preview (under the overlay both draw alike): nearest pixels here,
// smoothed on the desktop.
TEST_F(Fidelity, StretchesAreNearestHereWhateverTheSmoothing) {
  const Area preview{81, 48, 200, 150};
  for (const char* name : {"stretches", "selection"}) {
    const Pair p = Load(name);
    if (p.desktop.empty() || p.handheld.empty()) continue;
    EXPECT_EQ(NotNearestPixels(p.handheld, "stages/bg1.png", preview, &p.desktop), 0) << name;
    EXPECT_GT(NotNearestPixels(p.desktop, "stages/bg1.png", preview), 1000) << name;
  }
}

TEST_F(Fidelity, HalfAlphaIsOpaqueAndTheKeysRgb565FormTransparentHere) {
  const Pair odd = Load("odd-pixels");
  if (odd.desktop.empty() || odd.handheld.empty()) return;
  EXPECT_EQ(At(odd.handheld, 105, 105), 0xC945);  // (200, 40, 40)
  EXPECT_EQ(At(odd.handheld, 120, 105), kGrey565);
  EXPECT_EQ(At(odd.desktop, 120, 105), kGameKey565);
  EXPECT_EQ(At(odd.handheld, 140, 105), kGrey565);
  EXPECT_EQ(At(odd.desktop, 140, 105), kGrey565);
  // The whole frame: only the half-transparent block, drawn opaque.
  Picture expected = FilledPicture(kGrey565);
  FillRectangle(expected, 100, 100, 16, 16, 0xC945);
  const Differences d = Compare(expected, odd.handheld, {});
  EXPECT_EQ(d.count, 0) << "first at " << d.first;
}

// The primitives case from the rules alone; the key-coloured rectangle
// under blending is the handheld's mix (the desktop leaves it clear), and
// the two lines off the axes are left to the caller.
Picture PrimitivesWithoutDiagonals(bool handheld) {
  Picture p = FilledPicture(kGrey565);
  for (int32_t i = 0; i < 10; ++i) {
    FillRectangle(p, 10 + 3 * i, 10, 1, 1, Rgb565Of(0x00FF00 + 20 * static_cast<uint32_t>(i)));
  }
  DrawBresenhamLine(p, 10, 30, 300, 30, Rgb565Of(0xFFFFFF));
  DrawBresenhamLine(p, 20, 40, 20, 200, Rgb565Of(0x0000FF));
  FillRectangle(p, 160, 60, 50, 40, Rgb565Of(0xFF8000));
  if (handheld) FillRectangle(p, 220, 60, 30, 30, MixRgb565(kGameKey565, kGrey565, 255));
  FillRectangle(p, 260, 140, -20, -30, Rgb565Of(0x808000));
  return p;
}

struct Segment {
  int32_t x1, y1, x2, y2;
  uint32_t colour;
};
const Segment kDiagonals[] = {{30, 40, 130, 77, 0x00FFFF}, {200, 200, 40, 60, 0xFF00FF}};

TEST_F(Fidelity, HandheldLinesAreBresenhamPixelForPixel) {
  const Picture drawn = ReadDump(kHandheld, "primitives");
  ASSERT_FALSE(drawn.empty());
  Picture expected = PrimitivesWithoutDiagonals(true);
  for (const Segment& s : kDiagonals) {
    DrawBresenhamLine(expected, s.x1, s.y1, s.x2, s.y2, Rgb565Of(s.colour));
  }
  const Differences d = Compare(expected, drawn, {});
  EXPECT_EQ(d.count, 0) << "first at " << d.first;
}

// GL's line rule as the desktop submits lines (positions moved 0.375 into
// their pixel, the end pixel set by a dot): one pixel per step of the major
// axis, its centre within half a pixel of the segment across it.
TEST_F(Fidelity, DesktopLinesStayWithinHalfAPixelOfTheSegment) {
  const Picture drawn = ReadDump(kDesktop, "primitives");
  ASSERT_FALSE(drawn.empty());
  const Picture base = PrimitivesWithoutDiagonals(false);
  for (const Segment& s : kDiagonals) {
    const uint16_t colour = Rgb565Of(s.colour);
    // Both lines run mostly along x.
    const double slope = double(s.y2 - s.y1) / double(s.x2 - s.x1);
    auto across = [&](int32_t x) { return s.y1 + 0.375 + slope * (x + 0.5 - (s.x1 + 0.375)); };
    for (int32_t x = std::min(s.x1, s.x2); x <= std::max(s.x1, s.x2); ++x) {
      int32_t onLine = 0;
      for (int32_t y = 0; y < kDumpHeight; ++y) {
        if (At(drawn, x, y) != colour || At(base, x, y) == colour) continue;
        const bool end = x == s.x2 && y == s.y2;
        EXPECT_TRUE(end || std::abs(y + 0.5 - across(x)) <= 0.5 + 1e-6)
            << "(" << x << ", " << y << ") off the line from " << s.x1 << ", " << s.y1;
        ++onLine;
      }
      EXPECT_EQ(onLine, 1) << "column " << x << " of the line from " << s.x1 << ", " << s.y1;
    }
  }
  // Nothing else differs from the rules.
  int32_t stray = 0;
  for (int32_t y = 0; y < kDumpHeight; ++y) {
    for (int32_t x = 0; x < kDumpWidth; ++x) {
      const uint16_t c = At(drawn, x, y);
      const bool line = c == Rgb565Of(kDiagonals[0].colour) || c == Rgb565Of(kDiagonals[1].colour);
      stray += c != At(base, x, y) && !line;
    }
  }
  EXPECT_EQ(stray, 0);
}

// The shadow turned 45 degrees at zoom 2 is the software copy's rule.
TEST_F(Fidelity, HandheldRotatedSpritesAreTheSoftwareCopyPixelForPixel) {
  const Picture drawn = ReadDump(kHandheld, "polygons");
  ASSERT_FALSE(drawn.empty());
  const std::string path = std::string(QUORRAL_MEDIA_DIR) + "/misc/shadow.png";
  const KeyedImage shadow = ReadKeyedImage(path.c_str(), kGameKey);
  ASSERT_GT(shadow.width, 0) << path;
  Picture expected = FilledPicture(kGrey565);
  DrawRotoZoomedSprite(expected, shadow, 220, 180, 45, 2);
  // The sprite's square and its surroundings hold nothing else.
  const Area around{180, 130, 140, 110};
  int32_t wrong = 0, drawnPixels = 0;
  for (int32_t y = around.y; y < around.y + around.h; ++y) {
    for (int32_t x = around.x; x < around.x + around.w; ++x) {
      wrong += At(drawn, x, y) != At(expected, x, y);
      drawnPixels += At(expected, x, y) != kGrey565;
    }
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(drawnPixels, 300);
}

// The rotated frame's corners as the handheld places them: about the
// frame's centre, single precision, each rounded up.
std::vector<TexturedVertex> RotatedFrameCorners(float x, float y, float degrees, float zoom,
                                                double tx, double ty) {
  const float hw = 48 * (zoom * 0.5f), hh = hw;
  const float cx = 24 + x, cy = 24 + y;
  const float theta = degrees * 0.017453292f;
  const float s = std::sin(theta), c = std::cos(theta);
  auto corner = [&](float dx, float dy, double u, double v) {
    return TexturedVertex{std::ceil(cx + dx * c + dy * s), std::ceil(cy - dx * s + dy * c), u, v};
  };
  return {corner(-hw, -hh, tx, ty), corner(-hw, hh, tx, ty + 48), corner(hw, hh, tx + 48, ty + 48),
          corner(hw, -hh, tx + 48, ty)};
}

KeyedImage MediaImage(const char* file) {
  const std::string path = std::string(QUORRAL_MEDIA_DIR) + "/" + file;
  KeyedImage image = ReadKeyedImage(path.c_str(), kGameKey);
  EXPECT_GT(image.width, 0) << path;
  return image;
}

// The table's polygons: the gradient, the frame-8 texture quad doubled, the
// rotated frame, and the red square drawn under a blend.
const std::vector<TexturedVertex> kGradient = {
    {20, 20, 0, 0}, {20, 120, 0, 0}, {140, 120, 0, 0}, {140, 20, 0, 0}};
const std::vector<TexturedVertex> kTexturedQuad = {
    {170, 20, 96, 48}, {170, 116, 96, 96}, {266, 116, 144, 96}, {266, 20, 144, 48}};
const std::vector<TexturedVertex> kBlendedSquare = {
    {10, 150, 0, 0}, {10, 230, 0, 0}, {90, 230, 0, 0}, {90, 150, 0, 0}};

void ExpectNoFaults(const PolygonFaults& f, const char* what) {
  EXPECT_EQ(f.missing, 0) << what;
  EXPECT_EQ(f.outside, 0) << what;
  EXPECT_EQ(f.wrong, 0) << what;
  EXPECT_GT(f.covered, 1000) << what;
}

// The handheld's front end covers the pixels whose centres lie in the
// polygon (ties on an edge either way), as GL does, and stores them
// unblended; its texels are the affine map's at that centre, within a
// texel (its steps are fixed point in units of the whole texture, the
// turned frame's corners rounded up to whole pixels).
TEST_F(Fidelity, HandheldPolygonsAreSampledAtPixelCentres) {
  const Picture polygons = ReadDump(kHandheld, "polygons");
  const Picture blends = ReadDump(kHandheld, "blends");
  ASSERT_FALSE(polygons.empty() || blends.empty());
  const KeyedImage strip = MediaImage("chars/1.png");
  const Picture grey = FilledPicture(kGrey565);
  const Sampling centres{0.5, 0};
  ExpectNoFaults(CheckPolygonCoverage(polygons, kGradient, centres, grey), "gradient");
  ExpectNoFaults(CheckSolidPolygon(blends, kBlendedSquare, centres, 0xF800, grey), "square");
  ExpectNoFaults(CheckTexturedPolygon(polygons, kTexturedQuad, strip, centres, 1, grey), "quad");
  ExpectNoFaults(CheckTexturedPolygon(polygons, RotatedFrameCorners(60, 150, 30, 1.5f, 96, 48),
                                      strip, centres, 1, grey),
                 "rotated frame");
}

// GL's rule on the desktop: the pixels whose centres lie in the polygon.
// Its texels are filtered, so only their coverage is held to a rule here.
TEST_F(Fidelity, DesktopPolygonsCoverThePixelsWhoseCentresAreInside) {
  const Picture polygons = ReadDump(kDesktop, "polygons");
  const Picture blends = ReadDump(kDesktop, "blends");
  ASSERT_FALSE(polygons.empty() || blends.empty());
  const KeyedImage strip = MediaImage("chars/1.png");
  const Picture grey = FilledPicture(kGrey565);
  const Sampling centres{0.5, 0};
  ExpectNoFaults(CheckPolygonCoverage(polygons, kGradient, centres, grey), "gradient");
  ExpectNoFaults(CheckPolygonCoverage(blends, kBlendedSquare, centres, grey), "square");
  EXPECT_EQ(CheckTexturedPolygon(polygons, kTexturedQuad, strip, centres, 1, grey).outside, 0);
}

// The stretches case on the handheld, pixel for pixel: the stage, the
// flipped shadow and the stretched frame (through the front end, its own
// texels bound) by the nearest-stretch rule, smoothing asked for or not;
// the mirrored frame culled.
TEST_F(Fidelity, HandheldStretchesAreTheNearestRule) {
  const Picture drawn = ReadDump(kHandheld, "stretches");
  ASSERT_FALSE(drawn.empty());
  Picture expected = FilledPicture(kGrey565);
  DrawStretched(expected, MediaImage("stages/bg1.png"), 81, 48, 281, 198);
  DrawStretched(expected, MediaImage("misc/shadow.png"), 10, 200, -46, 228);
  // Frame 8 (the third of the second row) doubled: its right and bottom
  // edges lie a tenth past the whole pixel, which no pixel's centre reaches.
  DrawStretched(expected, PartOf(MediaImage("chars/1.png"), 96, 48, 48, 48), 10, 10, 106, 106);
  const Differences d = Compare(expected, drawn, {});
  EXPECT_EQ(d.count, 0) << "first at " << d.first;
}

// The blends case on the handheld by the writers' arithmetic: 0.5 is level
// 127 (added), -0.5 level -127 (mixed), the frame mixed but for its key
// pixels, the polygon stored unblended.
TEST_F(Fidelity, HandheldBlendsAreTheWritersArithmetic) {
  const Picture drawn = ReadDump(kHandheld, "blends");
  ASSERT_FALSE(drawn.empty());
  Picture expected = FilledPicture(kGrey565);
  FillRectangle(expected, 20, 20, 120, 80, Rgb565Of(0x2050A0));
  const uint16_t green = Rgb565Of(0x80C040);
  auto blend = [&](int32_t x, int32_t y, uint16_t c, bool add) {
    uint16_t& d = expected[static_cast<size_t>(y) * kDumpWidth + x];
    d = add ? AddRgb565(c, d, 127) : MixRgb565(c, d, 127);
  };
  for (int32_t y = 40; y < 120; ++y)
    for (int32_t x = 60; x < 180; ++x) blend(x, y, green, true);
  for (int32_t y = 120; y < 200; ++y)
    for (int32_t x = 100; x < 220; ++x) blend(x, y, green, false);
  const KeyedImage strip = MediaImage("chars/1.png");
  ASSERT_TRUE(strip.hasKey);
  for (int32_t y = 0; y < 48; ++y) {
    for (int32_t x = 0; x < 48; ++x) {
      const uint16_t c = strip.At(96 + x, 48 + y);
      if (c != strip.key) blend(200 + x, 40 + y, c, false);
    }
  }
  FillRectangle(expected, 10, 150, 80, 80, 0xF800);
  const Differences d = Compare(expected, drawn, {});
  EXPECT_EQ(d.count, 0) << "first at " << d.first;
}

// A fight frame composed from the media files as the fight scene draws it:
// the stage, then each fighter's shadow, frame and block effect, with
// positions made whole by `whole`.
std::vector<uint16_t> ComposeFight(const FightDrawing& drawing, double (*whole)(double)) {
  std::vector<uint16_t> shot(size_t{kDumpWidth} * kDumpHeight);
  auto draw = [&](const std::string& file, int32_t sx, int32_t sy, int32_t w, int32_t h,
                  double x, double y) {
    static std::map<std::string, RgbaImage> pictures;
    RgbaImage& picture = pictures[file];
    if (!picture.pixels) {
      const std::string path = std::string(QUORRAL_MEDIA_DIR) + "/" + file;
      EXPECT_TRUE(ReadImageFile(picture, path.c_str(), kGameKey)) << path;
      if (!picture.pixels) return;
    }
    const int32_t left = static_cast<int32_t>(whole(x)), top = static_cast<int32_t>(whole(y));
    for (int32_t j = 0; j < h; ++j) {
      for (int32_t i = 0; i < w; ++i) {
        const int32_t dx = left + i, dy = top + j;
        if (dx < 0 || dy < 0 || dx >= kDumpWidth || dy >= kDumpHeight) continue;
        const uint8_t* p = picture.PixelAt(sx + i, sy + j);
        if (p[3] != 0) shot[static_cast<size_t>(dy) * kDumpWidth + dx] = ToRgb565(p[0], p[1], p[2]);
      }
    }
  };
  draw("stages/bg" + std::to_string(static_cast<int32_t>(drawing.stage) - 199) + ".png", 0, 0,
       kDumpWidth, kDumpHeight, 0, 0);
  auto fighter = [&](const FighterDrawing& f) {
    const int32_t k = static_cast<int32_t>(f.frame);
    const int32_t sx = 48 * (k % 6), sy = 48 * (k / 6);
    draw("misc/shadow.png", 0, 0, 28, 14, f.x + 10, f.shadowY + 35);
    draw("chars/" + std::to_string(static_cast<int32_t>(f.character) - 3) + ".png", sx, sy, 48,
         48, f.x, f.y);
    if (f.blocking == 1) draw("misc/defend.png", sx, sy, 48, 48, f.x, f.y);
  };
  const int32_t top = drawing.fighter1OnTop != 0 ? 0 : 1;
  fighter(drawing.fighters[1 - top]);
  fighter(drawing.fighters[top]);
  return shot;
}

double Truncated(double v) { return std::trunc(v); }
double RoundedUp(double v) { return std::ceil(v); }

// Each program draws the fight at its own rounding of the positions (the
// handheld truncates fighter 2's 149.3 to 149, the desktop makes it 150),
// and nothing else differs.
TEST_F(Fidelity, FightFramesAreTheSceneAtEachProgramsRoundingOfThePositions) {
  for (int32_t k = 1; k <= 3; ++k) {
    const std::string name = "fight-" + std::to_string(k);
    const Pair p = Load(name);
    FightDrawing desktop{}, handheld{};
    ASSERT_TRUE(ReadFighters(kDesktop, name, desktop)) << name;
    ASSERT_TRUE(ReadFighters(kHandheld, name, handheld)) << name;
    // Both programs run the same game.
    EXPECT_EQ(std::memcmp(&desktop, &handheld, sizeof desktop), 0) << name;
    if (p.desktop.empty() || p.handheld.empty()) continue;
    const Differences here = Compare(ComposeFight(handheld, Truncated), p.handheld, {});
    EXPECT_EQ(here.count, 0) << name << " here, first at " << here.first;
    const Differences there = Compare(ComposeFight(desktop, RoundedUp), p.desktop, {});
    EXPECT_EQ(there.count, 0) << name << " on the desktop, first at " << there.first;
  }
  FightDrawing first{};
  ASSERT_TRUE(ReadFighters(kHandheld, "fight-1", first));
  EXPECT_NE(first.fighters[1].x, std::trunc(first.fighters[1].x)) << "no fractional position";
}

TEST_F(Fidelity, TheSelectionMatchesButForThePreview) {
  const Pair selection = Load("selection");
  if (!selection.desktop.empty() && !selection.handheld.empty()) {
    const Differences d =
        Compare(selection.desktop, selection.handheld, {{{81, 48, 200, 150}, Rule::kAnything}});
    EXPECT_EQ(d.count, 0) << "selection, first at " << d.first;
  }
}

}  // namespace
