/*
 * Tests SdlPlatform's window and GL context, its turning of pushed SDL window events into calls to
 * the window procedure, the screen-saver hold, resizing, the scan-code table, and X11's geometry
 * answer for a destroyed window. The fixture creates a fresh platform and a 320x240 window for
 * each test. It installs Record as the window procedure, so every dispatched message is appended
 * to the global received, and it drains all pending messages before the test body. PumpAll calls
 * DispatchNextMessage until that returns false.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <SDL2/SDL.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <cstdlib>

#include "desktop/platform/sdl_platform.h"
#include "desktop/platform/sdl_scan_codes.h"

namespace {

struct Received {
  WindowMessage message;
  int32_t param;
};
// This is global because Record is a plain function pointer with no context argument; SetUp clears
// it for each test.
std::vector<Received> received;

int32_t Record(PlatformWindow*, WindowMessage message, int32_t param) {
  received.push_back({message, param});
  return 0;
}

class SdlPlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    received.clear();
    platform = new SdlPlatform;
    ScreenWindowRequest request;
    request.title = "Kelvane";
    request.width = 320;
    request.height = 240;
    window = platform->CreateScreenWindow(request);
    ASSERT_NE(window, nullptr);
    // Record is installed before the drain, so leftover messages are recorded and then thrown
    // away.
    platform->SetWindowProcedure(Record);
    // Messages of windows an earlier test left behind are not this test's.
    PumpAll();
    received.clear();
  }
  void TearDown() override { delete platform; }

  void PushWindowEvent(Uint8 kind) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = kind;
    SDL_PushEvent(&event);
  }
  void PumpAll() {
    while (platform->DispatchNextMessage()) {
    }
  }

  SdlPlatform* platform = nullptr;
  PlatformWindow* window = nullptr;
};

TEST_F(SdlPlatformTest, OpensAWindowOfTheClientSizeWithADepthAndStencilContext) {
  EXPECT_EQ(window->ClientWidth(), 320);
  EXPECT_EQ(window->ClientHeight(), 240);
  EXPECT_STREQ(window->Title(), "Kelvane");
  window->SetTitle("Quorral");
  EXPECT_STREQ(window->Title(), "Quorral");
  // A new window starts hidden, and only Show makes it shown.
  EXPECT_FALSE(window->IsShown());
  window->Show();
  EXPECT_TRUE(window->IsShown());
  EXPECT_NE(glGetString(GL_VERSION), nullptr);
  GLint depth = 0;
  GLint stencil = 0;
  glGetIntegerv(GL_DEPTH_BITS, &depth);
  glGetIntegerv(GL_STENCIL_BITS, &stencil);
  // The context must have at least 24 depth bits and 8 stencil bits.
  EXPECT_GE(depth, 24);
  EXPECT_GE(stencil, 8);
  // A swap interval of 0 means buffer swaps do not wait for vertical sync.
  EXPECT_EQ(SDL_GL_GetSwapInterval(), 0);
}

TEST_F(SdlPlatformTest, FocusAndCloseEventsReachTheWindowProcedure) {
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  PumpAll();
  // Events arrive in push order: focus lost gives kActivate 0, focus gained gives kActivate 1, and
  // both the window close event and SDL_QUIT give kClose 0.
  std::vector<Received> wanted = {{WindowMessage::kActivate, 0},
                                  {WindowMessage::kActivate, 1},
                                  {WindowMessage::kClose, 0},
                                  {WindowMessage::kClose, 0}};
  std::vector<Received> relevant;
  // kEraseBackground messages can appear between these and are left out before the comparison.
  for (const Received& r : received) {
    if (r.message != WindowMessage::kEraseBackground) relevant.push_back(r);
  }
  ASSERT_EQ(relevant.size(), wanted.size());
  for (size_t i = 0; i < wanted.size(); ++i) {
    EXPECT_EQ(relevant[i].message, wanted[i].message) << i;
    EXPECT_EQ(relevant[i].param, wanted[i].param) << i;
  }
}

TEST_F(SdlPlatformTest, TheScreenSaverIsHeldOff) {
  platform->HoldOffScreenSaver(true);
  EXPECT_FALSE(SDL_IsScreenSaverEnabled());
}

TEST_F(SdlPlatformTest, ASizeChangeKeepsTheWindowAndItsContext) {
  GLuint texture = 0;
  // A texture created before the resize must still exist afterwards, which shows the resize kept
  // the same GL context.
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  window->ShowWindowed(640, 480);
  EXPECT_EQ(window->ClientWidth(), 640);
  EXPECT_TRUE(window->MakeCurrent());
  EXPECT_TRUE(glIsTexture(texture));
}

TEST(SdlScanCodes, MapToTheEnginesScanCodes) {
  const struct {
    int32_t sdl;
    int32_t engine;
  } cases[] = {{SDL_SCANCODE_ESCAPE, 1},  {SDL_SCANCODE_1, 2},      {SDL_SCANCODE_RETURN, 28},
               {SDL_SCANCODE_LALT, 56},   {SDL_SCANCODE_F4, 62},    {SDL_SCANCODE_SPACE, 57},
               {SDL_SCANCODE_A, 30},      {SDL_SCANCODE_Z, 44},     {SDL_SCANCODE_LSHIFT, 42},
               {SDL_SCANCODE_RSHIFT, 54}, {SDL_SCANCODE_UP, 200},   {SDL_SCANCODE_PAGEUP, 201},
               {SDL_SCANCODE_KP_ENTER, 156}, {SDL_SCANCODE_KP_8, 72}, {SDL_SCANCODE_TAB, 15},
               {SDL_SCANCODE_UNKNOWN, 0}, {-1, 0},                  {100000, 0}};
  // SDL_SCANCODE_UNKNOWN, negative values and values past the table all map to 0.
  for (const auto& c : cases) EXPECT_EQ(EngineScanCodeOfSdl(c.sdl), c.engine) << c.sdl;
}

// The GL driver asks the size of the window it draws into at every frame
// and takes the answer of a failed request as well: asked through the
// program's symbols, as the driver asks, a window that is gone has no size,
// never what the caller's memory held.
TEST(X11Geometry, AWindowThatIsGoneHasNoSize) {
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  const Window gone =
      XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 40, 30, 0, 0, 0);
  XDestroyWindow(display, gone);
  // XSync makes the server finish the destroy before the query is sent.
  XSync(display, False);
  using GetGeometry = Status (*)(Display*, Drawable, Window*, int*, int*, unsigned int*,
                                 unsigned int*, unsigned int*, unsigned int*);
  // The function is looked up with dlsym(RTLD_DEFAULT), so the call goes to whichever XGetGeometry
  // the process resolves, just as the driver's call does.
  const auto asked = reinterpret_cast<GetGeometry>(dlsym(RTLD_DEFAULT, "XGetGeometry"));
  ASSERT_NE(asked, nullptr);
  // A handler that returns 0 stops Xlib's default handler from running on the expected error; the
  // default one exits the process. The earlier handler is restored right after the call.
  const XErrorHandler before = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  // Every output starts at 77, so the checks below show the values were overwritten with 0 and did
  // not keep the caller's memory.
  Window root = 77;
  int x = 77, y = 77;
  unsigned int width = 77, height = 77, border = 77, depth = 77;
  EXPECT_EQ(asked(display, gone, &root, &x, &y, &width, &height, &border, &depth), 0);
  XSetErrorHandler(before);
  EXPECT_EQ(width, 0u);
  EXPECT_EQ(height, 0u);
  EXPECT_EQ(depth, 0u);
  EXPECT_EQ(x, 0);
  XCloseDisplay(display);
}

}  // namespace
