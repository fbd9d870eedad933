// Triangles that share edges cover every pixel of their union exactly once:
// split quads, fans, strips and a mesh over the whole screen.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "tests/swr/coverage_probe.h"
#include "tests/swr/triangle_cases.h"

namespace {

using swr_test::CoverageProbe;
using swr_test::Region;
using swr_test::TriangleCases;

// The mesh test places its outer vertices 16 pixels beyond these bounds on every side.
constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 240;

// Draws triangles one by one, each with its own variant and path, and
// counts how often each pixel is written.
class CoverageCounter {
 public:
  // count_ and oracle_ hold one entry per target pixel, at index y * kWidth + x, and sum over
  // every Draw call.
  explicit CoverageCounter(uint32_t seed)
      : probe_(kWidth, kHeight),
        cases_(seed),
        count_(kWidth * kHeight, 0),
        oracle_(kWidth * kHeight, 0) {
    probe_.rig.canvas.BindTexture(texture_, 2, 2);
  }

  // Any vertex order: a clockwise triangle is turned around, as the
  // pipeline turns it before it reaches the rasterizer.
  void Draw(swr::Vertex a, swr::Vertex b, swr::Vertex c) {
    // This is twice the signed area in 28.4 units, computed in 64 bits because the products of
    // coordinates can pass 32 bits. Example: a(0,0), b(0,16), c(16,0) gives 0 - (-16 * 16) = 256,
    // which is not negative, so the order is kept. A zero area keeps its order too.
    const int64_t area = static_cast<int64_t>(c.y - a.y) * (a.x - b.x) -
                         static_cast<int64_t>(a.y - b.y) * (c.x - a.x);
    if (area < 0) std::swap(b, c);
    swr::RasterizerSubdivAffine& r = probe_.rig.rasterizer;
    // The variant and the path come from the same random stream as the vertices, so the triangles
    // of one union mix variants. The order of calls fixes which values each part gets.
    swr_test::ConfigureVariant(r, static_cast<int>(cases_.Next() % 16));
    r.subdivide = cases_.Next() % 2;
    const Region box = swr_test::BoxAround(a, b, c, kWidth, kHeight);
    const std::vector<uint8_t> written = probe_.Written(box, [&] { r.DrawTriangle(a, b, c); });
    ASSERT_FALSE(probe_.outsideWritten);
    const swr_test::FillRule rule(a, b, c);
    size_t i = 0;
    for (int32_t y = box.y0; y < box.y1; ++y)
      for (int32_t x = box.x0; x < box.x1; ++x, ++i) {
        // written holds 0 or 1 per pixel, so count_ becomes the number of triangles that wrote the
        // pixel.
        count_[static_cast<size_t>(y * kWidth + x)] += written[i];
        // oracle_ counts how many triangles the fill rule gives the pixel.
        oracle_[static_cast<size_t>(y * kWidth + x)] += rule.Covers(x, y);
      }
  }

  swr::Vertex Vertex(int32_t x, int32_t y) { return cases_.Vertex(x, y); }
  TriangleCases& cases() { return cases_; }

  // Every pixel written at most once, and exactly where the fill rule puts
  // the union.
  void ExpectTiled(const char* what) const {
    for (size_t i = 0; i < count_.size(); ++i) {
      // The expected count is 1 wherever any triangle covers the pixel and 0 elsewhere.
      if (count_[i] == (oracle_[i] != 0 ? 1 : 0)) continue;
      // FAIL returns from this method, so only the first mismatching pixel is reported.
      FAIL() << what << " pixel " << i % kWidth << "," << i / kWidth << " written " << count_[i]
             << " times, covered by " << oracle_[i];
    }
  }

  const std::vector<int>& counts() const { return count_; }

 private:
  CoverageProbe probe_;
  TriangleCases cases_;
  // The counter owns the texture bound in the constructor body, so it stays alive as long as the
  // counter does.
  std::vector<uint16_t> texture_ = {1, 2, 3, 4};
  std::vector<int> count_;
  std::vector<int> oracle_;
};

// Points around a centre, at increasing angles, with sub-pixel jitter.
std::vector<std::pair<int32_t, int32_t>> Ring(TriangleCases& cases, int32_t cx, int32_t cy, int n,
                                              double radius) {
  std::vector<std::pair<int32_t, int32_t>> points;
  for (int i = 0; i < n; ++i) {
    // Each point is jittered by at most 0.3 of a step, so the angles keep rising and the points
    // stay in ring order. The -7..7 added to each coordinate shifts it by under half a pixel.
    const double angle = 6.283185307179586 * (i + 0.3 * (cases.Next() % 100) / 100.0) / n;
    points.push_back({cx + static_cast<int32_t>(radius * std::cos(angle)) + cases.Between(-7, 7),
                      cy + static_cast<int32_t>(radius * std::sin(angle)) + cases.Between(-7, 7)});
  }
  return points;
}

TEST(Watertight, QuadsSplitAlongEitherDiagonalCoverTheSamePixelsOnce) {
  for (int trial = 0; trial < 24; ++trial) {
    // Both counters draw the same four vertices, which are made from first's stream. second's own
    // stream only picks the variants and paths for its triangles.
    CoverageCounter first(static_cast<uint32_t>(trial)), second(static_cast<uint32_t>(trial));
    TriangleCases& cases = first.cases();
    const int32_t cx = cases.Between(40 * 16, 280 * 16), cy = cases.Between(40 * 16, 200 * 16);
    auto ring = Ring(cases, cx, cy, 4, cases.Between(8 * 16, 60 * 16));
    // Masking with ~15 clears the sixteenths, which rounds each coordinate down to a whole pixel.
    if (trial % 3 == 0)  // on whole pixels
      for (auto& p : ring) p = {p.first & ~15, p.second & ~15};
    swr::Vertex q[4];
    for (int i = 0; i < 4; ++i)
      q[i] = first.Vertex(ring[static_cast<size_t>(i)].first, ring[static_cast<size_t>(i)].second);
    // first splits the quad along q0-q2 and second along q1-q3. The union is the same, so the
    // per-pixel counts must match exactly.
    first.Draw(q[0], q[1], q[2]);
    first.Draw(q[0], q[2], q[3]);
    second.Draw(q[1], q[2], q[3]);
    second.Draw(q[1], q[3], q[0]);
    first.ExpectTiled("first diagonal");
    second.ExpectTiled("second diagonal");
    ASSERT_EQ(first.counts(), second.counts()) << "trial " << trial;
  }
}

TEST(Watertight, FansAroundAnInnerPointOnAndOffASamplePoint) {
  for (int trial = 0; trial < 12; ++trial) {
    CoverageCounter fan(100 + static_cast<uint32_t>(trial));
    TriangleCases& cases = fan.cases();
    int32_t cx = cases.Between(60 * 16, 260 * 16), cy = cases.Between(60 * 16, 180 * 16);
    // On even trials the centre lies exactly on a pixel's sample point.
    if (trial % 2 == 0) {  // the centre on a sample point
      cx &= ~15;
      cy &= ~15;
    }
    // The fan has from 5 to 11 spokes.
    const auto ring = Ring(cases, cx, cy, 5 + trial % 7, cases.Between(10 * 16, 55 * 16));
    const swr::Vertex centre = fan.Vertex(cx, cy);
    for (size_t i = 0; i < ring.size(); ++i) {
      const auto& p = ring[i];
      // The modulo closes the fan: the last triangle ends on the first ring point.
      const auto& n = ring[(i + 1) % ring.size()];
      fan.Draw(centre, fan.Vertex(p.first, p.second), fan.Vertex(n.first, n.second));
    }
    fan.ExpectTiled("fan");
  }
}

TEST(Watertight, StripsShareEveryInnerEdge) {
  for (int trial = 0; trial < 8; ++trial) {
    CoverageCounter strip(200 + static_cast<uint32_t>(trial));
    TriangleCases& cases = strip.cases();
    std::vector<swr::Vertex> points;
    int32_t x = cases.Between(-30 * 16, 10 * 16);
    const int32_t y = cases.Between(30 * 16, 200 * 16);
    // Top points lie up to 20 pixels above y and bottom points 8 to 30 pixels below it, within 20
    // sixteenths of the top's x. x advances 3 to 40 pixels until it passes 340, so the strip
    // crosses the whole target.
    while (x < 340 * 16) {
      points.push_back(strip.Vertex(x, y + cases.Between(-20 * 16, 0)));
      const int32_t bottomX = x + cases.Between(-20, 20);
      points.push_back(strip.Vertex(bottomX, y + cases.Between(8 * 16, 30 * 16)));
      x += cases.Between(3 * 16, 40 * 16);
    }
    // Each consecutive triple shares two vertices with the one before it. Their windings
    // alternate, and Draw turns the clockwise ones around.
    for (size_t i = 2; i < points.size(); ++i) strip.Draw(points[i - 2], points[i - 1], points[i]);
    strip.ExpectTiled("strip");
  }
}

TEST(Watertight, AJitteredMeshCoversTheWholeScreenExactlyOnce) {
  CoverageCounter mesh(300);
  TriangleCases& cases = mesh.cases();
  constexpr int kColumns = 9, kRows = 7;
  swr::Vertex grid[kRows + 1][kColumns + 1];
  for (int j = 0; j <= kRows; ++j)
    for (int i = 0; i <= kColumns; ++i) {
      // The outer ring lies beyond the screen; inner points are jittered,
      // some onto whole pixels.
      int32_t x = -16 * 16 + i * (352 * 16) / kColumns;
      int32_t y = -16 * 16 + j * (272 * 16) / kRows;
      // Only inner points are jittered, by up to 100 sixteenths, so the outer ring stays beyond
      // the screen.
      if (i > 0 && i < kColumns) x += cases.Between(-100, 100);
      if (j > 0 && j < kRows) y += cases.Between(-100, 100);
      // Points whose i + j is a multiple of 3 are snapped, outer ones included.
      if ((i + j) % 3 == 0) {
        x &= ~15;
        y &= ~15;
      }
      grid[j][i] = mesh.Vertex(x, y);
    }
  for (int j = 0; j < kRows; ++j)
    for (int i = 0; i < kColumns; ++i) {
      const swr::Vertex &a = grid[j][i], &b = grid[j][i + 1], &c = grid[j + 1][i],
                        &d = grid[j + 1][i + 1];
      // The diagonal alternates in a checkerboard, so both split directions meet along shared
      // edges.
      if ((i + j) % 2 == 0) {
        mesh.Draw(a, c, b);
        mesh.Draw(b, c, d);
      } else {
        mesh.Draw(a, d, b);
        mesh.Draw(a, c, d);
      }
    }
  // The mesh covers the whole screen, so every pixel must be written exactly once, which is
  // stronger than ExpectTiled.
  for (int count : mesh.counts()) ASSERT_EQ(count, 1);
}

}  // namespace
