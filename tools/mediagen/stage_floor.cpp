/*
 * Turns each stage's floor band into the rows the stage painter needs. The band is clamped into
 * the walking range 0..192, and kNoFloorLimit stands for that range's edge. The shadow offsets
 * then place the horizon 8 rows above the highest shadow top and the foreground strip just below
 * the lowest shadow.
 */
#include "tools/mediagen/stage_floor.h"

#include <algorithm>

namespace {

constexpr int kWalkTop = 0;
constexpr int kWalkBottom = 192;
constexpr int kScreenRows = 240;

}  // namespace

// Stage numbers out of range take the nearest stage's band.
FloorBand FloorBandOf(int n) { return kStageFloorBands[std::clamp(n, 0, kStageCount - 1)]; }

int LowestFighterY(int n) {
  const FloorBand band = FloorBandOf(n);
  return band.lowest == kNoFloorLimit ? kWalkTop : std::max(band.lowest, kWalkTop);
}

int HighestFighterY(int n) {
  const FloorBand band = FloorBandOf(n);
  return band.highest == kNoFloorLimit ? kWalkBottom : std::min(band.highest, kWalkBottom);
}

// The horizon never rises above row 20.
int GroundTopRow(int n) { return std::max(LowestFighterY(n) + kShadowTopOffset - 8, 20); }

int ForegroundTopRow(int n) {
  // Capped at 240, which means no foreground strip.
  return std::min(HighestFighterY(n) + kShadowBottomOffset + 3, kScreenRows);
}
