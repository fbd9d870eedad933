#include "desktop/platform/sdl_platform.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <new>

#include "desktop/platform/library_leaks.h"
#include "desktop/platform/multisample_format.h"
#include "desktop/platform/sdl_end_signals.h"
#include "desktop/platform/sdl_joystick.h"
#include "desktop/platform/sdl_mouse.h"
#include "desktop/platform/sdl_scan_codes.h"
#include "desktop/platform/sdl_x11.h"

// Once another client destroyed the window (gone), nothing is asked of the
// server about it: SDL's X11 code reads the answer of a failed request as
// if it had come, and may then wait for ever for a window's mapping or
// unmapping that a destroyed window never sends.
class SdlPlatform::Window : public PlatformWindow {
 public:
  Window(SDL_Window* window, void* context, int32_t samples, uint64_t* swaps)
      : window_(window),
        xwindow_(X11WindowOf(window)),
        context_(context),
        samples_(samples),
        swaps_(swaps) {}
  ~Window() override {
    // SDL hides a window it holds for shown before destroying it.
    if (gone) ForgetShownX11Window(window_);
    SDL_DestroyWindow(window_);
  }

  void SetTitle(const char* text) override {
    if (!gone) SDL_SetWindowTitle(window_, text);
  }
  const char* Title() const override { return SDL_GetWindowTitle(window_); }
  int32_t ClientWidth() const override { return Size().w; }
  int32_t ClientHeight() const override { return Size().h; }
  int32_t SampleCount() const override { return samples_; }
  void Show() override {
    if (!gone) SDL_ShowWindow(window_);
  }
  void Hide() override {
    if (!gone) SDL_HideWindow(window_);
  }
  void Raise() override {
    if (gone) return;
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
  }
  bool IsShown() const override {
    return !gone && (SDL_GetWindowFlags(window_) & SDL_WINDOW_SHOWN) != 0;
  }
  bool IsFullscreen() const override {
    return !gone && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  }

  bool EnterFullscreen(int32_t width, int32_t height) override {
    if (gone) return false;
    SDL_DisplayMode wanted{};
    wanted.w = width;
    wanted.h = height;
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window_);
    if (SDL_GetClosestDisplayMode(display < 0 ? 0 : display, &wanted, &mode) == nullptr) return false;
    if (mode.w != width || mode.h != height) return false;
    SDL_SetWindowSize(window_, width, height);
    if (SDL_SetWindowDisplayMode(window_, &mode) != 0) return false;
    if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN) != 0) return false;
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
    return true;
  }

  void ShowWindowed(int32_t width, int32_t height) override {
    if (gone) return;
    if (IsFullscreen()) SDL_SetWindowFullscreen(window_, 0);
    SDL_SetWindowSize(window_, width, height);
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
  }

  // The context stays current where it was; there is nothing left to draw in.
  bool MakeCurrent() override { return !gone && SDL_GL_MakeCurrent(window_, context_) == 0; }
  void SwapBuffers() override {
    ++*swaps_;
    if (!gone) SDL_GL_SwapWindow(window_);
  }

  uint32_t Id() const { return SDL_GetWindowID(window_); }
  SDL_Window* Handle() const { return window_; }
  unsigned long XWindow() const { return xwindow_; }

  // Destroyed by another client, as the server told or an error showed.
  bool gone = false;
  // The close message for it was handed on.
  bool told = false;

 private:
  struct Extent {
    int w, h;
  };
  Extent Size() const {
    Extent e{0, 0};
    SDL_GetWindowSize(window_, &e.w, &e.h);
    return e;
  }

  SDL_Window* window_;
  unsigned long xwindow_;  // 0 off X11
  void* context_;
  int32_t samples_;
  uint64_t* swaps_;  // the platform's count of frames shown
};

namespace {

// Drivers that show nothing; SDL falls back on them when no window system
// answers.
bool ShowsNothing(const char* driver) {
  for (const char* blind : {"offscreen", "dummy", "evdev"}) {
    if (driver && std::strcmp(driver, blind) == 0) return true;
  }
  return false;
}

}  // namespace

SdlPlatform::SdlPlatform() {
  static const char* const leakList = __lsan_default_suppressions();
  (void)leakList;
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
  videoReady_ = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
  // Asked for no driver by name, only a display will do: a window nobody
  // can see would keep the program running unseen until it is killed.
  const char* named = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (videoReady_ && !(named && *named) && ShowsNothing(SDL_GetCurrentVideoDriver())) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    videoReady_ = false;
    SDL_SetError("no window system, and SDL_VIDEODRIVER names no driver");
  }
  if (!videoReady_) std::fprintf(stderr, "No display (%s)\n", SDL_GetError());
  if (videoReady_) {
    SDL_AddEventWatch(NotePress, this);
    SDL_SetEventFilter(KeepWindowEnds, this);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  }
  HoldSdlEndSignals();
}

SdlPlatform::~SdlPlatform() {
  for (Window*& w : windows_) {
    delete w;
    w = nullptr;
  }
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (hapticReady_) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
  if (joystickState_ == 1) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  ReleaseSdlEndSignals();
  if (videoReady_) {
    SDL_EventState(SDL_SYSWMEVENT, SDL_DISABLE);
    SDL_SetEventFilter(nullptr, nullptr);
    SDL_DelEventWatch(NotePress, this);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }
}

SDL_Window* SdlPlatform::CreateWithContext(const ScreenWindowRequest& request, int32_t samples) {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 0 ? samples : 0);
  const int w = request.width > 0 ? request.width : 640;
  const int h = request.height > 0 ? request.height : 480;
  SDL_Window* window =
      SDL_CreateWindow(request.title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                       SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!window) return nullptr;
  if (!context_) context_ = SDL_GL_CreateContext(window);
  if (!context_ || SDL_GL_MakeCurrent(window, context_) != 0) {
    SDL_DestroyWindow(window);
    return nullptr;
  }
  return window;
}

PlatformWindow* SdlPlatform::CreateScreenWindow(const ScreenWindowRequest& request) {
  if (!videoReady_) return nullptr;
  size_t slot = 0;
  while (slot < 4 && windows_[slot]) ++slot;
  if (slot == 4) return nullptr;
  SDL_Window* window = nullptr;
  const int32_t samples = ChooseMultisamplePixelFormat(request.samples, [&](int32_t count) {
    window = CreateWithContext(request, count);
    return window != nullptr;
  });
  if (!window) window = CreateWithContext(request, 0);
  if (!window) return nullptr;
  SDL_GL_SetSwapInterval(0);
  WatchX11Window(window);
  windows_[slot] = new Window(window, context_, samples, &swaps_);
  return windows_[slot];
}

void SdlPlatform::DestroyScreenWindow(PlatformWindow* window) {
  for (Window*& w : windows_) {
    if (w != window || !w) continue;
    delete w;
    w = nullptr;
  }
}

void SdlPlatform::EnumerateWindows(bool (*visit)(PlatformWindow* window)) {
  for (Window* w : windows_) {
    if (w && !visit(w)) return;
  }
}

bool SdlPlatform::IsWindow(const PlatformWindow* window) {
  for (const Window* w : windows_) {
    if (w && w == window) return true;
  }
  return false;
}

SdlPlatform::Window* SdlPlatform::FindWindow(uint32_t windowId) {
  for (Window* w : windows_) {
    if (w && w->Id() == windowId) return w;
  }
  for (Window* w : windows_) {
    if (w) return w;
  }
  return nullptr;
}

// A window another client destroyed is closed ahead of the messages still
// queued: they are about a window that is no more.
bool SdlPlatform::DispatchNextMessage() {
  if (!videoReady_) return false;
  if (DispatchWindowGone()) return true;
  SDL_Event event;
  NotePumped();
  if (!SDL_PollEvent(&event)) return AskAfterFailedWindows() && DispatchWindowGone();
  Dispatch(event);
  return true;
}

// SDL sleeps in poll() on the display connection until an event or the
// timeout; with a joystick open it polls every millisecond instead.
bool SdlPlatform::WaitForMessage(int32_t timeoutMs) {
  if (timeoutMs < 0) timeoutMs = 0;
  if (!videoReady_) {
    clock_.Sleep(static_cast<uint32_t>(timeoutMs));
    return false;
  }
  if (DispatchWindowGone()) return true;
  SDL_Event event;
  const bool came = SDL_WaitEventTimeout(&event, timeoutMs) != 0;
  NotePumped();
  if (!came) return AskAfterFailedWindows() && DispatchWindowGone();
  Dispatch(event);
  return true;
}

// Another client may destroy a window outright. The server tells its
// clients at once (DestroyNotify), which SDL hands on only as a window
// manager's event: of those, the filter keeps the end of one of our windows
// and marks the window gone as SDL takes the event in, so nothing is asked
// of it from then on; SDL's own handling of what came before (the window's
// unmapping) is done by then.
int SdlPlatform::KeepWindowEnds(void* self, SDL_Event* event) {
  if (event->type != SDL_SYSWMEVENT) return 1;
  const unsigned long destroyed = X11WindowDestroyedBy(*event);
  if (destroyed == 0) return 0;
  for (Window* w : static_cast<SdlPlatform*>(self)->windows_) {
    if (!w || w->XWindow() != destroyed) continue;
    w->gone = true;
    return 1;
  }
  return 0;
}

// What no event tells: a window whose request failed is asked after.
bool SdlPlatform::AskAfterFailedWindows() {
  bool found = false;
  for (Window* w : windows_) {
    if (!w || w->gone || !TakeX11WindowError(w->Handle())) continue;
    if (X11WindowIsGone(w->Handle())) w->gone = found = true;
  }
  return found;
}

// A window that is gone is closed as a window manager closes it, once.
bool SdlPlatform::DispatchWindowGone() {
  for (Window* w : windows_) {
    if (!w || !w->gone || w->told) continue;
    w->told = true;
    if (procedure_) procedure_(w, WindowMessage::kClose, 0);
    return true;
  }
  return false;
}

void SdlPlatform::Dispatch(const SDL_Event& event) {
  if (event.type == SDL_SYSWMEVENT) {
    DispatchWindowGone();
    return;
  }
  if (!procedure_) return;
  if (event.type == SDL_QUIT) {
    procedure_(FindWindow(0), WindowMessage::kClose, 0);
  } else if (event.type == SDL_WINDOWEVENT) {
    Window* window = FindWindow(event.window.windowID);
    switch (event.window.event) {
      case SDL_WINDOWEVENT_FOCUS_GAINED:
        procedure_(window, WindowMessage::kActivate, 1);
        break;
      case SDL_WINDOWEVENT_FOCUS_LOST:
        procedure_(window, WindowMessage::kActivate, 0);
        break;
      case SDL_WINDOWEVENT_CLOSE:
        procedure_(window, WindowMessage::kClose, 0);
        break;
      case SDL_WINDOWEVENT_EXPOSED:
        procedure_(window, WindowMessage::kEraseBackground, 0);
        break;
      default:
        break;
    }
  }
}

// Every pump reads the display connection, a few system calls, and a game
// asks for key after key within a frame: the keys read in the same
// millisecond come from one pump.
void SdlPlatform::PumpUnlessFresh() {
  constexpr uint64_t kFreshTicks = 1000000;  // 1 ms of the nanosecond counter
  const uint64_t now = clock_.ReadCounter();
  if (lastPump_ != 0 && now - lastPump_ < kFreshTicks) return;
  SDL_PumpEvents();
  lastPump_ = now;
}

void SdlPlatform::NotePumped() { lastPump_ = clock_.ReadCounter(); }

bool SdlPlatform::ReadKeyboard(uint8_t keys[256]) {
  if (!videoReady_) return false;
  PumpUnlessFresh();
  int count = 0;
  const Uint8* state = SDL_GetKeyboardState(&count);
  std::memset(keys, 0, 256);
  for (int sc = 0; sc < count; ++sc) {
    if (!state[sc]) continue;
    const uint8_t code = EngineScanCodeOfSdl(sc);
    if (code != 0) keys[code] = 0x80;
  }
  return true;
}

void* SdlPlatform::GetGlProcAddress(const char* name) { return SDL_GL_GetProcAddress(name); }

namespace {
SDL_DisplayMode DesktopMode() {
  SDL_DisplayMode mode{};
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0) {
    mode.w = 0;
    mode.h = 0;
    mode.format = SDL_PIXELFORMAT_RGB888;
  }
  return mode;
}
}  // namespace

int32_t SdlPlatform::DesktopWidth() { return DesktopMode().w; }
int32_t SdlPlatform::DesktopHeight() { return DesktopMode().h; }
int32_t SdlPlatform::DesktopBitsPerPixel() {
  const int bits = SDL_BITSPERPIXEL(DesktopMode().format);
  return bits == 24 ? 32 : bits;
}

void SdlPlatform::ShowPointer(bool shown) {
  if (videoReady_) SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}

SDL_Window* SdlPlatform::HandleOf(PlatformWindow* window) const {
  for (Window* w : windows_) {
    if (w && w == window) return w->Handle();
  }
  return nullptr;
}

namespace {

// The character of an SDL key code: Latin-1 ones as they are (control
// characters included: the caller keeps what it wants), the keypad's as the
// characters on their caps; Delete types nothing.
uint8_t CharacterOfKey(SDL_Keycode key) {
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return static_cast<uint8_t>('1' + (key - SDLK_KP_1));
  switch (key) {
    case SDLK_KP_0: return '0';
    case SDLK_KP_PERIOD: return '.';
    case SDLK_KP_DIVIDE: return '/';
    case SDLK_KP_MULTIPLY: return '*';
    case SDLK_KP_MINUS: return '-';
    case SDLK_KP_PLUS: return '+';
    default: break;
  }
  if (key <= 0 || key > 255 || key == SDLK_DELETE) return 0;
  return static_cast<uint8_t>(key);
}

}  // namespace

uint8_t SdlPlatform::KeyCharacter(int32_t scanCode) {
  if (!videoReady_) return 0;
  const int32_t sdl = SdlScanCodeOfEngine(scanCode);
  if (sdl == SDL_SCANCODE_UNKNOWN) return 0;
  uint8_t c = CharacterOfKey(SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(sdl)));
  // Caps Lock is part of the layout's answer; Shift is applied by the caller.
  if ((SDL_GetModState() & KMOD_CAPS) && c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 32);
  return c;
}

MouseDevice* SdlPlatform::CreateMouseDevice() {
  return videoReady_ ? new (std::nothrow) SdlMouse : nullptr;
}

SDL_Window* SdlPlatform::AnyHandle() const {
  for (Window* w : windows_) {
    if (w) return w->Handle();
  }
  return nullptr;
}

// An answer of the server kept from before the pointer came over a window
// is of no use once it left again.
SDL_Window* SdlPlatform::WindowUnderPointer() {
  SDL_Window* focus = SDL_GetMouseFocus();
  for (Window* w : windows_) {
    if (!w || w->gone || w->Handle() != focus) continue;
    asked_.frame = UINT64_MAX;
    return focus;
  }
  return nullptr;
}

// A frame is the time to the next swap, and at most 1/60 s where no frame
// is shown (a wait, a loop that reads without showing).
bool SdlPlatform::AskServerForPointer(SDL_Window* window, X11Pointer* pointer) {
  constexpr uint64_t kFrameTicks = 16666667;  // of the nanosecond counter
  const uint64_t now = clock_.ReadCounter();
  if (asked_.frame != swaps_ || asked_.window != window || now - asked_.at >= kFrameTicks) {
    asked_.at = now;
    X11Pointer now;
    asked_.known = QueryX11Pointer(window, &now);
    asked_.frame = swaps_;
    asked_.window = window;
    asked_.windowX = now.windowX;
    asked_.windowY = now.windowY;
    asked_.screenX = now.screenX;
    asked_.screenY = now.screenY;
    asked_.buttons = now.buttons;
  }
  pointer->windowX = asked_.windowX;
  pointer->windowY = asked_.windowY;
  pointer->screenX = asked_.screenX;
  pointer->screenY = asked_.screenY;
  pointer->buttons = asked_.buttons;
  return asked_.known;
}

// Over one of our windows the pointer is where its events put it, however
// it was moved (through XTest too); elsewhere no event tells of it, and the
// server is asked; where there is no server to ask, SDL's record of it.
void SdlPlatform::GetPointerPosition(PlatformWindow* window, int32_t* x, int32_t* y) {
  SDL_Window* handle = HandleOf(window);
  if (videoReady_) PumpUnlessFresh();
  if (SDL_Window* under = videoReady_ ? WindowUnderPointer() : nullptr) {
    int32_t fx = 0;
    int32_t fy = 0;
    SDL_GetMouseState(&fx, &fy);
    if (under != handle) {
      int left = 0;
      int top = 0;
      SDL_GetWindowPosition(under, &left, &top);
      fx += left;
      fy += top;
      if (handle) SDL_GetWindowPosition(handle, &left, &top);
      if (handle) fx -= left, fy -= top;
    }
    *x = fx;
    *y = fy;
    return;
  }
  X11Pointer pointer;
  if (videoReady_ && AskServerForPointer(handle ? handle : AnyHandle(), &pointer)) {
    *x = handle ? pointer.windowX : pointer.screenX;
    *y = handle ? pointer.windowY : pointer.screenY;
    return;
  }
  int gx = 0;
  int gy = 0;
  if (videoReady_) SDL_GetGlobalMouseState(&gx, &gy);
  int left = 0;
  int top = 0;
  if (handle) SDL_GetWindowPosition(handle, &left, &top);
  *x = gx - left;
  *y = gy - top;
}

void SdlPlatform::SetPointerPosition(PlatformWindow* window, int32_t x, int32_t y) {
  if (!videoReady_) return;
  if (SDL_Window* handle = HandleOf(window)) {
    SDL_WarpMouseInWindow(handle, x, y);
  } else if (!window) {
    SDL_WarpMouseGlobal(x, y);
  }
}

namespace {

uint32_t PointerBitsOfSdl(Uint32 held) {
  return ((held & SDL_BUTTON_LMASK) ? kPointerLeft : 0) |
         ((held & SDL_BUTTON_RMASK) ? kPointerRight : 0) |
         ((held & SDL_BUTTON_MMASK) ? kPointerMiddle : 0);
}

}  // namespace

// Over our windows, as their events tell; elsewhere as the server told it
// this frame; with no server, as the system tells it for the whole screen.
uint32_t SdlPlatform::PointerButtons() {
  if (!videoReady_) return 0;
  PumpUnlessFresh();
  if (WindowUnderPointer()) return PointerBitsOfSdl(SDL_GetMouseState(nullptr, nullptr));
  X11Pointer pointer;
  if (AskServerForPointer(AnyHandle(), &pointer)) return pointer.buttons;
  return PointerBitsOfSdl(SDL_GetMouseState(nullptr, nullptr) |
                          SDL_GetGlobalMouseState(nullptr, nullptr));
}

uint32_t SdlPlatform::PointerPresses(uint32_t take) {
  if (!videoReady_) return 0;
  PumpUnlessFresh();
  return presses_.fetch_and(~take);
}

int SdlPlatform::NotePress(void* self, SDL_Event* event) {
  if (event->type != SDL_MOUSEBUTTONDOWN) return 1;
  uint32_t button = 0;
  switch (event->button.button) {
    case SDL_BUTTON_LEFT: button = kPointerLeft; break;
    case SDL_BUTTON_RIGHT: button = kPointerRight; break;
    case SDL_BUTTON_MIDDLE: button = kPointerMiddle; break;
    default: break;
  }
  static_cast<SdlPlatform*>(self)->presses_ |= button;
  return 1;
}

bool SdlPlatform::JoysticksReady() {
  if (joystickState_ == 0) {
    joystickState_ = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0 ? 1 : -1;
    // Without haptics the sticks still read; they only lose force feedback.
    if (joystickState_ == 1) hapticReady_ = SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0;
  }
  return joystickState_ == 1;
}

int32_t SdlPlatform::CountJoysticks() {
  if (!JoysticksReady()) return 0;
  const int count = SDL_NumJoysticks();
  return count > 0 ? count : 0;
}

JoystickDevice* SdlPlatform::CreateJoystickDevice(int32_t index) {
  return JoysticksReady() ? SdlJoystick::Open(index, &joysticks_) : nullptr;
}

void SdlPlatform::HoldOffScreenSaver(bool on) {
  if (on) {
    SDL_DisableScreenSaver();
  } else {
    SDL_EnableScreenSaver();
  }
}
