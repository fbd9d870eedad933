// The 3D engine drawing on the offscreen OpenGL context, Mesa's llvmpipe
// rasterizing on the calling thread (LP_NUM_THREADS=0), 640 x 480:
//   LitAndShadowed/N - N closed meshes of 988 triangles lit by two lights
//                      over a floor, then each as a stencil shadow volume,
//                      the pass closed by SETLIGHT with cutoff 0.
//   PlainGl/N        - the yardstick: the same triangles and volumes drawn
//                      by plain GL calls on the same context (static
//                      buffers, the volumes worked out beforehand, the same
//                      stencil passes and darkening).
//   ShadowEdges/T    - the edge links of a mesh of T triangles, and
//   ShadowEdgesByPairs/T the search over every pair of edges they match.
// Every drawing iteration ends with glFinish, so the rasterizing is counted.
// Run with: make bench (or build/bin/scene3d_gl_benchmark).

#include <GL/gl.h>
#include <GL/glext.h>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/engine_lifetime.h"
#include "core/engine_settings.h"
#include "desktop/engine_startup.h"
#include "desktop/opengl/gl_entry_points.h"
#include "desktop/platform/offscreen_platform.h"
#include "scene3d/mesh_effects.h"
#include "scene3d/opengl/gl_zuvazede3z.h"
#include "scene3d/scene3d_commands.h"
#include "scene3d/transform_commands.h"

namespace {

// Slot numbers for the three objects built in main; the same numbers index Scene().slots when the
// yardstick and the edge-link benchmarks read the built meshes back.
constexpr int32_t kFloor = 1;
constexpr int32_t kSphere = 2;
constexpr int32_t kBigSphere = 3;
// Position of the point light set as light -3 in EngineFrame; VolumeAt subtracts each sphere's
// place from it to get the light in the sphere's own coordinates.
constexpr float kLight[3] = {10, 100, 10};

// The static_cast assumes the engine's scene is a GlZuvazede3Z, and it is only usable once
// StartEngine in main has set engineSettings.scene3d.
GlZuvazede3Z& Scene() { return static_cast<GlZuvazede3Z&>(*engineSettings.scene3d); }

// A closed sphere of rings x sectors quads (the poles' rings triangles),
// clockwise seen from outside, as list triangles.
void BuildSphere(int32_t n, float r, int rings, int sectors) {
  Scene().BeginObject(n, 0);
  // Theta runs from 0 at the top pole to pi at i == rings, so every j gives the same point on rows
  // 0 and rings; the i > 0 and i < rings - 1 checks below skip the triangles that would collapse
  // there.
  auto point = [&](int i, int j) {
    const double theta = M_PI * i / rings;
    const double phi = 2 * M_PI * j / sectors;
    return Vec3{static_cast<float>(r * std::sin(theta) * std::cos(phi)), static_cast<float>(r * std::cos(theta)),
                static_cast<float>(r * std::sin(theta) * std::sin(phi))};
  };
  auto triangle = [&](Vec3 a, Vec3 b, Vec3 c) {
    // a + b + c points from the centre towards the face, so a positive dot means the face's cross
    // product points outward; swapping b and c turns every face the same way round, the order
    // PlainFrame's glFrontFace(GL_CW) expects.
    if (Dot(Cross(b - a, c - a), a + b + c) > 0) std::swap(b, c);
    for (Vec3 p : {a, b, c}) Scene().AddObjectVertex(p.x, p.y, p.z, 0, 0, 0xFFFFFF);
  };
  // The count is sectors * (2 * rings - 2) triangles: 20 rings and 26 sectors give 26 * 38 = 988,
  // and the big sphere's 100 by 101 gives 101 * 198 = 19998.
  for (int i = 0; i < rings; ++i) {
    for (int j = 0; j < sectors; ++j) {
      if (i > 0) triangle(point(i, j), point(i, j + 1), point(i + 1, j));
      if (i < rings - 1) triangle(point(i, j + 1), point(i + 1, j + 1), point(i + 1, j));
    }
  }
  Scene().EndObject();
}

void BuildFloor() {
  Scene().BeginObject(kFloor, 0);
  // Two triangles covering 200 by 200 at height 0, which is the only mesh PlainFrame draws with
  // per-vertex colours.
  const float s = 100;
  const float corners[6][2] = {{-s, -s}, {s, -s}, {s, s}, {-s, -s}, {s, s}, {-s, s}};
  for (const auto& c : corners) Scene().AddObjectVertex(c[0], 0, c[1], 0, 0, 0xB0B0B0);
  Scene().EndObject();
}

// N places on a square grid over the floor.
std::vector<Vec3> Places(int32_t n) {
  // side = ceil(sqrt(n)) cells across an 80-unit square, each place at a cell's centre and 6 up: n
  // = 64 gives side 8, spacing 10, x and z from -35 to 35; when n is not a square the last row is
  // only partly filled.
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
  const float spacing = 80.0f / static_cast<float>(side);
  std::vector<Vec3> places;
  for (int i = 0; i < n; ++i) {
    places.push_back({-40 + spacing * (static_cast<float>(i % side) + 0.5f), 6,
                      -40 + spacing * (static_cast<float>(i / side) + 0.5f)});
  }
  return places;
}

void SetLights() {
  // PlainLights repeats these two lights in plain GL, so a change here has to be made there too or
  // SamePixels will report a difference.
  SETLIGHT(0, 0xFFFFFF, 0, 0, 0, -0.3, -1, -0.2, 180);
  SETLIGHT(1, 0x808080, 20, 40, 20, 0, 0, 0, 120);
}

// Also called by MakePlainScene, which reads back the projection and modelview matrices this
// leaves in GL so the yardstick can load the very same ones.
void StartScene() {
  BEGIN3DMODE(1, 1000, 60);
  SETCAMERA(0, 70, 90, 0, 0, 0);
  SETCULLMODE(1);
}

// The spheres are drawn a second time between the two SETLIGHT calls on light -3; PlainFrame's
// stencil and darkening steps stand for that stretch.
void EngineFrame(const std::vector<Vec3>& places) {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  StartScene();
  SetLights();
  DRAWOBJECT(kFloor, 0);
  for (const Vec3& p : places) {
    SETPOSITION(p.x, p.y, p.z);
    DRAWOBJECT(kSphere, 0);
  }
  SETLIGHT(-3, 0xFFFFFF, kLight[0], kLight[1], kLight[2], 0, 0, 0, 1);
  for (const Vec3& p : places) {
    SETPOSITION(p.x, p.y, p.z);
    DRAWOBJECT(kSphere, 0);
  }
  SETLIGHT(-3, 0xFFFFFF, kLight[0], kLight[1], kLight[2], 0, 0, 0, 0);
}

void LitAndShadowed(benchmark::State& state) {
  const std::vector<Vec3> places = Places(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) {
    EngineFrame(places);
    glFinish();
  }
}

// --- The yardstick: the same frame in plain GL ---

struct PlainVolume {
  // One buffer holds both parts: `sides` quad corners first, then `caps` triangle corners, each
  // corner four floats; the caps are drawn starting at vertex `sides`.
  GLuint buffer = 0;
  GLsizei sides = 0;
  GLsizei caps = 0;
};

struct PlainScene {
  GLuint floor = 0;
  GLuint sphere = 0;
  GLsizei floorCount = 0;
  GLsizei sphereCount = 0;
  std::vector<Vec3> places;
  std::vector<PlainVolume> volumes;
  // Captured once in MakePlainScene, so PlainFrame does no camera work of its own.
  float projection[16];
  float view[16];
};

// Leaves the new buffer bound; MakePlainScene unbinds it once every buffer is made.
GLuint StaticBuffer(const void* data, size_t bytes) {
  GLuint name = 0;
  glEntryPoints.glGenBuffersARB(1, &name);
  glEntryPoints.glBindBufferARB(GL_ARRAY_BUFFER_ARB, name);
  glEntryPoints.glBufferDataARB(GL_ARRAY_BUFFER_ARB, static_cast<GLsizeiptrARB>(bytes), data, GL_STATIC_DRAW_ARB);
  return name;
}

// The volume of the sphere placed at p, as the engine makes it: the
// silhouette's quads, then the lit triangles and the unlit ones at infinity.
PlainVolume VolumeAt(MeshObjectX& mesh, Vec3 p) {
  // The light relative to the sphere's centre, since the volume is built from the untranslated
  // mesh and PlainFrame translates it afterwards.
  const Vec3 light{kLight[0] - p.x, kLight[1] - p.y, kLight[2] - p.z};
  const GrowArray<MeshVertex>& t = mesh.frames[0].triangles;
  // Writes mesh.litFaces for this light; the mesh is shared by every place, so the marks are read
  // straight away, before the next call overwrites them.
  MarkLitFaces(mesh, t.items, t.count, light);
  std::vector<float> sides;
  std::vector<float> caps;
  auto corner = [](std::vector<float>& out, const MeshVertex& v) { out.insert(out.end(), {v.x, v.y, v.z, 1}); };
  auto far = [&](std::vector<float>& out, const MeshVertex& v) {
    out.insert(out.end(), {v.x - light.x, v.y - light.y, v.z - light.z, 0});
  };
  // t.count counts corners, so k walks triangles and 3 * k + e the corner that starts edge e.
  for (int32_t k = 0; k < t.count / 3; ++k) {
    const bool lit = mesh.litFaces[k] != 0;
    for (int e = 0; e < 3; ++e) {
      // A silhouette edge of a lit face becomes a quad: its two ends in place (w = 1), then the
      // same ends pushed away from the light to w = 0, a point at infinity in direction v - light.
      if (lit && mesh.edgeLinks[3 * k + e].silhouette) {
        const MeshVertex& r = t[3 * k + e];
        const MeshVertex& q = t[3 * k + (e + 1) % 3];
        corner(sides, q), corner(sides, r), far(sides, r), far(sides, q);
      }
      // Lit faces form the near cap where they are; unlit faces are sent to infinity as the far
      // cap.
      lit ? corner(caps, t[3 * k + e]) : far(caps, t[3 * k + e]);
    }
  }
  PlainVolume volume;
  volume.sides = static_cast<GLsizei>(sides.size() / 4);
  volume.caps = static_cast<GLsizei>(caps.size() / 4);
  sides.insert(sides.end(), caps.begin(), caps.end());
  volume.buffer = StaticBuffer(sides.data(), sides.size() * sizeof(float));
  return volume;
}

PlainScene MakePlainScene(int32_t n) {
  PlainScene plain;
  plain.places = Places(n);
  // Reads back the meshes main built, so BuildFloor and BuildSphere must run first; the counts are
  // corners, which is what glDrawArrays takes.
  MeshObjectX& floor = Scene().slots[kFloor].meshes[0];
  MeshObjectX& sphere = Scene().slots[kSphere].meshes[0];
  plain.floorCount = floor.frames[0].triangles.count;
  plain.sphereCount = sphere.frames[0].triangles.count;
  plain.floor = StaticBuffer(floor.frames[0].triangles.items, sizeof(MeshVertex) * plain.floorCount);
  plain.sphere = StaticBuffer(sphere.frames[0].triangles.items, sizeof(MeshVertex) * plain.sphereCount);
  // Must come before VolumeAt, which reads the silhouette marks from mesh.edgeLinks.
  BuildShadowEdges(sphere);
  for (const Vec3& p : plain.places) plain.volumes.push_back(VolumeAt(sphere, p));
  glEntryPoints.glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
  StartScene();
  glGetFloatv(GL_PROJECTION_MATRIX, plain.projection);
  glGetFloatv(GL_MODELVIEW_MATRIX, plain.view);
  return plain;
}

void DrawPlainMesh(GLuint buffer, GLsizei count) {
  glEntryPoints.glBindBufferARB(GL_ARRAY_BUFFER_ARB, buffer);
  // A null offset into the bound buffer means positions come from the start of each MeshVertex,
  // the stride skipping the rest.
  glVertexPointer(3, GL_FLOAT, sizeof(MeshVertex), nullptr);
  glNormalPointer(GL_FLOAT, sizeof(MeshVertex), reinterpret_cast<const void*>(offsetof(MeshVertex, nx)));
  glDrawArrays(GL_TRIANGLES, 0, count);
}

void PlainLights() {
  const GLfloat white[4] = {1, 1, 1, 1};
  const GLfloat grey[4] = {128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1};
  const GLfloat none[4] = {0, 0, 0, 1};
  // A directional GL light's position is the direction towards the light, hence SETLIGHT's
  // direction (-0.3, -1, -0.2) negated and divided by its length.
  const float d = std::sqrt(0.3f * 0.3f + 1 + 0.2f * 0.2f);
  const GLfloat direction[4] = {0.3f / d, 1 / d, 0.2f / d, 0};
  const GLfloat point[4] = {20, 40, 20, 1};
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  glEnable(GL_LIGHT1);
  glEnable(GL_COLOR_MATERIAL);
  glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
  // A cutoff of 180 makes an ordinary, non-spot light in GL.
  glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, 180);
  glLightfv(GL_LIGHT0, GL_POSITION, direction);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
  glLightfv(GL_LIGHT0, GL_SPECULAR, none);
  glLightf(GL_LIGHT1, GL_SPOT_CUTOFF, 180);
  glLightfv(GL_LIGHT1, GL_POSITION, point);
  glLightfv(GL_LIGHT1, GL_DIFFUSE, grey);
  glLightfv(GL_LIGHT1, GL_SPECULAR, grey);
}

void PlainFrame(const PlainScene& plain) {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glClear(GL_DEPTH_BUFFER_BIT);
  glViewport(0, 0, 640, 480);
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(plain.projection);
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixf(plain.view);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CW);
  glCullFace(GL_BACK);
  glDisable(GL_TEXTURE_2D);
  glShadeModel(GL_SMOOTH);
  glDisable(GL_ALPHA_TEST);
  PlainLights();
  glColor4f(1, 1, 1, 1);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);  // the floor's vertex colours
  glEntryPoints.glBindBufferARB(GL_ARRAY_BUFFER_ARB, plain.floor);
  // Set while the floor's buffer is bound and disabled right after the floor, so the spheres take
  // the current glColor4f white through colour material.
  glColorPointer(3, GL_FLOAT, sizeof(MeshVertex), reinterpret_cast<const void*>(offsetof(MeshVertex, r)));
  DrawPlainMesh(plain.floor, plain.floorCount);
  glDisableClientState(GL_COLOR_ARRAY);
  for (const Vec3& p : plain.places) {
    glPushMatrix();
    glTranslatef(p.x, p.y, p.z);
    DrawPlainMesh(plain.sphere, plain.sphereCount);
    glPopMatrix();
  }
  glDisableClientState(GL_NORMAL_ARRAY);
  // The stencil pass.
  glShadeModel(GL_FLAT);
  // Only the stencil is written: the first pass draws front faces and adds one where they pass the
  // depth test, the second draws back faces and takes one off, so a pixel ends non-zero when more
  // volume fronts than backs lie before it.
  glColorMask(0, 0, 0, 0);
  glEnable(GL_STENCIL_TEST);
  glDepthMask(0);
  glDisable(GL_LIGHTING);
  for (size_t i = 0; i < plain.places.size(); ++i) {
    const Vec3& p = plain.places[i];
    const PlainVolume& v = plain.volumes[i];
    glPushMatrix();
    glTranslatef(p.x, p.y, p.z);
    glEntryPoints.glBindBufferARB(GL_ARRAY_BUFFER_ARB, v.buffer);
    glVertexPointer(4, GL_FLOAT, 0, nullptr);
    for (int pass = 0; pass < 2; ++pass) {
      glStencilFunc(GL_ALWAYS, 0, ~0u);
      glStencilOp(GL_KEEP, GL_KEEP, pass == 0 ? GL_INCR : GL_DECR);
      glCullFace(pass == 0 ? GL_BACK : GL_FRONT);
      glDrawArrays(GL_QUADS, 0, v.sides);
      glDrawArrays(GL_TRIANGLES, v.sides, v.caps);
    }
    glPopMatrix();
  }
  glEntryPoints.glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
  glDisableClientState(GL_VERTEX_ARRAY);
  // The darkening over the whole screen.
  glCullFace(GL_BACK);
  glDepthMask(1);
  glColorMask(1, 1, 1, 1);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // Y runs downwards and the quad covers all 640 by 480, so the stencil test alone decides which
  // pixels are halved towards black.
  glOrtho(0, 640, 480, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glStencilFunc(GL_NOTEQUAL, 0, ~0u);
  glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  glColor4f(0, 0, 0, 0.5f);
  glBegin(GL_QUADS);
  glVertex2f(0, 480);
  glVertex2f(640, 480);
  glVertex2f(640, 0);
  glVertex2f(0, 0);
  glEnd();
  glDisable(GL_BLEND);
  glDisable(GL_STENCIL_TEST);
  // The frame's opening glClear leaves the stencil alone, so this clear is what lets the next
  // frame start counting from zero.
  glClear(GL_STENCIL_BUFFER_BIT);
  glShadeModel(GL_SMOOTH);
}

std::vector<uint8_t> ReadScreen() {
  // Four bytes of RGBA for each of the 640 by 480 pixels, compared whole by SamePixels.
  std::vector<uint8_t> pixels(640 * 480 * 4);
  glReadPixels(0, 0, 640, 480, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

// The yardstick is only one if it draws what the engine draws.
bool SamePixels(int32_t n) {
  // Both frames draw on the same context and the comparison is byte for byte, so any difference in
  // light, winding or stencil steps shows.
  EngineFrame(Places(n));
  const std::vector<uint8_t> engine = ReadScreen();
  const PlainScene plain = MakePlainScene(n);
  PlainFrame(plain);
  return ReadScreen() == engine;
}

void PlainGl(benchmark::State& state) {
  // The buffers made here are deleted after the timed loop.
  const PlainScene plain = MakePlainScene(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) {
    PlainFrame(plain);
    glFinish();
  }
  glEntryPoints.glDeleteBuffersARB(1, &plain.floor);
  glEntryPoints.glDeleteBuffersARB(1, &plain.sphere);
  for (const PlainVolume& v : plain.volumes) glEntryPoints.glDeleteBuffersARB(1, &v.buffer);
}

void MeshCounts(benchmark::internal::Benchmark* b) {
  for (int n : {16, 64, 256}) b->Arg(n);
  // Wall time is reported, as the frames end in glFinish on the calling thread.
  b->UseRealTime()->Unit(benchmark::kMillisecond);
}
BENCHMARK(LitAndShadowed)->Apply(MeshCounts);
BENCHMARK(PlainGl)->Apply(MeshCounts);

// --- Edge links ---

MeshObjectX& BigSphere() { return Scene().slots[kBigSphere].meshes[0]; }

void ShadowEdges(benchmark::State& state) {
  MeshObjectX& mesh = BigSphere();
  for (auto _ : state) {
    // Each iteration starts from an empty edge-link list.
    mesh.edgeLinks.count = 0;
    BuildShadowEdges(mesh);
    benchmark::DoNotOptimize(mesh.edgeLinks.items);
  }
  // The big sphere's 19998 triangles, counted from its corners.
  state.counters["triangles"] = static_cast<double>(mesh.frames[0].triangles.count / 3);
}
BENCHMARK(ShadowEdges)->Unit(benchmark::kMillisecond);

void ShadowEdgesByPairs(benchmark::State& state) {
  MeshObjectX& mesh = BigSphere();
  for (auto _ : state) {
    mesh.edgeLinks.count = 0;
    BuildShadowEdgesByPairs(mesh);
    benchmark::DoNotOptimize(mesh.edgeLinks.items);
  }
}
// One iteration only: the pair search covers the 3 * 19998 edges of the big sphere two at a time.
BENCHMARK(ShadowEdgesByPairs)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The last argument 0 keeps any value already in the environment; the printf below shows the one
  // in force.
  setenv("LP_NUM_THREADS", "0", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  // mkdtemp replaces the X's in place, so `folder` holds the real path used for the cleanup at the
  // end.
  char folder[] = "/tmp/quorral-bench-XXXXXX";
  if (!mkdtemp(folder)) return 1;
  setenv("TMPDIR", folder, 1);  // the run's error log goes here
  // Freed memory stays in the process: on a virtual machine the first touch
  // of a fresh page costs microseconds, and the driver's buffers would
  // measure the allocator rather than the drawing. Engine and yardstick
  // alike.
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, INT32_MAX);
  benchmark::Initialize(&argc, argv);

  OffscreenPlatform* platform = new OffscreenPlatform;
  if (!platform->Ready()) {
    std::fprintf(stderr, "no offscreen OpenGL context on this machine\n");
    return 1;
  }
  EngineSettings& s = engineSettings;
  s.screenWidth = 640;
  s.screenHeight = 480;
  s.framesPerSecond = 60;
  // Must run before any Scene() call, since it sets the engine's scene.
  StartEngine(platform, nullptr, "", 1, "Quorral");
  BuildFloor();
  BuildSphere(kSphere, 2.5f, 20, 26);
  BuildSphere(kBigSphere, 10.0f, 100, 101);
  std::printf("%s, LP_NUM_THREADS=%s, %d triangles a mesh\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
              getenv("LP_NUM_THREADS"), Scene().slots[kSphere].meshes[0].frames[0].triangles.count / 3);
  // The answer is only printed; the benchmarks run whatever it is.
  std::printf("the yardstick draws the engine's pixels: %s\n", SamePixels(64) ? "yes" : "NO");
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  ShutdownEngine();
  delete platform;
  // rmdir only removes the folder once it is empty, so the error log is removed first.
  std::remove((std::string(folder) + "/ErrorLog.txt").c_str());
  rmdir(folder);
  return 0;
}
