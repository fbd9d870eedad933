// Round trips to the X server that reading the mouse costs the desktop
// program, on an Xvfb of its own: a frame with 1, 100 and 10,000 reads of a
// button (GETMOUSEVALUE, then QUERYMOUSE), the pointer over the window and
// outside it, and an idle wait (15 passes, no input). Counted by putting a
// counter in front of libxcb's waits for a reply, where every Xlib round
// trip (SDL's, Mesa's, the engine's) ends, once for each request waited for:
//   mouse_trips - round trips of a frame's reads (and of the wait)
//   frame_trips - those of showing the frame, for comparison

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <stdlib.h>
#include <xcb/xcb.h>

#include <SDL2/SDL.h>

#include <atomic>
#include <cstdint>
#include <cstdio>

#include "core/engine_lifetime.h"
#include "core/engine_settings.h"
#include "desktop/engine_startup.h"
#include "desktop/frame_commands.h"
#include "desktop/input_commands.h"
#include "desktop/platform/sdl_platform.h"
#include "desktop/wait_commands.h"
#include "scene3d/zuvazede3z.h"
#include "tests/support/xvfb_server.h"

namespace {

std::atomic<uint64_t> roundTrips{0};
// Xlib may wait twice for one reply; a round trip is one request waited for.
std::atomic<uint64_t> lastWaited{0};

void CountWait(uint64_t request) {
  if (lastWaited.exchange(request) != request) ++roundTrips;
}

template <typename F>
F Real(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" void* xcb_wait_for_reply(xcb_connection_t* c, unsigned int request,
                                    xcb_generic_error_t** e) {
  static const auto real = Real<void* (*)(xcb_connection_t*, unsigned int, xcb_generic_error_t**)>(
      "xcb_wait_for_reply");
  CountWait(request);
  return real(c, request, e);
}

extern "C" void* xcb_wait_for_reply64(xcb_connection_t* c, uint64_t request,
                                      xcb_generic_error_t** e) {
  static const auto real = Real<void* (*)(xcb_connection_t*, uint64_t, xcb_generic_error_t**)>(
      "xcb_wait_for_reply64");
  CountWait(request);
  return real(c, request, e);
}

extern "C" xcb_generic_error_t* xcb_request_check(xcb_connection_t* c, xcb_void_cookie_t cookie) {
  static const auto real =
      Real<xcb_generic_error_t* (*)(xcb_connection_t*, xcb_void_cookie_t)>("xcb_request_check");
  ++roundTrips;
  return real(c, cookie);
}

namespace {

// The engine up on its own X server, for the whole run.
class Engine {
 public:
  bool Up() {
    if (started_) return true;
    if (!server_.Start()) return false;
    setenv("DISPLAY", server_.Display().c_str(), 1);
    platform_ = new SdlPlatform;
    engineSettings = EngineSettings{};
    engineSettings.screenWidth = 320;
    engineSettings.screenHeight = 240;
    engineSettings.framesPerSecond = 1000;  // the reads' cost, not the pacing
    StartEngine(platform_, nullptr, "", 1, "Quorral");
    started_ = engineSettings.renderer != nullptr;
    return started_;
  }
  // The pointer over the window, or outside it, as the events have it.
  void PutPointer(bool over) {
    if (over) {
      SDL_WarpMouseInWindow(SDL_GL_GetCurrentWindow(), 100, 100);
    } else {
      SDL_WarpMouseGlobal(2, 2);
    }
    for (int i = 0; i < 3; ++i) SHOWFRAME();
  }

 private:
  XvfbServer server_;
  SdlPlatform* platform_ = nullptr;
  bool started_ = false;
};

Engine engine;

void ReadsAFrame(benchmark::State& state) {
  if (!engine.Up()) {
    state.SkipWithError("no Xvfb");
    return;
  }
  const int64_t reads = state.range(0);
  const bool over = state.range(1) != 0;
  const bool query = state.range(2) != 0;
  engine.PutPointer(over);
  uint64_t mouse = 0;
  uint64_t frame = 0;
  double x = 0, y = 0, left = 0, right = 0;
  for (auto _ : state) {
    const uint64_t before = roundTrips;
    SHOWFRAME();
    const uint64_t shown = roundTrips;
    for (int64_t i = 0; i < reads; ++i) {
      if (query) {
        QUERYMOUSE(&x, &y, &left, &right);
      } else {
        benchmark::DoNotOptimize(GETMOUSEVALUE(3));
      }
    }
    frame += shown - before;
    mouse += roundTrips - shown;
  }
  const double frames = static_cast<double>(state.iterations());
  state.counters["mouse_trips"] = static_cast<double>(mouse) / frames;
  state.counters["frame_trips"] = static_cast<double>(frame) / frames;
  state.SetLabel(std::string(over ? "over the window" : "outside it") +
                 (query ? ", QUERYMOUSE" : ", GETMOUSEVALUE(3)"));
}
BENCHMARK(ReadsAFrame)
    ->ArgsProduct({{1, 100, 10000}, {1, 0}, {0, 1}})
    ->ArgNames({"reads", "over", "query"})
    ->Unit(benchmark::kMicrosecond);

void IdleWait(benchmark::State& state) {
  if (!engine.Up()) {
    state.SkipWithError("no Xvfb");
    return;
  }
  const bool over = state.range(0) != 0;
  engine.PutPointer(over);
  uint64_t trips = 0;
  for (auto _ : state) {
    const uint64_t before = roundTrips;
    WaitAnyInput();
    trips += roundTrips - before;
  }
  state.counters["mouse_trips"] = static_cast<double>(trips) / static_cast<double>(state.iterations());
  state.SetLabel(over ? "over the window" : "outside it");
}
BENCHMARK(IdleWait)->Arg(1)->Arg(0)->ArgName("over")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
