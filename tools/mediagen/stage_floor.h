#pragma once
// Where fighters can stand on each stage: the band of frame rows (fighter y)
// the game clamps them into, and the screen rows the ground must cover.

#include "game/stage_floor_band.h"

// Band of stage n (0..31, sprite 200 + n).
FloorBand FloorBandOf(int n);

// Fighter y range after the walking limits 0..192.
int LowestFighterY(int n);
int HighestFighterY(int n);

// A fighter frame at y has its shadow from y + 35 to y + 48 and its soles on
// row y + 43; the ground must cover these rows for every y in the band.
constexpr int kShadowTopOffset = 35;
constexpr int kShadowBottomOffset = 48;
constexpr int kSoleOffset = 43;

// First screen row of ground (the horizon) and the first row of the
// foreground strip below the band (240 when there is none).
int GroundTopRow(int n);
int ForegroundTopRow(int n);
