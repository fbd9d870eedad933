#pragma once
// The placement list: the shown top-level windows with their client sizes,
// taken before a display-mode change so that leaving full screen can put
// them back. Nothing takes the snapshot yet, so the list stays empty and a
// restore only waits.

#include <cstdint>

class DesktopPlatform;
class PlatformWindow;

inline constexpr int32_t kPlacementLimit = 256;
inline constexpr uint32_t kPlacementSettleMs = 500;

struct WindowPlacement {
  PlatformWindow* window;
  int32_t width;
  int32_t height;
};

struct PlacementList {
  WindowPlacement entries[kPlacementLimit];
  int32_t count;
};

// Process-wide, empty until SaveOtherWindowPlacements.
extern PlacementList placementList;

// Clears the list and remembers every shown window the platform sees.
void SaveOtherWindowPlacements(DesktopPlatform& platform);
// Adds window when it is shown and the list has room; true to go on.
bool RememberWindowPlacement(PlatformWindow* window);
// Gives each remembered window that still exists its saved size again.
void RestoreOtherWindowPlacements(DesktopPlatform& platform);
// Restores, lets the desktop settle for kPlacementSettleMs, restores again.
void RestoreWindowPlacementsTwice(DesktopPlatform& platform);
