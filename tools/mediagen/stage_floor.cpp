#include "tools/mediagen/stage_floor.h"

#include <algorithm>

namespace {

constexpr FloorBand kBands[kStageCount] = {
    {70, 150}, {140, kNoLimit}, {35, kNoLimit}, {66, kNoLimit}, {65, kNoLimit}, {83, kNoLimit},
    {72, kNoLimit}, {47, 156}, {63, kNoLimit}, {42, kNoLimit}, {38, 180}, {65, 180},
    {70, 170}, {48, kNoLimit}, {25, kNoLimit}, {15, kNoLimit}, {117, kNoLimit}, {97, kNoLimit},
    {95, kNoLimit}, {20, kNoLimit}, {70, kNoLimit}, {78, 156}, {61, kNoLimit}, {83, kNoLimit},
    {84, kNoLimit}, {94, kNoLimit}, {61, 181}, {94, kNoLimit}, {70, kNoLimit}, {kNoLimit, kNoLimit},
    {123, kNoLimit}, {70, kNoLimit},
};

constexpr int kWalkTop = 0;
constexpr int kWalkBottom = 192;
constexpr int kScreenRows = 240;

}  // namespace

FloorBand FloorBandOf(int n) { return kBands[std::clamp(n, 0, kStageCount - 1)]; }

int LowestFighterY(int n) {
  const FloorBand band = FloorBandOf(n);
  return band.lowest == kNoLimit ? kWalkTop : std::max(band.lowest, kWalkTop);
}

int HighestFighterY(int n) {
  const FloorBand band = FloorBandOf(n);
  return band.highest == kNoLimit ? kWalkBottom : std::min(band.highest, kWalkBottom);
}

int GroundTopRow(int n) { return std::max(LowestFighterY(n) + kShadowTopOffset - 8, 20); }

int ForegroundTopRow(int n) {
  return std::min(HighestFighterY(n) + kShadowBottomOffset + 3, kScreenRows);
}
