/*
 * Opens an EGL display and an OpenGL context with no screen, and lets one window at a time draw
 * into a pbuffer of that context. The window gets the display, configuration and context through
 * the platform's accessors. Only the first window may rebuild the context to get multisampling;
 * later windows reuse the context as it is. Messages wait in a queue in call order and go out only
 * once the virtual clock reaches their time. Keys, pointer, mouse and joysticks are read from
 * fields that tests set directly.
 */
#include "desktop/platform/offscreen_platform.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>

#include <algorithm>
#include <cstring>

#include "desktop/platform/library_leaks.h"
#include "desktop/platform/multisample_format.h"

namespace {

EGLDisplay OpenSurfacelessDisplay() {
  // The surfaceless platform needs the EXT entry point, which is looked up at run time; without it
  // there is no display and the platform stays not Ready.
  auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
      eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!getPlatformDisplay) return EGL_NO_DISPLAY;
  EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY) return EGL_NO_DISPLAY;
  EGLint major = 0;
  EGLint minor = 0;
  if (!eglInitialize(display, &major, &minor)) return EGL_NO_DISPLAY;
  return display;
}

// A coordinate moved between window and screen; far outside the screen it
// stops at the edge of the 32-bit range.
int32_t Shifted(int32_t v, int64_t by) {
  // The sum is taken in 64 bits and then clamped, so Shifted(INT32_MAX, 100) gives INT32_MAX
  // instead of wrapping to a negative value.
  return static_cast<int32_t>(std::clamp<int64_t>(v + by, INT32_MIN, INT32_MAX));
}

}  // namespace

OffscreenWindow::OffscreenWindow(OffscreenPlatform& platform, const ScreenWindowRequest& request,
                                 int32_t samples)
    : platform_(platform),
      title_(request.title ? request.title : ""),
      width_(request.width > 0 ? request.width : 640),
      height_(request.height > 0 ? request.height : 480),
      samples_(samples) {
  // If the pbuffer cannot be made, surface_ stays null and Valid() is false; CreateScreenWindow
  // then deletes the window.
  Resize(width_, height_);
}

OffscreenWindow::~OffscreenWindow() {
  EGLDisplay display = platform_.Display();
  if (surface_) {
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroySurface(display, surface_);
  }
}

bool OffscreenWindow::Resize(int32_t width, int32_t height) {
  EGLDisplay display = platform_.Display();
  const EGLint attributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
  // The new surface is made before the old one goes, so a failed resize keeps the old surface and
  // size. The context is unbound before the old surface is destroyed because that surface may be
  // current.
  EGLSurface fresh = eglCreatePbufferSurface(display, platform_.Config(), attributes);
  if (fresh == EGL_NO_SURFACE) return false;
  if (surface_) {
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroySurface(display, surface_);
  }
  surface_ = fresh;
  width_ = width;
  height_ = height;
  return MakeCurrent();
}

bool OffscreenWindow::EnterFullscreen(int32_t width, int32_t height) {
  if (!platform_.fullscreenAvailable) return false;
  // The surface is rebuilt only when the size changes. A failed rebuild returns before any flag is
  // set, so the window stays as it was.
  if ((width != width_ || height != height_) && !Resize(width, height)) return false;
  fullscreen_ = true;
  shown_ = true;
  return true;
}

void OffscreenWindow::ShowWindowed(int32_t width, int32_t height) {
  // A zero or negative size keeps the current surface; a failed Resize is not reported and the old
  // size stays.
  if (width > 0 && height > 0 && (width != width_ || height != height_)) Resize(width, height);
  fullscreen_ = false;
  shown_ = true;
}

bool OffscreenWindow::MakeCurrent() {
  return eglMakeCurrent(platform_.Display(), surface_, surface_, platform_.Context()) == EGL_TRUE;
}

// A window's present hands over a finished picture; so does this one, and
// the clear that follows begins the next frame's drawing, as on a window.
void OffscreenWindow::SwapBuffers() {
  // glFinish runs before the hook, so the hook reads the finished frame. presentCount is already
  // raised when the hook runs.
  glFinish();
  ++presentCount;
  if (platform_.presentHook) platform_.presentHook(*this);
  eglSwapBuffers(platform_.Display(), surface_);
}

std::vector<uint8_t> OffscreenWindow::ReadPixels() const {
  const size_t row = static_cast<size_t>(width_) * 4;
  std::vector<uint8_t> bottomUp(row * static_cast<size_t>(height_));
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // GL returns rows bottom-up. The loop reverses them: with height 480, top-down row 0 is GL row
  // 479.
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  std::vector<uint8_t> topDown(bottomUp.size());
  for (int32_t y = 0; y < height_; ++y) {
    std::memcpy(&topDown[static_cast<size_t>(y) * row],
                &bottomUp[static_cast<size_t>(height_ - 1 - y) * row], row);
  }
  return topDown;
}

uint32_t OffscreenWindow::PixelAt(int32_t x, int32_t y) const {
  uint8_t p[4] = {};
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, height_ - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
  // The row is flipped like ReadPixels, and alpha is dropped: a pure red pixel (255, 0, 0) gives
  // 0x000000FF.
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16);
}

OffscreenPlatform::OffscreenPlatform(bool alphaChannel) : alphaChannel_(alphaChannel) {
  // Calling the list once, in a static, references library_leaks, so its suppressions and
  // sanitizer options are linked into any program that uses this platform.
  static const char* const leakList = __lsan_default_suppressions();
  (void)leakList;
  FillUsKeyCharacters(keyCharacters);
  display_ = OpenSurfacelessDisplay();
  if (display_ == EGL_NO_DISPLAY) {
    display_ = nullptr;
    return;
  }
  eglBindAPI(EGL_OPENGL_API);
  // This first context has no multisampling, and contextSamples_ moves from -1 to 0. If it fails,
  // context_ stays null and Ready() is false.
  ChooseConfig(0);
}

OffscreenPlatform::~OffscreenPlatform() {
  // The window goes first, because its destructor still uses the display. The context is unbound
  // before it is destroyed.
  delete window_;
  window_ = nullptr;
  if (!display_) return;
  eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  if (context_) eglDestroyContext(display_, context_);
  // The display stays initialised: it is one per process, the next platform
  // gets it again, and terminating it unloads the driver under its own
  // allocations.
}

bool OffscreenPlatform::ChooseConfig(int32_t samples) {
  const EGLint attributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                               EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8,
                               EGL_ALPHA_SIZE, alphaChannel_ ? 8 : 0, EGL_DEPTH_SIZE, 24,
                               EGL_STENCIL_SIZE, 8, EGL_SAMPLE_BUFFERS, samples > 0 ? 1 : 0,
                               EGL_SAMPLES, samples, EGL_NONE};
  EGLConfig configs[64];
  EGLint count = 0;
  if (!eglChooseConfig(display_, attributes, configs, 64, &count) || count < 1) return false;
  // Deeper formats sort first; the one wanted has exactly 8 bits a colour
  // channel, and no alpha bits when none are asked for.
  EGLConfig config = nullptr;
  for (EGLint i = 0; i < count && !config; ++i) {
    EGLint red = 0;
    EGLint alpha = 0;
    eglGetConfigAttrib(display_, configs[i], EGL_RED_SIZE, &red);
    eglGetConfigAttrib(display_, configs[i], EGL_ALPHA_SIZE, &alpha);
    // A configuration with more alpha bits passes when alpha is wanted; without alpha, exactly 0
    // alpha bits are required.
    if (red == 8 && (alphaChannel_ ? alpha >= 8 : alpha == 0)) config = configs[i];
  }
  if (!config) return false;
  EGLContext context = eglCreateContext(display_, config, EGL_NO_CONTEXT, nullptr);
  if (context == EGL_NO_CONTEXT) return false;
  // The old context is replaced only after the new one exists, so a failed attempt keeps the
  // previous context and sample count.
  if (context_) eglDestroyContext(display_, context_);
  config_ = config;
  context_ = context;
  contextSamples_ = samples;
  return true;
}

PlatformWindow* OffscreenPlatform::CreateScreenWindow(const ScreenWindowRequest& request) {
  if (!context_ || window_ || !windowsAvailable) return nullptr;
  // The first window chooses the context's sample count, as with a real
  // window; multisample configurations the driver lacks are retried halved.
  int32_t samples = contextSamples_;
  // For example, a request of 8 samples on a driver that has only 4: tries 8, fails, then 4
  // succeeds, so samples is 4. A request of 3 tries 3 and then 1; with both failing the result is
  // 0, and a multisampled context is rebuilt without samples.
  if (windowsCreated == 0 && request.samples != contextSamples_) {
    samples = ChooseMultisamplePixelFormat(request.samples,
                                           [this](int32_t count) { return ChooseConfig(count); });
    if (samples == 0 && contextSamples_ != 0) ChooseConfig(0);
  }
  auto* window = new OffscreenWindow(*this, request, samples);
  if (!window->Valid()) {
    delete window;
    return nullptr;
  }
  window_ = window;
  ++windowsCreated;
  return window;
}

void OffscreenPlatform::DestroyScreenWindow(PlatformWindow* window) {
  // Any window other than the current one is ignored, so a second destroy of the same pointer does
  // nothing.
  if (!window || window != window_) return;
  if (destroyHook) destroyHook(*window_);
  delete window_;
  window_ = nullptr;
}

bool OffscreenPlatform::DispatchNextMessage() {
  // Only the front message is checked, so a later message with an earlier time still waits behind
  // it. The procedure may be given a null window when none exists.
  if (messages_.empty() || messages_.front().atMs > clock.NowMilliseconds()) return false;
  const Scripted next = messages_.front();
  messages_.pop_front();
  if (procedure_) procedure_(window_, next.message, next.param);
  return true;
}

bool OffscreenPlatform::WaitForMessage(int32_t timeoutMs) {
  if (DispatchNextMessage()) return true;
  // A negative timeout counts as 0. For example, at 100 ms with a 50 ms timeout: a message due at
  // 120 moves the clock to 120 and is handed over; one due at 200 moves the clock to 150 and the
  // call returns false.
  const double end = clock.NowMilliseconds() + (timeoutMs > 0 ? timeoutMs : 0);
  const bool comes = !messages_.empty() && messages_.front().atMs <= end;
  clock.WaitUntil(comes ? messages_.front().atMs : end);
  return comes && DispatchNextMessage();
}

void OffscreenPlatform::QueueMessage(WindowMessage message, int32_t param, double atMs) {
  messages_.push_back({message, param, atMs});
}

bool OffscreenPlatform::ReadKeyboard(uint8_t keys[256]) {
  if (!keyboardPresent) return false;
  std::memcpy(keys, keys_, sizeof keys_);
  return true;
}

void OffscreenPlatform::HoldKey(int32_t scanCode, bool held) {
  // Scan codes outside 0..255 are ignored; a held key sets bit 7, as ReadKeyboard's callers
  // expect.
  if (scanCode >= 0 && scanCode < 256) keys_[scanCode] = held ? 0x80 : 0;
}

void OffscreenPlatform::ReleaseAllKeys() { std::memset(keys_, 0, sizeof keys_); }

void OffscreenPlatform::HoldVirtualKey(int32_t virtualKey, bool held) {
  if (virtualKey >= 0 && virtualKey < 256) virtualKeys_[static_cast<size_t>(virtualKey)] = held;
}

bool OffscreenPlatform::AsyncKeyDown(int32_t virtualKey) {
  return virtualKey >= 0 && virtualKey < 256 && virtualKeys_[static_cast<size_t>(virtualKey)];
}

uint8_t OffscreenPlatform::KeyCharacter(int32_t scanCode) {
  return scanCode >= 0 && scanCode < 256 ? keyCharacters[scanCode] : 0;
}

MouseDevice* OffscreenPlatform::CreateMouseDevice() {
  return mouse.present ? new OffscreenMouse(mouse) : nullptr;
}

void OffscreenPlatform::GetPointerPosition(PlatformWindow* window, int32_t* x, int32_t* y) {
  *x = window ? Shifted(pointerX, -int64_t{windowLeft}) : pointerX;
  *y = window ? Shifted(pointerY, -int64_t{windowTop}) : pointerY;
}

void OffscreenPlatform::SetPointerPosition(PlatformWindow* window, int32_t x, int32_t y) {
  // The move is recorded as the program asked for it, before it is converted to screen
  // coordinates.
  pointerMoves.push_back({window != nullptr, x, y});
  pointerX = window ? Shifted(x, windowLeft) : x;
  pointerY = window ? Shifted(y, windowTop) : y;
}

JoystickDevice* OffscreenPlatform::CreateJoystickDevice(int32_t index) {
  if (index < 0 || index >= CountJoysticks()) return nullptr;
  // joysticks is a deque, so sticks added at either end leave this reference, held by the device,
  // valid.
  ScriptedJoystick& hand = joysticks[static_cast<size_t>(index)];
  return hand.opens ? new OffscreenJoystick(hand) : nullptr;
}

void* OffscreenPlatform::GetGlProcAddress(const char* name) {
  return reinterpret_cast<void*>(eglGetProcAddress(name));
}
