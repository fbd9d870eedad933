/*
 * Implements the scene helpers. Scene gives the engine's 3D scene as the OpenGL one. FlatView
 * replaces the projection left by BEGIN3DMODE with an orthographic box. The builders either
 * declare an object or write a packed model file for a test to load. Screen, ClearScene and
 * LogLines read back or reset the window's state.
 */
#include "tests/scene3d_opengl/scene_fixture.h"

#include "core/engine_settings.h"
#include "scene3d/object_commands.h"
#include "scene3d/scene3d_commands.h"
#include "desktop/sprite_commands.h"
#include "tests/image/support/test_files.h"

// The static_cast is unchecked, so this holds only while the engine's scene object really is a
// GlZuvazede3Z.
GlZuvazede3Z& SceneFixture::Scene() const { return static_cast<GlZuvazede3Z&>(*engineSettings.scene3d); }

void SceneFixture::FlatView() {
  BEGIN3DMODE(1, 100, 45);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, 32, 0, 24, -50, 50);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // Planes are taken again here so culling follows the orthographic box just loaded, not the
  // matrices BEGIN3DMODE set.
  Scene().ExtractFrustumPlanes();
}

void SceneFixture::BuildQuad(int32_t n, float x0, float y0, float x1, float y1, float z, uint32_t colour,
                             bool clockwise) {
  BEGINOBJECT(n);
  // A strip a, b, c, d gives (a, b, c) and (c, b, d).
  ADDOBJECTVERTEX(x0, y0, z, 0, 0, colour);
  // Swapping the middle two vertices reverses both strip triangles: (x0,y0),(x0,y1),(x1,y0) has
  // cross product z = -1 seen from +z, so it is clockwise.
  if (clockwise) {
    ADDOBJECTVERTEX(x0, y1, z, 0, 1, colour);
    ADDOBJECTVERTEX(x1, y0, z, 1, 0, colour);
  } else {
    ADDOBJECTVERTEX(x1, y0, z, 1, 0, colour);
    ADDOBJECTVERTEX(x0, y1, z, 0, 1, colour);
  }
  ADDOBJECTVERTEX(x1, y1, z, 1, 1, colour);
  ENDOBJECT();
}

std::string SceneFixture::MovingQuadModel(const std::string& name, int32_t frames, uint8_t x, uint8_t y) {
  PackedModelBytes model;
  model.colours = {-1, 0xFFFFFF};
  // Six corners make two list triangles of the unit square, both using the (1,0)-(0,1) diagonal.
  const uint8_t corners[6][2] = {{0, 0}, {1, 0}, {0, 1}, {0, 1}, {1, 0}, {1, 1}};
  model.pairs.push_back({0, 0});
  for (const auto& c : corners) model.pairs.push_back({static_cast<float>(c[0]), -static_cast<float>(c[1])});
  for (int32_t f = 0; f < frames; ++f) {
    PackedFrameBytes frame;
    // Every frame repeats the same records, so only this offset of -f in x differs between frames.
    frame.offset[0] = -static_cast<float>(f);
    frame.records.push_back({0, 0, 0, 0, 0});
    for (const auto& c : corners) {
      // The last field 1 picks colours[1], the white entry.
      frame.records.push_back({static_cast<uint8_t>(x + c[0]), static_cast<uint8_t>(y + c[1]), 0, 0, 1});
    }
    model.frames.push_back(frame);
  }
  const std::string path = Path(name);
  const std::string bytes = model.Bytes();
  WriteWholeFile(path, std::vector<uint8_t>(bytes.begin(), bytes.end()));
  return path;
}

std::string SceneFixture::SheetModel(const std::string& name, int32_t frames, bool coloured) {
  PackedModelBytes model;
  model.colours = {-1, 0xFFFFFF};
  if (coloured) model.colours = {-1, 0x2040F0, 0x30D060, 0xE08020, 0xFFFFFF};
  std::vector<std::array<uint8_t, 5>> records = {{0, 0, 0, 0, 0}};
  model.pairs.push_back({0, 0});
  int32_t k = 0;
  for (int32_t row = 0; row < 4; ++row) {
    for (int32_t column = 0; column < 6; ++column) {
      const uint8_t corners[6][2] = {{0, 0}, {1, 0}, {0, 1}, {0, 1}, {1, 0}, {1, 1}};
      for (const auto& c : corners) {
        const int32_t x = column + c[0];
        const int32_t y = row + c[1];
        // Colour indices cycle 1 to 4 with x + 2y; for example x 1, y 1 gives 1 + 3 % 4 = 4, the
        // last colour.
        const uint8_t colour = coloured ? static_cast<uint8_t>(1 + (x + 2 * y) % 4) : 1;
        records.push_back({static_cast<uint8_t>(4 * x), static_cast<uint8_t>(4 * y), static_cast<uint8_t>((x * y) % 3),
                           static_cast<uint8_t>((7 * x + 13 * y + k++) % 162), colour});
        model.pairs.push_back({static_cast<float>(x) / 6.0f, -static_cast<float>(y) / 4.0f});
      }
    }
  }
  for (int32_t f = 0; f < frames; ++f) {
    PackedFrameBytes frame;
    // Frame f is offset by -4 - f on both x and y.
    frame.offset[0] = -4.0f - static_cast<float>(f);
    frame.offset[1] = -4.0f - static_cast<float>(f);
    frame.records = records;
    model.frames.push_back(frame);
  }
  const std::string path = Path(name);
  const std::string bytes = model.Bytes();
  WriteWholeFile(path, std::vector<uint8_t>(bytes.begin(), bytes.end()));
  return path;
}

void SceneFixture::LoadPicture(int32_t n, int32_t w, int32_t h,
                               const std::function<uint32_t(int32_t, int32_t)>& colour) {
  // The BMP is named after slot n, so loading slot n again overwrites the same file.
  const std::string path = WriteBmp("sprite" + std::to_string(n) + ".bmp", w, h, colour);
  LOADSPRITE(path.c_str(), n);
}

RgbaPicture SceneFixture::Screen() const {
  RgbaPicture screen;
  screen.width = Window().ClientWidth();
  screen.height = Window().ClientHeight();
  screen.rgba = Window().ReadPixels();
  return screen;
}

void SceneFixture::ClearScene() const {
  Clear(0);
  glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

std::vector<std::string> SceneFixture::LogLines() const {
  std::vector<std::string> lines;
  const std::string log = ErrorLogText();
  // Only text ended by CR LF becomes a line. Trailing text without one is dropped, and an empty
  // log gives no lines.
  for (size_t start = 0, end; (end = log.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(log.substr(start, end - start));
  }
  return lines;
}
