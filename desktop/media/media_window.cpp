#include "desktop/media/media_window.h"

#include "desktop/media/music_player.h"

namespace {

MediaWindow* OpenBuiltInPlayer(PlatformWindow*, uint32_t style, const char* fileName) {
  // Movies need a player with a picture; until one is registered they
  // cannot be opened.
  if (style & kChildWindowStyle) return nullptr;
  return MusicPlayer::Open(fileName);
}

MediaWindowFactory currentFactory = OpenBuiltInPlayer;

}  // namespace

MediaWindow* CreateMediaWindow(PlatformWindow* parent, uint32_t style, const char* fileName) {
  return currentFactory(parent, style, fileName);
}

void CloseMediaWindow(MediaWindow* window) { delete window; }

MediaWindowFactory SetMediaWindowFactory(MediaWindowFactory factory) {
  const MediaWindowFactory previous = currentFactory;
  currentFactory = factory ? factory : OpenBuiltInPlayer;
  return previous;
}
