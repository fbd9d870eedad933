/*
 * Keeps the client sizes of shown windows so they can be put back after a display-mode change.
 * SaveOtherWindowPlacements empties the process-wide list and walks the platform's windows through
 * RememberWindowPlacement. The restores resize only entries that IsWindow still confirms, since a
 * saved pointer may name a window destroyed since.
 */
#include "desktop/platform/window_placements.h"

#include "desktop/platform/desktop_platform.h"

PlacementList placementList{};

void SaveOtherWindowPlacements(DesktopPlatform& platform) {
  placementList.count = 0;
  platform.EnumerateWindows(RememberWindowPlacement);
}

bool RememberWindowPlacement(PlatformWindow* window) {
  if (window && window->IsShown() && placementList.count < kPlacementLimit) {
    placementList.entries[placementList.count++] = {window, window->ClientWidth(),
                                                    window->ClientHeight()};
  }
  // Returning true keeps the enumeration going to the last window; windows past kPlacementLimit
  // are silently left out.
  return true;
}

void RestoreOtherWindowPlacements(DesktopPlatform& platform) {
  for (int32_t i = 0; i < placementList.count; ++i) {
    const WindowPlacement& p = placementList.entries[i];
    if (platform.IsWindow(p.window)) p.window->ShowWindowed(p.width, p.height);
  }
}

void RestoreWindowPlacementsTwice(DesktopPlatform& platform) {
  RestoreOtherWindowPlacements(platform);
  platform.Clock().Sleep(kPlacementSettleMs);
  RestoreOtherWindowPlacements(platform);
}
