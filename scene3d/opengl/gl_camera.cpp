// A scene's GL state: viewport, projection, camera, frustum planes, fog,
// culling and the depth buffer; points between the scene and the window.
#include <GL/gl.h>

#include <initializer_list>

#include "desktop/opengl/gl_renderer.h"
#include "scene3d/camera_maths.h"
#include "scene3d/opengl/gl_zuvazede3z.h"
#include "scene3d/projection.h"

namespace {

constexpr GLenum kPolygonOffsetPoint = 0x2A01;

// Switches off each listed capability in order, so Begin3DMode can reset a whole batch of switches
// in one call.
void DisableAll(std::initializer_list<GLenum> capabilities) {
  for (GLenum capability : capabilities) glDisable(capability);
}

}  // namespace

// Clears depth only, so colour and stencil from earlier drawing stay. The clear comes first
// because Begin3DMode does not clear anything.
void GlZuvazede3Z::StartScene(float nearPlane, float farPlane, float fov) {
  ClearDepthBuffer();
  Begin3DMode(nearPlane, farPlane, fov);
}

void GlZuvazede3Z::Begin3DMode(float nearPlane, float farPlane, float fov) {
  // Closes any shadow pass still open, so the stencil darkening and the colour and depth masks are
  // back to normal before the new scene's state is set.
  SetShadowPass(false);
  outlineTan = OutlineTangentOf(fov);
  SetCameraUp(0.0f, 1.0f, 0.0f);
  this->nearPlane = nearPlane;
  this->farPlane = farPlane;

  const ZezaROZaderozi& r = *renderer;
  // GL counts viewport rows from the bottom, while viewportY counts from the top. With height 600,
  // viewportY 100 and viewportHeight 200, the GL origin row is 600 - 100 - 200 = 300.
  glViewport(r.viewportX, r.height - r.viewportY - r.viewportHeight, r.viewportWidth, r.viewportHeight);
  const float aspect = static_cast<float>(r.viewportWidth) / static_cast<float>(r.viewportHeight);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  if (fov > 0.0f) {
    // h is the half height of the near plane and the width follows from the aspect. An 800 by 600
    // viewport gives x from -1.333h to 1.333h.
    const float h = nearPlane * HalfAngleTangent(fov);
    glFrustum(-aspect * h, aspect * h, -h, h, nearPlane, farPlane);
  } else {
    const float h = 100.0f * nearPlane * HalfAngleTangent(fov);
    glOrtho(-aspect * h, aspect * h, -h, h, nearPlane, farPlane);
    outlineTan = OutlineTangentOf(90.0f);  // tan 89 degrees
  }
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CCW);
  glEnable(GL_ALPHA_TEST);
  glAlphaFunc(GL_GREATER, 0.05f);
  glColor4f(1, 1, 1, r.currentAlpha);
  glClearColor(0, 0, 0, 1);
  DisableAll({GL_FOG, GL_LINE_SMOOTH, GL_POINT_SMOOTH, GL_POLYGON_SMOOTH, GL_STENCIL_TEST, kPolygonOffsetPoint,
              GL_AUTO_NORMAL, GL_NORMALIZE, GL_LIGHTING});
  glShadeModel(GL_SMOOTH);
  glEnable(GL_COLOR_MATERIAL);
  glEnable(GL_DITHER);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
  // The modelview is still identity here; SetCamera at the end of this method replaces viewMatrix.
  glGetFloatv(GL_MODELVIEW_MATRIX, viewMatrix);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glLightModelf(GL_LIGHT_MODEL_TWO_SIDE, 0);

  sphereMapping = 0;
  effectOn = 0;
  PopAllTransformLevels();
  // cullMode 0 matches the culling switched off on the next line, so a later SetCullMode(cullMode)
  // puts back no culling.
  cullMode = 0;
  glDisable(GL_CULL_FACE);
  SetTextureOffset(0.0f, 0.0f);
  renderer->BindSpriteTexture(-1, -1, false, nullptr);

  // The eye sits at the origin looking down negative Z. This call also fills viewMatrix and the
  // frustum planes for the fresh projection.
  SetCamera(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, -1.0f);
}

void GlZuvazede3Z::SetCamera(float px, float py, float pz, float tx, float ty, float tz) {
  cameraPosition[0] = px;
  cameraPosition[1] = py;
  cameraPosition[2] = pz;
  cameraTarget[0] = tx;
  cameraTarget[1] = ty;
  cameraTarget[2] = tz;
  // Uses the up vector already stored, so SetCameraUp must come before SetCamera to take effect.
  ApplyLookAt(px, py, pz, tx, ty, tz, cameraUp[0], cameraUp[1], cameraUp[2]);
  // Kept so DrawAxes can reload the camera alone, whatever object transform is current later.
  glGetFloatv(GL_MODELVIEW_MATRIX, viewMatrix);
  PopAllTransformLevels();
  // Must follow the look-at, because the planes are read from the matrices GL holds now.
  ExtractFrustumPlanes();
}

void GlZuvazede3Z::ApplyLookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ,
                               float upX, float upY, float upZ) {
  // Replaces whatever matrix is current, so the modelview mode must be selected. GL applies the
  // last multiplied matrix first: points are moved by minus the eye, then rotated.
  float m[16];
  LookAtRotation({eyeX, eyeY, eyeZ}, {targetX, targetY, targetZ}, {upX, upY, upZ}, m);
  glLoadIdentity();
  glMultMatrixf(m);
  glTranslatef(-eyeX, -eyeY, -eyeZ);
}

void GlZuvazede3Z::ExtractFrustumPlanes() {
  float projection[16];
  float modelview[16];
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
  FrustumPlanesOf(projection, modelview, frustumPlanes);
}

// Tests against the planes of the last ExtractFrustumPlanes call, so a camera moved without
// SetCamera leaves them stale.
bool GlZuvazede3Z::IsSphereInFrustum(float x, float y, float z, float radius) {
  return SphereInPlanes(frustumPlanes, {x, y, z}, radius);
}

// A colour of -1 only switches fog off and leaves the mode and range as they were.
void GlZuvazede3Z::SetFog(int32_t colour, bool exponential, float a, float b) {
  if (colour == -1) {
    glDisable(GL_FOG);
    return;
  }
  glEnable(GL_FOG);
  if (exponential) {
    glFogi(GL_FOG_MODE, GL_EXP);
    glFogf(GL_FOG_DENSITY, a);
  } else {
    glFogi(GL_FOG_MODE, GL_LINEAR);
    // Linear fog with both ends zero spans the near and far planes last given to Begin3DMode.
    if (a == 0.0f && b == 0.0f) {
      a = nearPlane;
      b = farPlane;
    }
    glFogf(GL_FOG_START, a);
    glFogf(GL_FOG_END, b);
  }
  // The low byte is red, then green, then blue: 0x0000FF gives red 1, green 0, blue 0.
  const uint32_t c = static_cast<uint32_t>(colour);
  const GLfloat rgba[4] = {static_cast<float>(c & 0xFF) / 255.0f, static_cast<float>(c >> 8 & 0xFF) / 255.0f,
                           static_cast<float>(c >> 16 & 0xFF) / 255.0f, 0.0f};
  glFogfv(GL_FOG_COLOR, rgba);
}

void GlZuvazede3Z::SetCullMode(int32_t mode) {
  // Stored so CloseShadowPass can put the same mode back after the darkening quad.
  cullMode = static_cast<int8_t>(mode);
  if (mode == 0) {
    glDisable(GL_CULL_FACE);
  } else if (mode == 1) {
    glFrontFace(GL_CW);
    glEnable(GL_CULL_FACE);
  } else if (mode == -1) {
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
  }
}

void GlZuvazede3Z::ClearDepthBuffer() { glClear(GL_DEPTH_BUFFER_BIT); }

namespace {

// The viewport and both matrices as GL holds them now.
struct GlView {
  ViewportBox viewport;
  float projection[16];
  float modelview[16];

  // Reads GL at construction, so the projection uses whatever modelview is current, object
  // transforms included.
  GlView() {
    GLint v[4];
    glGetIntegerv(GL_VIEWPORT, v);
    viewport = {v[0], v[1], v[2], v[3]};
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
  }
};

}  // namespace

bool GlZuvazede3Z::ProjectPoint(float x, float y, float z, float* windowX, float* windowY, float* windowZ) {
  const GlView view;
  return ::ProjectPoint(view.viewport, view.projection, view.modelview, x, y, z, windowX, windowY, windowZ);
}

bool GlZuvazede3Z::UnprojectPoint(float windowX, float windowY, float windowZ, float* x, float* y, float* z) {
  const GlView view;
  return ::UnprojectPoint(view.viewport, view.projection, view.modelview, windowX, windowY, windowZ, x, y, z);
}
