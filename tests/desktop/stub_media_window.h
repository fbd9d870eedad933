#pragma once
// A player that plays nothing: every message succeeds and every query
// answers 0, except the source, which a player without a picture has not.
// Tests override what they watch.

#include "desktop/media/media_window.h"

class StubMediaWindow : public MediaWindow {
 public:
  int32_t Play() override { return 0; }
  int32_t SeekToStart() override { return 0; }
  int32_t Stop() override { return 0; }
  int32_t SetTimeFormat(const char*) override { return 0; }
  int32_t GetLength() override { return 0; }
  int32_t GetStart() override { return 0; }
  int32_t GetPosition() override { return 0; }
  int32_t SetVolume(int32_t) override { return 0; }
  int32_t GetSource(MediaRect*) override { return 1; }
  int32_t PutDestination(const MediaRect&) override { return 0; }
};
