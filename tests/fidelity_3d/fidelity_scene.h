#pragma once
// The scene both programs draw for the fidelity comparison, through the 3D
// commands alone: a cube of flat-block texture facing the camera (a world
// with one texture), a vertex-coloured quad, a floor through the near
// plane, two quads cutting each other, a window over the floor (a world
// whose texture has a transparent hole), and a counter-clockwise and a
// clockwise quad under each cull mode 1, -1 and 0. No lights, no fog.
// Files go to the current folder.

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "core/basic_string.h"
#include "desktop/sprite_commands.h"
#include "scene3d/object_commands.h"
#include "scene3d/scene3d_commands.h"
#include "scene3d/transform_commands.h"
#include "tests/image/support/bmp_builder.h"

namespace fidelity {

inline constexpr int32_t kWidth = 320;
inline constexpr int32_t kHeight = 240;

struct Corner {
  double x, y, z, u, v;
  uint32_t colour;
};

// One strip of four corners into the object being built.
inline void AddStrip(const Corner (&corners)[4], bool first) {
  if (!first) NEWOBJECTSTRIP();
  for (const Corner& c : corners) ADDOBJECTVERTEX(c.x, c.y, c.z, c.u, c.v, c.colour);
}

// A quad in the plane z from (x0, y0) to (x1, y1), counter-clockwise seen
// from +z unless clockwise.
inline void BuildQuad(int32_t n, double x0, double y0, double x1, double y1, double z, uint32_t colour,
                      bool clockwise = false) {
  BEGINOBJECT(n);
  if (clockwise) {
    AddStrip({{x0, y0, z, 0, 0, colour}, {x0, y1, z, 0, 1, colour}, {x1, y0, z, 1, 0, colour},
              {x1, y1, z, 1, 1, colour}},
             true);
  } else {
    AddStrip({{x0, y0, z, 0, 0, colour}, {x1, y0, z, 1, 0, colour}, {x0, y1, z, 0, 1, colour},
              {x1, y1, z, 1, 1, colour}},
             true);
  }
  ENDOBJECT();
}

// The cube from c - 1 to c + 1, each face a strip wound outward, u and v 0
// to 1 across it, white.
inline void BuildCube(int32_t n, double cx, double cy, double cz) {
  BEGINOBJECT(n);
  const uint32_t w = 0xFFFFFF;
  const double x0 = cx - 1, x1 = cx + 1, y0 = cy - 1, y1 = cy + 1, z0 = cz - 1, z1 = cz + 1;
  AddStrip({{x0, y0, z1, 0, 0, w}, {x1, y0, z1, 1, 0, w}, {x0, y1, z1, 0, 1, w}, {x1, y1, z1, 1, 1, w}}, true);
  AddStrip({{x1, y0, z0, 0, 0, w}, {x0, y0, z0, 1, 0, w}, {x1, y1, z0, 0, 1, w}, {x0, y1, z0, 1, 1, w}}, false);
  AddStrip({{x0, y0, z0, 0, 0, w}, {x0, y0, z1, 1, 0, w}, {x0, y1, z0, 0, 1, w}, {x0, y1, z1, 1, 1, w}}, false);
  AddStrip({{x1, y0, z1, 0, 0, w}, {x1, y0, z0, 1, 0, w}, {x1, y1, z1, 0, 1, w}, {x1, y1, z0, 1, 1, w}}, false);
  AddStrip({{x0, y1, z1, 0, 0, w}, {x1, y1, z1, 1, 0, w}, {x0, y1, z0, 0, 1, w}, {x1, y1, z0, 1, 1, w}}, false);
  AddStrip({{x0, y0, z0, 0, 0, w}, {x1, y0, z0, 1, 0, w}, {x0, y0, z1, 0, 1, w}, {x1, y0, z1, 1, 1, w}}, false);
  ENDOBJECT();
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

// 2 x 2 blocks of 8 x 8 texels: red, green, blue, yellow.
inline std::vector<uint8_t> BlockTexture() {
  const Rgb blocks[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
  BmpPicture picture;
  picture.width = 16;
  picture.height = 16;
  for (int32_t y = 0; y < 16; ++y) {
    for (int32_t x = 0; x < 16; ++x) picture.colours.push_back(blocks[(y / 8) * 2 + x / 8]);
  }
  return BuildBmp(picture);
}

// A 64 x 64 frame 16 texels wide, blue, round a hole of the sprites'
// transparent colour (0x8000FF). Texels smaller than the window's pixels
// keep where the two programs sample apart within a pixel of the hole.
inline std::vector<uint8_t> WindowTexture() {
  BmpPicture picture;
  picture.width = 64;
  picture.height = 64;
  for (int32_t y = 0; y < 64; ++y) {
    for (int32_t x = 0; x < 64; ++x) {
      const bool hole = x >= 16 && x < 48 && y >= 16 && y < 48;
      picture.colours.push_back(hole ? Rgb{255, 0, 128} : Rgb{0, 0, 255});
    }
  }
  return BuildBmp(picture);
}

// Builds the objects (the cube and the window through world files of their
// own) and loads sprite 0, which holds no transparent pixel: a world's
// texture keys its own hole whatever sprite 0 holds.
inline void BuildFidelityObjects() {
  WriteBytes("blocks.bmp", BlockTexture());
  WriteBytes("window.bmp", WindowTexture());
  LOADSPRITE(BasicString("blocks.bmp"), 0);
  BuildCube(30, 0, 0, -8);  // on the axis: only its front face shows
  SAVEOBJECT(BasicString("cube.ddd"), 30);
  std::ofstream("cube.ddw") << ";DDW\n[textures]\ncount=1\n1=blocks.bmp\n"
                               "[objects]\ncount=1\n1=cube.ddd\n1ta=1\n";
  LOADOBJECT(BasicString("cube.ddw"), 1);
  BuildQuad(31, 1.6, -1.4, 3.2, 0.2, -6, 0xFFFFFF);  // over the floor, right of the cube
  SAVEOBJECT(BasicString("window.ddd"), 31);
  std::ofstream("window.ddw") << ";DDW\n[textures]\ncount=1\n1=window.bmp\n"
                                 "[objects]\ncount=1\n1=window.ddd\n1ta=1\n";
  LOADOBJECT(BasicString("window.ddw"), 8);

  BEGINOBJECT(2);  // red, green, blue and white corners
  AddStrip({{-3.2, 0.4, -6, 0, 0, 0x0000FF}, {-1.4, 0.4, -6, 1, 0, 0x00FF00}, {-3.2, 2.2, -6, 0, 1, 0xFF0000},
            {-1.4, 2.2, -6, 1, 1, 0xFFFFFF}},
           true);
  ENDOBJECT();
  BEGINOBJECT(3);  // the floor, from behind the camera far ahead
  AddStrip({{-8, -1.6, 3, 0, 0, 0x808080}, {8, -1.6, 3, 1, 0, 0x808080}, {-8, -1.6, -40, 0, 1, 0x808080},
            {8, -1.6, -40, 1, 1, 0x808080}},
           true);
  ENDOBJECT();
  BuildQuad(4, -3.4, -1.3, -1.6, -0.2, -7, 0x0080FF);  // upright, orange
  BEGINOBJECT(5);                                      // tilted through it, cyan
  AddStrip({{-3.6, -1.2, -5.5, 0, 0, 0xFFFF00}, {-1.4, -1.2, -8.5, 1, 0, 0xFFFF00}, {-3.6, -0.4, -5.5, 0, 1, 0xFFFF00},
            {-1.4, -0.4, -8.5, 1, 1, 0xFFFF00}},
           true);
  ENDOBJECT();
  BuildQuad(6, 0, 0, 0.5, 0.5, 0, 0xFF00FF);        // counter-clockwise, magenta
  BuildQuad(7, 0, 0, 0.5, 0.5, 0, 0xFFFFFF, true);  // clockwise, white
}

// One frame of the scene, from BEGIN3DMODE to LEAVE3DMODE.
inline void DrawFidelityScene() {
  BEGIN3DMODE(1, 100, 60);
  SETCAMERA(0, 0, 0, 0, 0, -1);
  for (int32_t n : {1, 2, 3, 4, 5, 8}) DRAWOBJECT(n, 0);
  const double modes[3] = {1, -1, 0};
  for (int32_t i = 0; i < 3; ++i) {
    SETCULLMODE(modes[i]);
    SETPOSITION(1.3 + 0.7 * i, 2.6, -6);
    DRAWOBJECT(6, 0);
    SETPOSITION(1.3 + 0.7 * i, 1.9, -6);
    DRAWOBJECT(7, 0);
  }
  SETPOSITION(0, 0, 0);
  SETCULLMODE(0);
  LEAVE3DMODE();
}

}  // namespace fidelity
