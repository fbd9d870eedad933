#pragma once
// Driving the test display's keyboard and mouse from outside, as a user
// would, through xdotool.

#include <SDL2/SDL.h>

#include <cstdlib>
#include <functional>
#include <string>

// Runs one xdotool command; false when it failed or there is no xdotool.
inline bool XdoTool(const std::string& arguments) {
  return std::system(("xdotool " + arguments + " >/dev/null 2>&1").c_str()) == 0;
}

// Asks again every few milliseconds until done() or two seconds pass.
inline bool Eventually(const std::function<bool()>& done) {
  const uint64_t deadline = SDL_GetTicks64() + 2000;
  while (!done()) {
    if (SDL_GetTicks64() > deadline) return false;
    SDL_Delay(5);
  }
  return true;
}
