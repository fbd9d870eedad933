#pragma once
#include <cstdint>

// The game's main routine: set-up, then one pass per displayed frame, each
// ending in exactly one frame command, until quit is set.

// Returns 0 once quit is set at the end of a pass.
int32_t GameMain();

// The passes of the three screens.
void SelectionPass();
void FightPass();
