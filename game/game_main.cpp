/*
 * Runs the game: GameMain sets the screen and loads the splash and background sound, then calls
 * RunPass until quit is set. Each pass replays the background sound and dispatches on screenState.
 * A fight pass toggles pause on Enter, then either advances and draws the fight or draws the pause
 * overlay.
 */
#include "game/game_main.h"

#include "game/engine_commands.h"
#include "game/fighter1.h"
#include "game/fighter2.h"
#include "game/game_assets.h"
#include "game/game_keys.h"
#include "game/game_media.h"
#include "game/game_variables.h"
#include "game/hit_detection.h"
#include "game/latched_key.h"
#include "game/scene_drawing.h"
#include "game/stage_floor.h"
#include "game/volume_keys.h"

namespace {

constexpr double kFramesPerSecond = 60;
constexpr double kScreenWidth = 320;
constexpr double kScreenHeight = 240;
constexpr double kStartVolume = 0.7;

// Where the selection screen shows the stage and the two fighters.
constexpr double kPreviewX = 81;
constexpr double kPreviewY = 48;
constexpr double kPreviewWidth = 200;
constexpr double kPreviewHeight = 150;
constexpr double kFighter1IntroFrame = 82;
constexpr double kFighter2IntroFrame = 32;
constexpr double kFighter1PictureX = 30;
constexpr double kFighter2PictureX = 240;
constexpr double kPicturesY = 160;

bool StartKeyHeld() {
  return KeyHeld(kKeyEnter) || KeyHeld(kKeyLeftControl) || KeyHeld(kKeyA) || KeyHeld(kKeyD) ||
         KeyHeld(kKeyF);
}

bool QuitKeysHeld() {
  return KeyHeld(kKeyLeftShift) && KeyHeld(kKeyRightShift) && KeyHeld(kKeyEnter);
}

void TogglePauseOnEnter() {
  GameVariables& g = gameVariables;
  // Enter is latched, so one press flips the pause once; the quit combination also holds Enter and
  // so steps this latch too.
  if (StepLatchedKey(kKeyEnter, g.enterLatch, g.enterRepeat)) {
    g.fightPaused += 1;
    if (g.fightPaused > 1) g.fightPaused = 0;
  }
}

// Floor clamp first, hit detection after both fighters have moved, and drawing last, since
// DrawFightScene shows the frame that ends the pass.
void RunFight() {
  ClampToStageFloor();
  UpdateFighter2();
  HandleFighter1Actions();
  UpdateFighter1();
  DetectHits();
  HandleVolumeKeys();
  DrawFightScene();
}

void RunPause() {
  ClampToStageFloor();
  HandleVolumeKeys();
  DrawPauseScene();
  // Tab goes back to selection; fightPaused is left as it is.
  if (KeyHeld(kKeyTab)) gameVariables.screenState = StateSelect;
}

void RunPass() {
  GameVariables& g = gameVariables;
  // Slot 1 holds one copy: this fails while the background sound plays and
  // starts it again once it has ended.
  PLAYEFFECT(kBackgroundSoundSlot, 0, g.volume);
  if (g.screenState == StateLoading) {
    HandleVolumeKeys();
    LoadGameAssets();
  } else if (g.screenState == StateSelect) {
    SelectionPass();
  } else if (g.screenState == StateFight) {
    FightPass();
  }
}

}  // namespace

void SelectionPass() {
  GameVariables& g = gameVariables;
  BLITSPRITESTRETCHED(g.stage, kPreviewX, kPreviewY, kPreviewWidth, kPreviewHeight);
  HandleVolumeKeys();
  CycleStageOnTab();
  CycleCharactersOnShift();
  BLITSPRITE(kSelectionSprite, 0, 0);
  BLITFRAME(g.fighter1.character, kFighter1IntroFrame, kFighter1PictureX, kPicturesY);
  BLITFRAME(g.fighter2.character, kFighter2IntroFrame, kFighter2PictureX, kPicturesY);
  SHOWFRAME();
  if (StartKeyHeld()) {
    g.screenState = StateFight;
    // This stops the background sound too; the next pass's PLAYEFFECT starts it again.
    STOPALLEFFECTS();
    LandFighter1();
  }
}

// The quit combination ends the loop after this pass, which still runs.
void FightPass() {
  GameVariables& g = gameVariables;
  if (QuitKeysHeld()) g.quit = 1;
  TogglePauseOnEnter();
  // Checked after the toggle, and fightPaused is only 0 or 1, so each pass runs exactly one of the
  // two.
  if (g.fightPaused == 0) RunFight();
  if (g.fightPaused == 1) RunPause();
}

int32_t GameMain() {
  FRAMERATE(kFramesPerSecond);
  SCREENMODE(kScreenWidth, kScreenHeight, 0);
  ESCAPEQUITS(0);
  SETKEYCOLOR(kGameKeyColour);
  // Loaded before the loop because the first loading pass blits the splash and every pass plays
  // slot 1.
  LOADSPRITE("misc/splash.png", kSplashSprite);
  LOADEFFECT("sounds/1.wav", kBackgroundSoundSlot, 1);
  gameVariables.volume = kStartVolume;
  while (gameVariables.quit == 0) RunPass();
  return 0;
}
