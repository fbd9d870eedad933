#include "desktop/media/media_window.h"

void CloseMediaWindow(MediaWindow* window) {
  if (!window) return;
  window->Stop();
  delete window;
}
