// The whole game on the handheld program, on the model of its machine: the
// game's media on the card, the keys of the desktop scenarios held as the
// pad's buttons, every frame captured as the display scans it out. Frame n
// is the frame pass n shows; pass 1 shows the splash and loads, pass 2 is
// the first selection pass.

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "desktop/image/read_image_file.h"
#include "game/game_main.h"
#include "game/game_variables.h"
#include "tests/handheld_game/handheld_game_fixture.h"

namespace {

using namespace keys;

// ShowFrame sets quit once the count reaches kFrameLimit, so a script that never ends the game
// still stops after 3000 frames.
constexpr int32_t kFirstSelectionFrame = 2;
constexpr int32_t kFrameLimit = 3000;
constexpr int32_t kModeChangeFrames = 5;

// A frame as the display showed it.
using Shot = std::vector<uint16_t>;

// A picture of the media as the game loads it (keyed on 0x8000FF), in
// RGB565 with its transparent pixels marked.
struct Picture565 {
  // The pixels and opaque vectors both hold width * height entries, row by row at index y * width
  // + x. A picture that could not be read keeps width 0 and both vectors empty.
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint16_t> pixels;
  std::vector<bool> opaque;
};

// Pictures are cached by name for the whole test program. try_emplace inserts an empty entry
// before the read, so a failed read leaves that empty picture cached and it is never read again.
// Callers such as StageShownIn skip a width of 0. References stay valid because std::map nodes do
// not move.
const Picture565& LoadMedia(const std::string& name) {
  static std::map<std::string, Picture565> cache;
  auto [it, added] = cache.try_emplace(name);
  if (!added) return it->second;
  RgbaImage image;
  // Read through the card, as the program reads it.
  const std::string path = "/mnt/sd/game/" + name;
  // Pixels of the key colour come back with alpha 0 and are marked transparent below. On failure,
  // the empty entry already in the cache is returned.
  if (!ReadImageFile(image, path.c_str(), 0x8000FF)) return it->second;
  Picture565& p = it->second;
  p.width = image.width;
  p.height = image.height;
  for (int32_t y = 0; y < image.height; ++y)
    for (int32_t x = 0; x < image.width; ++x) {
      const uint8_t* c = image.PixelAt(x, y);
      // The first byte keeps its top five bits at bits 11..15, the second byte its top six bits at
      // 5..10, and the third byte its top five bits at 0..4. For example, (0xFF, 0x80, 0x00) gives
      // 31<<11 | 32<<5 | 0 = 0xFC00.
      p.pixels.push_back(static_cast<uint16_t>((c[0] >> 3) << 11 | (c[1] >> 2) << 5 | c[2] >> 3));
      p.opaque.push_back(c[3] != 0);
    }
  return p;
}

// compared lets a test confirm that the area was really examined, as the splash test does by
// expecting 320 * 240. differing counts the compared pixels whose value is not exactly equal.
struct Match {
  int32_t compared = 0;
  int32_t differing = 0;
};

// The opaque pixels of the picture's area (sx, sy, w, h) against the shot
// at (dx, dy), those on the screen.
Match MatchPicture(const Shot& shot, const Picture565& p, int32_t sx, int32_t sy, int32_t w,
                   int32_t h, int32_t dx, int32_t dy) {
  Match m;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const int32_t px = sx + x, py = sy + y, X = dx + x, Y = dy + y;
      // Pixels past the picture's edges, or off the 320 x 240 shot, are skipped. This lets an area
      // hang over either one; with dx = -3, the first three columns are never read.
      if (px >= p.width || py >= p.height || X < 0 || X >= 320 || Y < 0 || Y >= 240) continue;
      const size_t i = static_cast<size_t>(py) * p.width + px;
      if (!p.opaque[i]) continue;
      ++m.compared;
      m.differing += shot[static_cast<size_t>(Y) * 320 + X] != p.pixels[i] ? 1 : 0;
    }
  return m;
}

// Frame k of a 48 x 48 strip with its top-left corner at (x, y).
Match MatchFrame(const Shot& shot, const std::string& strip, int32_t k, int32_t x, int32_t y) {
  const Picture565& p = LoadMedia(strip);
  // Frames are laid out left to right, then top to bottom. In a strip 480 wide, perRow is 10, so
  // frame 42 sits in column 2, row 4, and is read from source (96, 192).
  const int32_t perRow = p.width / 48;
  return MatchPicture(shot, p, (k % perRow) * 48, (k / perRow) * 48, 48, 48, x, y);
}

// The stage sprite (200..231) whose picture, stretched into the rectangle,
// is closest to the shot there.
int32_t StageShownIn(const Shot& shot, int32_t x, int32_t y, int32_t w, int32_t h) {
  int32_t best = -1;
  int64_t bestDistance = 0;
  // Stage files bg1..bg32 stand for sprites 200..231, hence the 199 + n below. A missing file is
  // skipped.
  for (int32_t n = 1; n <= 32; ++n) {
    const Picture565& stage = LoadMedia("stages/bg" + std::to_string(n) + ".png");
    if (stage.width == 0) continue;
    int64_t distance = 0;
    // Every fifth pixel is sampled, starting at offset 2, and mapped to the stage picture by
    // nearest-neighbour scaling. With h = 150 and a stage 240 high, sample row 2 reads stage row 2
    // * 240 / 150 = 3.
    for (int32_t py = 2; py < h; py += 5)
      for (int32_t px = 2; px < w; px += 5) {
        const uint16_t got = shot[static_cast<size_t>(y + py) * 320 + x + px];
        const uint16_t want = stage.pixels[static_cast<size_t>(py * stage.height / h) *
                                               stage.width + px * stage.width / w];
        // The distance is the sum of the absolute differences of the 5-bit, 6-bit and 5-bit
        // fields.
        distance += std::abs((got >> 11) - (want >> 11)) +
                    std::abs(((got >> 5) & 0x3F) - ((want >> 5) & 0x3F)) +
                    std::abs((got & 0x1F) - (want & 0x1F));
      }
    // The comparison is strict, so on a tie the lowest-numbered stage wins.
    if (best < 0 || distance < bestDistance) {
      best = 199 + n;
      bestDistance = distance;
    }
  }
  return best;
}

class HandheldScenarioTest;

// shot refers to a vector local to ShowFrame and lives only during the script call. Tests copy it,
// as in splash = frame.shot, to keep it.
struct Frame {
  int32_t number;
  const Shot& shot;
  HandheldScenarioTest& test;
  void Hold(std::initializer_list<int32_t> keys) const;
  void EndGame() const { gameVariables.quit = 1; }
};

class HandheldScenarioTest : public HandheldGameTest {
 protected:
  // GameMain runs the whole game loop, and ShowFrame is called for each displayed frame from
  // inside it. script_ is cleared afterwards, so frames shown later, such as during shutdown,
  // reach no script.
  void Run(std::function<void(const Frame&)> script) {
    script_ = std::move(script);
    // The game's SCREENMODE shows five frames on the handheld first.
    shown_ = -kModeChangeFrames;
    GameMain();
    script_ = nullptr;
  }

  void ShowFrame(const uint16_t* pixels) override {
    if (!script_) return;
    // The first five frames only raise shown_ from -5 to 0 and are dropped; the sixth becomes
    // frame 1.
    if (++shown_ < 1) return;
    const Shot shot(pixels, pixels + 320 * 240);
    script_(Frame{shown_, shot, *this});
    // The limit is checked after the script runs, so frame 3000 is still handed to it.
    if (shown_ >= kFrameLimit) gameVariables.quit = 1;
  }

 public:
  // This is public because Frame calls it, while HoldKeys is protected in the fixture.
  void Hold(std::initializer_list<int32_t> keys) { HoldKeys(keys); }

 protected:
  int32_t FramesShown() const { return shown_; }

  // These are references to the global fighter records, so a script reads their values as they
  // stand when each frame is shown.
  FighterRecord& one = gameVariables.fighter1;
  FighterRecord& two = gameVariables.fighter2;

 private:
  std::function<void(const Frame&)> script_;
  int32_t shown_ = 0;
};

// This is defined here because Frame was declared while HandheldScenarioTest was only
// forward-declared.
void Frame::Hold(std::initializer_list<int32_t> keys) const { test.Hold(keys); }

// Starts a fight with D, which the fight's first pass sees as a block.
void StartFight(const Frame& frame) {
  if (frame.number == kFirstSelectionFrame) frame.Hold({kD});
  if (frame.number == 3) frame.Hold({});
}

TEST_F(HandheldScenarioTest, SplashThenTheSelectionScreen) {
  Shot splash, selection;
  Run([&](const Frame& frame) {
    if (frame.number == 1) splash = frame.shot;
    if (frame.number == kFirstSelectionFrame) {
      selection = frame.shot;
      frame.EndGame();
    }
  });
  const Match m = MatchPicture(splash, LoadMedia("misc/splash.png"), 0, 0, 320, 240, 0, 0);
  EXPECT_EQ(m.compared, 320 * 240);
  EXPECT_EQ(m.differing, 0);
  EXPECT_EQ(StageShownIn(selection, 81, 48, 200, 150), 200);
  // The overlay around the stage preview and the fighters.
  const Picture565& overlay = LoadMedia("misc/selection.png");
  Match all;
  const int32_t bands[][4] = {{0, 0, 320, 160}, {0, 208, 320, 32}, {78, 160, 162, 48}};
  for (const auto& b : bands) {
    const Match part = MatchPicture(selection, overlay, b[0], b[1], b[2], b[3], b[0], b[1]);
    all.compared += part.compared;
    all.differing += part.differing;
  }
  EXPECT_GT(all.compared, 10000);
  EXPECT_EQ(all.differing, 0);
}

TEST_F(HandheldScenarioTest, TabStepsTheStageAndShiftTheFighter) {
  std::vector<double> stages, characters;
  Shot after;
  Run([&](const Frame& frame) {
    if (frame.number == kFirstSelectionFrame) frame.Hold({kTab, kLeftShift});
    if (frame.number == 3) frame.Hold({kTab});  // left Shift tapped
    if (frame.number >= 3) {
      stages.push_back(gameVariables.stage);
      characters.push_back(one.character);
    }
    if (frame.number == 15) {
      after = frame.shot;
      frame.EndGame();
    }
  });
  // Frames 3..15 give 13 entries. Entries 10 and 11 are frames 13 and 14, the pair across which
  // stage and fighter both step.
  ASSERT_EQ(stages.size(), 13u);
  EXPECT_EQ(stages[10], 200);
  EXPECT_EQ(stages[11], 201);
  EXPECT_EQ(characters[10], 5);
  EXPECT_EQ(characters[11], 6);
  EXPECT_EQ(StageShownIn(after, 81, 48, 200, 150), 201);
}

TEST_F(HandheldScenarioTest, EnterStartsTheFightDrawnAtTruncatedPositions) {
  Shot first;
  double state = 0, paused14 = -1;
  Run([&](const Frame& frame) {
    if (frame.number == kFirstSelectionFrame) frame.Hold({kEnter});
    if (frame.number == 3) {
      frame.Hold({});
      first = frame.shot;
      state = gameVariables.screenState;
      EXPECT_DOUBLE_EQ(two.x, 149.3);
    }
    if (frame.number == 14) {
      paused14 = gameVariables.fightPaused;
      frame.EndGame();
    }
  });
  EXPECT_EQ(state, 2);
  EXPECT_EQ(paused14, 1);
  EXPECT_EQ(MatchPicture(first, LoadMedia("stages/bg1.png"), 100, 0, 220, 60, 100, 0).differing, 0);
  EXPECT_EQ(MatchFrame(first, "chars/2.png", 42, 0, 70).differing, 0);
  // Fighter 2 at 149.3 is drawn at 149 here (150 on the desktop).
  EXPECT_EQ(MatchFrame(first, "chars/1.png", 36, 149, 109).differing, 0);
}

TEST_F(HandheldScenarioTest, WalkingAndAJumpsArc) {
  std::vector<double> xs;
  int32_t takeOff = 0;
  double base = 0;
  Shot peak;
  Run([&](const Frame& frame) {
    StartFight(frame);
    if (frame.number == 3) frame.Hold({kRight});
    // Frames 4..26 give 23 entries, and x is expected to grow by exactly one each pass, from 1 to
    // 23.
    if (frame.number >= 4 && frame.number <= 26) xs.push_back(one.x);
    if (frame.number == 26) {
      frame.Hold({kW});
      takeOff = frame.number + 1;
    }
    // takeOff is 27: W is held during frame 26 and released here. The peak is checked at frame 57
    // and the landing at frame 87.
    if (frame.number == takeOff) {
      frame.Hold({});
      base = one.jumpBase;
    }
    if (takeOff != 0 && frame.number == takeOff + 30) {
      peak = frame.shot;
      EXPECT_EQ(one.y, base - 50);
    }
    if (takeOff != 0 && frame.number == takeOff + 60) {
      EXPECT_EQ(one.jumping, 0);
      frame.EndGame();
    }
  });
  ASSERT_EQ(xs.size(), 23u);
  for (size_t i = 0; i < xs.size(); ++i) EXPECT_EQ(xs[i], static_cast<double>(i + 1));
  EXPECT_EQ(base, 70);
  EXPECT_EQ(MatchFrame(peak, "chars/2.png", 42, 23, 20).differing, 0);
  const Picture565& shadow = LoadMedia("misc/shadow.png");
  EXPECT_EQ(MatchPicture(peak, shadow, 0, 0, shadow.width, shadow.height, 33, 105).differing, 0);
}

TEST_F(HandheldScenarioTest, APunchThatLandsCountsAHit) {
  int32_t hitFrame = 0;
  Run([&](const Frame& frame) {
    StartFight(frame);
    // This guard ignores any frame shown after the hit was recorded.
    if (frame.number < 3 || hitFrame != 0) return;
    if (two.hits == 1) {
      hitFrame = frame.number;
      EXPECT_EQ(two.knockedBack, 1);
      frame.EndGame();
      return;
    }
    // Close means two is at most 22 to the right and within 6 vertically. Until then, one walks
    // right and toward two's y.
    const bool close = two.x - one.x <= 22 && std::abs(two.y - one.y) < 6;
    if (!close) {
      frame.Hold({kRight, two.y < one.y ? kUp : kDown});
    } else if (one.punching == 0 && frame.number % 2 == 0) {
      frame.Hold({kA});
    } else {
      frame.Hold({});
    }
  });
  EXPECT_NE(hitFrame, 0) << "no punch landed";
}

TEST_F(HandheldScenarioTest, PauseBackToTheSelection) {
  int32_t pausedFrame = 0, selectionFrame = 0;
  Shot pauseShot;
  Run([&](const Frame& frame) {
    StartFight(frame);
    if (frame.number == 5) frame.Hold({kEnter});
    if (frame.number == 6) frame.Hold({});
    // The first paused frame holds Tab and returns, so the return to selection is looked for only
    // on later frames.
    if (pausedFrame == 0 && gameVariables.fightPaused == 1) {
      pausedFrame = frame.number;
      pauseShot = frame.shot;
      frame.Hold({kTab});
      return;
    }
    if (pausedFrame != 0 && gameVariables.screenState == 1) {
      selectionFrame = frame.number;
      frame.EndGame();
    }
  });
  EXPECT_EQ(pausedFrame, 17);
  EXPECT_EQ(MatchPicture(pauseShot, LoadMedia("misc/pause.png"), 0, 0, 320, 240, 0, 0).differing,
            0);
  EXPECT_NE(selectionFrame, 0);
}

TEST_F(HandheldScenarioTest, TheQuitCombinationEndsTheLoopAfterOneLastFrame) {
  int32_t quitFrame = 0;
  Run([&](const Frame& frame) {
    StartFight(frame);
    // The three keys are held from frame 10 and never released. Both quit and the frame count stop
    // at 11, so no frame follows the one that sets quit.
    if (frame.number == 10) frame.Hold({kLeftShift, kRightShift, kEnter});
    if (quitFrame == 0 && gameVariables.quit == 1) quitFrame = frame.number;
  });
  EXPECT_EQ(quitFrame, 11);
  EXPECT_EQ(FramesShown(), 11);
}

TEST_F(HandheldScenarioTest, TheQuitCombinationIsIgnoredOnTheSelectionScreen) {
  Run([&](const Frame& frame) {
    if (frame.number == kFirstSelectionFrame) frame.Hold({kLeftShift, kRightShift});
    // Both shifts stay held from frame 2, and quit is still 0 eighteen frames later.
    if (frame.number == 20) {
      EXPECT_EQ(gameVariables.quit, 0);
      frame.EndGame();
    }
  });
}

}  // namespace
