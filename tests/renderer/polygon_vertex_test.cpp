/*
 * Checks the shared polygon path. BeginPolygon binds the given sprite and empties the shared
 * PolygonVertexList while keeping its storage. Each AddPolygonVertex then appends a vertex whose
 * texture coordinates come from the bound sprite's image and texture sizes, and whose alpha comes
 * from currentAlpha, or is 0 for the key colour.
 */
#include <gtest/gtest.h>

#include "desktop/platform/virtual_clock.h"
#include "desktop/renderer/polygon_vertex.h"
#include "tests/renderer/recording_renderer.h"

namespace {

class PolygonVertexTest : public ::testing::Test {
 protected:
  VirtualClock clock;
  RecordingRenderer renderer{clock};
};

TEST_F(PolygonVertexTest, VerticesTakeTheirTextureCoordinatesFromTheBoundSprite) {
  SpriteRecord& s = renderer.sprites[7];
  s.imageWidth = 100;
  s.imageHeight = 50;
  s.textureWidth = 128;
  s.textureHeight = 64;
  renderer.currentAlpha = 0.5f;
  renderer.BeginPolygon(7);
  EXPECT_EQ(renderer.binds.back(), 7);
  EXPECT_GE(PolygonVertexList.capacity, 512);
  renderer.AddPolygonVertex(3, 4, 0, 0, 0x00FF8040);  // the image's top-left corner
  renderer.AddPolygonVertex(5, 6, 100, 50, 0x8000FF);
  ASSERT_EQ(PolygonVertexList.count, 2);
  const PolygonVertex& a = PolygonVertexList[0];
  EXPECT_FLOAT_EQ(a.x, 3);
  EXPECT_FLOAT_EQ(a.y, 4);
  EXPECT_FLOAT_EQ(a.s, 0);
  // t runs upward: v = 0 gives imageHeight / textureHeight = 50 / 64 = 0.78125, and v = 50 gives
  // 0. s is u / textureWidth.
  EXPECT_FLOAT_EQ(a.t, 0.78125f);
  // The packed colour's lowest byte is red and its third byte is blue.
  EXPECT_FLOAT_EQ(a.r, 0x40 / 255.0f);
  EXPECT_FLOAT_EQ(a.g, 0x80 / 255.0f);
  EXPECT_FLOAT_EQ(a.b, 1.0f);
  EXPECT_FLOAT_EQ(a.a, 0.5f);
  const PolygonVertex& b = PolygonVertexList[1];
  EXPECT_FLOAT_EQ(b.s, 100 / 128.0f);
  EXPECT_FLOAT_EQ(b.t, 0);
  // 0x8000FF is the default spriteKeyColor.
  EXPECT_FLOAT_EQ(b.a, 0);  // the key colour

  renderer.BeginPolygon(-1);  // emptied, storage kept
  EXPECT_EQ(PolygonVertexList.count, 0);
  EXPECT_GE(PolygonVertexList.capacity, 512);
  renderer.boundSprite = -1;
  renderer.AddPolygonVertex(0, 0, 30, 20, 0);
  // With no bound sprite, both texture coordinates are 0.
  EXPECT_FLOAT_EQ(PolygonVertexList[0].s, 0);
  EXPECT_FLOAT_EQ(PolygonVertexList[0].t, 0);
}

TEST_F(PolygonVertexTest, TheListGrowsPastItsFirstCapacity) {
  renderer.BeginPolygon(-1);
  // 600 vertices go past the 512 reserved by BeginPolygon.
  for (int32_t i = 0; i < 600; ++i) renderer.AddPolygonVertex(i, 0, 0, 0, 0);
  EXPECT_EQ(PolygonVertexList.count, 600);
  EXPECT_FLOAT_EQ(PolygonVertexList[599].x, 599);
}

TEST_F(PolygonVertexTest, PrimitiveAlphaIsTheOpacityAsAByteOrZeroForTheKey) {
  // Probe only makes PrimitiveAlpha public, since tests cannot call it on RecordingRenderer
  // directly.
  struct Probe : RecordingRenderer {
    using RecordingRenderer::RecordingRenderer;
    using ZezaROZaderozi::PrimitiveAlpha;
  } probe{clock};
  probe.currentAlpha = 0.5f;
  // 0.5 * 255 = 127.5, which comes out as 127.
  EXPECT_EQ(probe.PrimitiveAlpha(0xFFFFFF), 127);
  EXPECT_EQ(probe.PrimitiveAlpha(0x8000FF), 0);
  probe.currentAlpha = 1.0f;
  EXPECT_EQ(probe.PrimitiveAlpha(0), 255);
  probe.spriteKeyColor = 0;
  // Moving the key to 0 makes colour 0 the transparent one.
  EXPECT_EQ(probe.PrimitiveAlpha(0), 0);
}

}  // namespace
