/*
 * Looks up the current stage's floor band and clamps each fighter's y into it, leaving open any
 * side marked kNoFloorLimit.
 */
#include "game/stage_floor.h"

#include "game/game_media.h"
#include "game/game_variables.h"
#include "game/stage_floor_band.h"

namespace {

// The band of a stage sprite; none for a number that names no stage.
const FloorBand* BandOfStage(double stage) {
  // Stage 200 is entry 0 and 231 entry 31; any other number gets no band and no clamping.
  for (int n = 0; n < kStageCount; ++n) {
    if (stage == kFirstStage + n) return &kStageFloorBands[n];
  }
  return nullptr;
}

void ClampIntoBand(FighterRecord& fighter, const FloorBand& band) {
  // Example: band {140, -1} raises y 100 to 140 and leaves y 190.
  if (band.lowest != kNoFloorLimit && fighter.y < band.lowest) fighter.y = band.lowest;
  if (band.highest != kNoFloorLimit && fighter.y > band.highest) fighter.y = band.highest;
}

}  // namespace

void ClampToStageFloor() {
  const FloorBand* band = BandOfStage(gameVariables.stage);
  if (!band) return;
  ClampIntoBand(gameVariables.fighter1, *band);
  ClampIntoBand(gameVariables.fighter2, *band);
}
