#include "game/game_assets.h"

#include "core/basic_string.h"
#include "game/engine_commands.h"
#include "game/game_media.h"
#include "game/game_variables.h"

namespace {

constexpr double kStageFiles = 32;
constexpr double kCharacterFiles = 16;

// "<folder><number>.png", a string of its own for every load: the load
// commands resolve names in place.
BasicString NumberedFile(const char* folder, double number) {
  return BasicString::Concat(BasicString::Concat(folder, number), ".png");
}

void LoadMedia() {
  LOADGLYPHSHEET("misc/smalfont.png", kGameFont);
  SELECTFONT(kGameFont);
  LOADSPRITE("misc/pause.png", kPauseSprite);
  LOADSPRITE("misc/selection.png", kSelectionSprite);
  LOADFRAMESTRIP("misc/defend.png", kDefendStrip, kFrameSize, kFrameSize);
  for (double n = 1; n <= kStageFiles; n += 1) {
    LOADSPRITE(NumberedFile("stages/bg", n), kFirstStage - 1 + n);
  }
  LOADSPRITE("misc/shadow.png", kShadowOfFighter1);
  LOADSPRITE("misc/shadow.png", kShadowOfFighter2);
  for (double n = 1; n <= kCharacterFiles; n += 1) {
    LOADFRAMESTRIP(NumberedFile("chars/", n), kFirstCharacter - 1 + n, kFrameSize, kFrameSize);
  }
  LOADEFFECT("sounds/punch.wav", kHitSoundSlot, 1);
}

}  // namespace

// Fields not named keep the values they have.
void SetGameStartValues() {
  FighterRecord& one = gameVariables.fighter1;
  one.baseFrame = 42;
  one.character = 5;
  one.facing = 1;
  one.ready = 1;
  one.frameOffset = 0;
  one.hits = 0;
  FighterRecord& two = gameVariables.fighter2;
  two.facing = -1;
  two.baseFrame = 36;
  two.ready = 1;
  two.frameOffset = 0;
  two.hits = 0;
  two.character = 4;
  two.x = 150;
  two.y = 110;
  gameVariables.stage = kFirstStage;
}

// No load result is examined: a missing file leaves its sprite empty.
void LoadGameAssets() {
  GameVariables& g = gameVariables;
  if (g.assetsLoaded == 0) {
    BLITSPRITE(kSplashSprite, 0, 0);
    SHOWFRAME();
    g.assetsLoaded = 1;
  }
  if (g.assetsLoaded == 1) {
    LoadMedia();
    SetGameStartValues();
    g.screenState = StateSelect;
  }
}
