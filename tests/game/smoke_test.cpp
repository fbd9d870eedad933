/*
 * Runs the whole game from engine start-up and ends it at frame 300, or at the frame number given
 * in FR. It prints the time taken to frame 2 and to the end, then each logged sound start and
 * stop.
 */
#include <chrono>
#include <cstdlib>
#include "tests/game/game_fixture.h"
#include "game/game_variables.h"

TEST_F(GameFixture, Smoke) {
  game->StartEngineForGame();
  auto t0 = std::chrono::steady_clock::now();
  game->RunGame([&](const GameFrame& f) {
    // Frame 1 is the splash, so frame 2 is the first frame shown after it.
    if (f.number == 2) {
      auto t1 = std::chrono::steady_clock::now();
      printf("to selection %.1f ms\n", std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    if (f.number == (getenv("FR") ? atoi(getenv("FR")) : 300)) f.EndGame();
  });
  auto t2 = std::chrono::steady_clock::now();
  printf("frames %.1f ms\n", std::chrono::duration<double, std::milli>(t2 - t0).count());
  for (auto& e : game->soundLog) printf("sound %d %d %d\n", e.frame, e.slot, e.started);
}
