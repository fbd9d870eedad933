/*
 * Checks that the fight and pause scenes draw the fighters in the right depth order, and that
 * fighter 1's animation offset resets once it stands idle. Composer builds the expected 320 x 240
 * picture by hand: it starts from the stage background and pastes media pictures in the order
 * given, each later paste covering the earlier ones. DifferingPixels then compares that picture's
 * RGB with a captured frame.
 */
#include "game/scene_drawing.h"

#include <string>
#include <vector>

#include "tests/game/logic_fixture.h"
#include "tests/game/support/media_pictures.h"
#include "tests/game/test_keys.h"

namespace {

// The picture the scene must show, built from the media files.
class Composer {
 public:
  Composer() {
    const MediaPicture& stage = LoadMediaPicture("stages/bg1.png");
    shot_.width = 320;
    shot_.height = 240;
    // The background is copied pixel for pixel, so the expected picture matches only when the
    // scene shows this stage unscaled.
    shot_.rgba = stage.rgba;
  }
  void Draw(const MediaPicture& picture, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t x,
            int32_t y) {
    for (int32_t py = 0; py < h; ++py)
      for (int32_t px = 0; px < w; ++px) {
        const int32_t dx = x + px, dy = y + py;
        // Pixels that land off the 320 x 240 screen are dropped, so a sprite partly off screen is
        // clipped rather than wrapped.
        if (dx < 0 || dy < 0 || dx >= 320 || dy >= 240) continue;
        const uint8_t* in = picture.At(sx + px, sy + py);
        // Alpha 0 means transparent; any other alpha copies the colour whole, with no blending.
        if (in[3] == 0) continue;
        uint8_t* out = &shot_.rgba[(size_t(dy) * 320 + dx) * 4];
        for (int c = 0; c < 3; ++c) out[c] = in[c];
      }
  }
  void Sprite(const std::string& file, int32_t x, int32_t y) {
    const MediaPicture& p = LoadMediaPicture(file);
    Draw(p, 0, 0, p.width, p.height, x, y);
  }
  void Frame(const std::string& file, int32_t frame, int32_t x, int32_t y) {
    // Frames sit 6 to a row, each 48 px square: frame 8 is read from (96, 48).
    Draw(LoadMediaPicture(file), 48 * (frame % 6), 48 * (frame / 6), 48, 48, x, y);
  }
  // Shadow, frame and, when blocking, the defend effect.
  void Fighter(const FighterRecord& f, double shadowY) {
    // The shown frame is the animation's base frame plus its offset, truncated to an integer.
    const int32_t frame = static_cast<int32_t>(f.baseFrame + f.frameOffset);
    // The shadow takes its own y, so a jumping fighter's shadow can stay at its take-off depth.
    Sprite("misc/shadow.png", static_cast<int32_t>(f.x) + 10, static_cast<int32_t>(shadowY) + 35);
    Frame(CharacterFile(static_cast<int32_t>(f.character)), frame, static_cast<int32_t>(f.x),
          static_cast<int32_t>(f.y));
    if (f.blocking == 1) {
      Frame("misc/defend.png", frame, static_cast<int32_t>(f.x), static_cast<int32_t>(f.y));
    }
  }
  const Screenshot& Shot() const { return shot_; }

 private:
  Screenshot shot_;
};

// Both shots are assumed to be the same size; alpha is ignored.
int32_t DifferingPixels(const Screenshot& a, const Screenshot& b) {
  int32_t count = 0;
  for (size_t i = 0; i < a.rgba.size(); i += 4)
    if (a.rgba[i] != b.rgba[i] || a.rgba[i + 1] != b.rgba[i + 1] || a.rgba[i + 2] != b.rgba[i + 2])
      ++count;
  return count;
}

using SceneTest = GameLogicTest;

TEST_F(SceneTest, FightersAreDrawnInDepthOrder) {
  struct Case {
    double oneY, twoY, jumping, jumpBase;
    bool fighter1OnTopInFight, fighter1OnTopInPause;
  };
  const Case cases[] = {
      {110, 100, 0, 0, true, true},
      {100, 110, 0, 0, false, false},
      {100, 100, 0, 0, false, true},  // equal y: the two scenes differ
      {0, 0, 0, 0, true, true},
      {80, 100, 1, 105, true, false},  // the take-off depth counts in a jump
  };
  for (const Case& c : cases) {
    // SetUp runs again so each case starts from fresh fighters.
    SetUp();
    one.x = 130;
    one.y = c.oneY;
    one.jumping = c.jumping;
    one.jumpBase = c.jumpBase;
    two.x = 140;
    two.y = c.twoY;
    // Fighter 2 blocks on frame 6, the first frame of the strip's second row, so the defend effect
    // is drawn too.
    two.blocking = 1;
    two.baseFrame = 6;
    for (bool paused : {false, true}) {
      Composer expected;
      const bool oneOnTop = paused ? c.fighter1OnTopInPause : c.fighter1OnTopInFight;
      // A jumping fighter's shadow stays on the ground, except when paused.
      const double shadowY = !paused && c.jumping != 0 ? c.jumpBase : c.oneY;
      // The fighter on top is drawn last, so fighter 2 goes first when fighter 1 must cover it.
      if (oneOnTop) expected.Fighter(two, two.y);
      expected.Fighter(one, shadowY);
      if (!oneOnTop) expected.Fighter(two, two.y);
      if (paused) expected.Sprite("misc/pause.png", 0, 0);
      const Screenshot shot = CaptureNextFrame(paused ? DrawPauseScene : DrawFightScene);
      EXPECT_EQ(DifferingPixels(shot, expected.Shot()), 0) << c.oneY << " " << paused;
    }
  }
}

// While fighter 1 holds Left or punches, its offset is kept; in the first idle frame it drops to
// 0.
TEST_F(SceneTest, AnIdleFighter1ShowsItsAnimationsFirstFrame) {
  one.frameOffset = 2;
  two.frameOffset = 2;
  Hold({keys::kLeft});
  CaptureNextFrame(DrawFightScene);
  EXPECT_EQ(one.frameOffset, 2);
  Hold({});
  one.punching = 1;
  CaptureNextFrame(DrawFightScene);
  EXPECT_EQ(one.frameOffset, 2);
  one.punching = 0;
  CaptureNextFrame(DrawFightScene);
  EXPECT_EQ(one.frameOffset, 0);
  EXPECT_EQ(two.frameOffset, 2);  // fighter 2 keeps the offset it stopped on
}

}  // namespace
