/*
 * Checks the sixteen generated fighter strips, each of 84 frames of 48 x 48, read through
 * MediaImage and cut up with FrameOf. BoxOf gives the bounding box of a frame's solid pixels, and
 * most tests compare its edges with fixed columns and rows. The tests check that every frame holds
 * a figure standing on row 43, that left-facing frames mirror their right-facing partners pixel
 * for pixel, and that attack frames reach set columns. Collisions run on the engine's renderer
 * through MediaFramesCollide, so that test needs an offscreen GL context. The last test compares
 * the mean colours of one stance frame across the fighters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/mediagen/media_reading.h"

namespace {

constexpr int kFrames = 84;

std::string CharName(int n) { return "chars/" + std::to_string(n) + ".png"; }

// Right-facing mirror of left-facing frame f (0..41).
int MirrorFrame(int f) {
  const int row = f / 6, column = f % 6;
  // Frames 0..41 fill rows 0..6 of six columns. Row 6 maps to the same column of row 7 (36 becomes
  // 42). Rows 0..5 map to rows 8..13 with the column reversed, so frame 4 (row 0, column 4)
  // becomes 8·6 + 1 = 49, the half punch of kAttacks.
  return row == 6 ? f + 6 : (row + 8) * 6 + (5 - column);
}

struct Box {
  // Starts inverted so the first solid pixel sets every edge; right stays -1 only when no pixel is
  // solid, which Empty reports.
  int left = 48, right = -1, top = 48, bottom = -1;
  bool Empty() const { return right < 0; }
};

// Scans all 48 x 48 pixels and widens the box by each one Solid counts (alpha not 0).
Box BoxOf(const MediaPicture& frame) {
  Box b;
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 48; ++x) {
      if (!frame.Solid(x, y)) continue;
      b.left = std::min(b.left, x);
      b.right = std::max(b.right, x);
      b.top = std::min(b.top, y);
      b.bottom = std::max(b.bottom, y);
    }
  }
  return b;
}

// Right-facing frames of the attacks and the column each reaches.
struct Attack {
  int frame;
  int minReach, maxReach;
  int firstRow, lastRow;  // rows the tip must lie in: chest or hip height
};
// Each frame is the MirrorFrame partner of a left-facing attack: 49 of 4, 48 of 5, 55 of 10, 54 of
// 11.
const Attack kAttacks[] = {
    {49, 40, 40, 12, 24},  // half punch
    {48, 46, 47, 12, 24},  // full punch
    {55, 40, 40, 20, 30},  // half kick
    {54, 47, 47, 20, 30},  // full kick
};

// Half and full punch, half and full kick, both facings.
bool IsAttackFrame(int f) {
  // Left-facing frames 4, 5, 10, 11 followed by their mirrors in the same order.
  for (int attack : {4, 5, 10, 11, 49, 48, 55, 54}) {
    if (f == attack) return true;
  }
  return false;
}

// Left-facing frames 12..16 and their mirrors, 65..61.
bool IsKnockBack(int f) { return (f >= 12 && f <= 16) || (f >= 61 && f <= 65); }

TEST(CharacterStrips, EveryFrameHasAFigureAndMirrorsItsPartner) {
  for (int n = 1; n <= 16; ++n) {
    const MediaPicture& strip = MediaImage(CharName(n));
    // First every one of the 84 frames must hold a solid pixel; then each left-facing frame is
    // compared with its partner read right to left.
    for (int f = 0; f < kFrames; ++f) EXPECT_FALSE(BoxOf(FrameOf(strip, f)).Empty()) << n << " frame " << f;
    for (int f = 0; f < 42; ++f) {
      const MediaPicture left = FrameOf(strip, f);
      const MediaPicture right = FrameOf(strip, MirrorFrame(f));
      int differ = 0;
      for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 48; ++x) {
          const uint8_t* a = left.Pixel(x, y);
          const uint8_t* b = right.Pixel(47 - x, y);
          // A pixel counts once if any of its RGBA bytes differ, so transparent pixels must mirror
          // as well.
          differ += a[0] != b[0] || a[1] != b[1] || a[2] != b[2] || a[3] != b[3];
        }
      }
      EXPECT_EQ(differ, 0) << n << " frames " << f << " and " << MirrorFrame(f);
    }
  }
}

TEST(CharacterStrips, FiguresStandOnTheSoleRowInsideTheirColumns) {
  for (int n = 1; n <= 16; ++n) {
    const MediaPicture& strip = MediaImage(CharName(n));
    for (int f = 0; f < kFrames; ++f) {
      const Box b = BoxOf(FrameOf(strip, f));
      // Checked before the attack skip, so attack frames too have their lowest solid row at 43.
      EXPECT_EQ(b.bottom, 43) << n << " frame " << f;
      if (IsAttackFrame(f)) continue;
      // Facing right a knock-back leans left to column 10; facing left, its
      // mirror leans right to column 37.
      const bool right = f >= 42;
      // Frames 42 and above face right. Only knock-back frames widen the span, and only on the
      // side they lean to: frame 61 allows columns 10..32, frame 16 allows 15..37.
      const int lo = IsKnockBack(f) && right ? 10 : 15;
      const int hi = IsKnockBack(f) && !right ? 37 : 32;
      EXPECT_GE(b.left, lo) << n << " frame " << f;
      EXPECT_LE(b.right, hi) << n << " frame " << f;
    }
    // The stance is centred on column 23.5.
    for (int f : {36, 38, 42, 44}) {
      const Box b = BoxOf(FrameOf(strip, f));
      // Midpoint of the box: left 16 and right 31 give 23.5, and two columns either way still
      // pass.
      EXPECT_NEAR((b.left + b.right) / 2.0, 23.5, 2.0) << n << " frame " << f;
    }
  }
}

TEST(CharacterStrips, AttacksReachTheirColumnsAtBodyHeight) {
  for (int n = 1; n <= 16; ++n) {
    const MediaPicture& strip = MediaImage(CharName(n));
    for (const Attack& a : kAttacks) {
      const MediaPicture frame = FrameOf(strip, a.frame);
      const Box b = BoxOf(frame);
      EXPECT_GE(b.right, a.minReach) << n << " frame " << a.frame;
      EXPECT_LE(b.right, a.maxReach) << n << " frame " << a.frame;
      for (int y = 0; y < 48; ++y) {
        // Every solid pixel in the frame's rightmost solid column must lie within the attack's
        // rows.
        if (!frame.Solid(b.right, y)) continue;
        EXPECT_GE(y, a.firstRow) << n << " frame " << a.frame;
        EXPECT_LE(y, a.lastRow) << n << " frame " << a.frame;
      }
    }
  }
}

// Fighter 2 stops about 20 pixels from fighter 1 and within 10 rows of its
// depth: a full punch or kick from there lands on any standing fighter, and
// standing fighters never touch.
TEST(CharacterStrips, AttacksLandAtTheStoppingDistanceAndStancesNeverTouch) {
  // GameRendererReady tries to open the context only once per program, so every later collision
  // test sees the same answer.
  ASSERT_TRUE(GameRendererReady()) << "no offscreen OpenGL context (Mesa's EGL)";
  const int victimFrames[] = {36, 37, 38, 17, 9, 6};
  for (int attacker = 1; attacker <= 16; ++attacker) {
    for (int victim = 1; victim <= 16; ++victim) {
      for (int vf : victimFrames) {
        for (int dx : {19, 20, 21}) {
          for (int dy : {-10, 0, 10}) {
            // The attacker's right-facing full punch (48) and full kick (54) sit at the origin,
            // and each victim frame is tried 19..21 columns to the right and up to 10 rows above
            // or below.
            EXPECT_TRUE(MediaFramesCollide(CharName(attacker), 48, 0, 0, CharName(victim), vf, dx, dy))
                << attacker << " punches " << victim << " frame " << vf << " at " << dx << "," << dy;
            EXPECT_TRUE(MediaFramesCollide(CharName(attacker), 54, 0, 0, CharName(victim), vf, dx, dy))
                << attacker << " kicks " << victim << " frame " << vf << " at " << dx << "," << dy;
          }
        }
      }
    }
  }
  for (int n = 1; n <= 16; ++n) {
    for (int f = 42; f < kFrames; ++f) {
      if (IsAttackFrame(f)) continue;
      for (int g = 0; g < 42; ++g) {
        if (IsAttackFrame(g) || IsKnockBack(g) || IsKnockBack(f)) continue;
        // Right-facing stances against left-facing ones 18 columns to the right on the same row;
        // attacks and knock-backs on either side are left out.
        EXPECT_FALSE(MediaFramesCollide(CharName(n), f, 0, 0, CharName(n), g, 18, 0)) << n << " " << f << " " << g;
      }
    }
  }
}

// Sixteen fighters told apart at a glance: the colours of their stances differ.
TEST(CharacterStrips, FightersHaveDistinctPalettes) {
  std::vector<std::array<double, 3>> means;
  for (int n = 1; n <= 16; ++n) {
    const MediaPicture frame = FrameOf(MediaImage(CharName(n)), 36);
    std::array<double, 3> sum{};
    int count = 0;
    for (int y = 0; y < 48; ++y) {
      for (int x = 0; x < 48; ++x) {
        if (!frame.Solid(x, y)) continue;
        for (int c = 0; c < 3; ++c) sum[c] += frame.Pixel(x, y)[c];
        ++count;
      }
    }
    // The max keeps a frame with no solid pixel from dividing by zero; its mean stays at zero.
    for (double& s : sum) s /= std::max(count, 1);
    means.push_back(sum);
  }
  for (int i = 0; i < 16; ++i) {
    for (int j = i + 1; j < 16; ++j) {
      // Sum of the absolute channel differences between two mean colours; every pair must differ
      // by more than 12.
      const double d = std::abs(means[i][0] - means[j][0]) + std::abs(means[i][1] - means[j][1]) +
                       std::abs(means[i][2] - means[j][2]);
      EXPECT_GT(d, 12.0) << "fighters " << i + 1 << " and " << j + 1;
    }
  }
}

}  // namespace
