/*
 * Opens and closes the OpenGL screen window and switches it between windowed and fullscreen. The
 * constructor allocates per-sprite texture names; OpenScreen makes a window only when none exists,
 * takes missing sizes and depth from the window and desktop, loads entry points and sets the 2D
 * viewport before marking glReady. CloseScreen frees sprites, sampler and movie texture, destroys
 * the window and clears glReady; the destructor ends targets and framebuffers only while the
 * context is still ready.
 */
#include "desktop/opengl/gl_renderer.h"

#include <GL/gl.h>

#include <cstring>

#include "core/runtime_error.h"
#include "desktop/opengl/gl_entry_points.h"
#include "desktop/platform/desktop_platform.h"
#include "desktop/platform/window_placements.h"

namespace {

constexpr const char* kWindowClassTitle = "Kelvane";

}  // namespace

// The caller owns the returned renderer.
ZezaROZaderozi* CreateGlRenderer(DesktopPlatform& platform) { return new GlRenderer(platform); }

GlRenderer::GlRenderer(DesktopPlatform& platform)
    : ZezaROZaderozi(platform.Clock()), instance(&platform) {
  // One GlSpriteTextures per sprite, freed in the destructor.
  spriteTextures = new GlSpriteTextures[kSpriteCount];
}

GlRenderer::~GlRenderer() {
  // Framebuffers are deleted only while the context still exists.
  if (glReady) {
    EndRenderTarget();
    for (RenderTarget& target : renderTargets) DestroyFramebuffer(target);
  }
  CloseScreen();
  FreeGrabBuffer();
  glContext = nullptr;
  delete[] spriteTextures;
  spriteTextures = nullptr;
}

bool GlRenderer::OpenScreen(int32_t w, int32_t h, int32_t bpp, int32_t framesPerSecond,
                            int32_t samples) {
  frameInterval = FrameIntervalOf(framesPerSecond);
  multisampleCount = samples;
  // An existing window is reused; only the frame interval, sizes and depth are taken anew.
  if (!window) {
    ScreenWindowRequest request;
    request.title = kWindowClassTitle;
    request.width = w;
    request.height = h;
    request.samples = samples;
    window = instance->CreateScreenWindow(request);
    if (!window) return false;
  }
  glContext = window;
  // Zero depth, width or height means the desktop's depth or the window's client size.
  if (bpp == 0) bpp = instance->DesktopBitsPerPixel();
  if (w == 0) w = window->ClientWidth();
  if (h == 0) h = window->ClientHeight();
  // Any asked-for sample count is replaced by what the window actually gives.
  if (samples != 0) multisampleCount = window->SampleCount();
  WarnIfSoftware();
  fullscreen = 0;
  bitsPerPixel = bpp;
  width = w;
  height = h;
  nextFrameDue = NowMilliseconds();
  LoadGlEntryPoints(*instance);
  window->Show();
  SetViewport(0, 0, 0, 0);
  glReady = 1;
  return true;
}

bool GlRenderer::IsSoftwareRenderer(const char* name) {
  if (!name) return false;
  // Matched as prefixes of the renderer string; the GDI driver name must match exactly.
  static constexpr const char* kSoftware[] = {"llvmpipe", "softpipe", "swrast",
                                              "Software Rasterizer"};
  for (const char* prefix : kSoftware) {
    if (std::strncmp(name, prefix, std::strlen(prefix)) == 0) return true;
  }
  return std::strcmp(name, "Mesa Windows GDI Driver") == 0;
}

// A log line, never a box: a modal box would stop an unattended run.
void GlRenderer::WarnIfSoftware() {
  // The warning is given at most once per platform, whichever renderer asks.
  if (instance->softwareWarningGiven) return;
  if (!IsSoftwareRenderer(reinterpret_cast<const char*>(glGetString(GL_RENDERER)))) return;
  instance->softwareWarningGiven = true;
  AppendErrorLog("OpenGL Software Emulation");
}

bool GlRenderer::CloseScreen() {
  FreeAllSprites();
  DeleteBlitSampler();
  FreeMovieTexture();
  if (!window) return false;
  // Fullscreen is left before the window is destroyed.
  SwitchToWindowed();
  instance->DestroyScreenWindow(window);
  window = nullptr;
  width = 0;
  height = 0;
  // Without its window the context can no longer be used.
  glReady = 0;
  return true;
}

bool GlRenderer::SwitchToFullscreen() {
  if (!window) return false;
  // On failure the error is logged and the window goes back to windowed mode.
  if (!window->EnterFullscreen(width, height)) {
    AppendErrorLog("No Fullscreen Mode available");
    SwitchToWindowed();
    return false;
  }
  window->MakeCurrent();
  SetViewport(0, 0, 0, 0);
  fullscreen = 1;
  return true;
}

bool GlRenderer::SwitchToWindowed() {
  if (!window) return true;
  const bool leavingFullscreen = fullscreen != 0;
  window->ShowWindowed(width, height);
  // Back in the desktop's mode, the other windows get their places again.
  if (leavingFullscreen) RestoreWindowPlacementsTwice(*instance);
  window->MakeCurrent();
  SetViewport(0, 0, 0, 0);
  fullscreen = 0;
  return true;
}

bool GlRenderer::HideScreenWindow() {
  if (!window) return true;
  // A fullscreen window is returned to windowed size before it is hidden.
  if (fullscreen) window->ShowWindowed(width, height);
  window->Hide();
  fullscreen = 0;
  return true;
}

PlatformWindow* ScreenWindowOf(const ZezaROZaderozi* renderer) {
  // The desktop program makes no other kind of renderer.
  return renderer ? static_cast<const GlRenderer*>(renderer)->window : nullptr;
}
