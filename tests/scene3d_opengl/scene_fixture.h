#pragma once
// The engine started on the offscreen context with helpers for 3D scenes:
// a flat view (10 pixels a world unit), objects built from quads, models
// of moving quads, and the screen read back.

#include <GL/gl.h>

#include <functional>
#include <string>
#include <vector>

#include "scene3d/opengl/gl_zuvazede3z.h"
#include "tests/desktop/surface_fixture.h"
#include "tests/scene3d/support/model_bytes.h"

class SceneFixture : public SurfaceFixture {
 protected:
  GlZuvazede3Z& Scene() const;
  // BEGIN3DMODE, then an orthographic view of the box x 0..32, y 0..24,
  // z -50..50 filling the 320 x 240 screen: world (x, y) lands on pixel
  // column 10 x, row 240 - 10 y; the camera stays the identity.
  void FlatView();
  // The pixel row of world y in the flat view.
  static int32_t Row(float y) { return 240 - static_cast<int32_t>(y * 10.0f); }
  static int32_t Column(float x) { return static_cast<int32_t>(x * 10.0f); }
  // Object n: one quad from (x0, y0) to (x1, y1) at depth z in one colour,
  // wound counter-clockwise seen from +z (clockwise when asked).
  void BuildQuad(int32_t n, float x0, float y0, float x1, float y1, float z, uint32_t colour,
                 bool clockwise = false);
  // A model file of a quad 1 x 1 (two list triangles) at (x, y) to (x + 1,
  // y + 1) in frame f moved f units along x; u, v from 0 to 1.
  std::string MovingQuadModel(const std::string& name, int32_t frames, uint8_t x = 1, uint8_t y = 1);
  // A model file of a sheet of 6 x 4 quads over x 4..28, y 4..20 (two list
  // triangles each), its vertices of varied normals, texture coordinates
  // and (when coloured) colours; frame f moved f units along x and y.
  std::string SheetModel(const std::string& name, int32_t frames, bool coloured);
  // A sprite of w x h pixels of colour(x, y), 0x00BBGGRR.
  void LoadPicture(int32_t n, int32_t w, int32_t h, const std::function<uint32_t(int32_t, int32_t)>& colour);
  // The whole screen, RGBA rows from the top.
  RgbaPicture Screen() const;
  // Clears colour (to black) and depth.
  void ClearScene() const;
  // The error log's entries, CR LF removed.
  std::vector<std::string> LogLines() const;
};
