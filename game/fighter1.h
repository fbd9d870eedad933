#pragma once
// Fighter 1, steered from the keyboard: arrows walk, W jumps, A punches,
// S kicks, D blocks while held.

// One step of the jump: the arc, the start on W, the angle's advance.
void JumpFighter1();
// A jump under way ends as at its landing, on its take-off depth: a new
// fight starts with fighter 1 on the floor.
void LandFighter1();
// The jump, attack and block keys.
void HandleFighter1Actions();
// Walking and every animation step of fighter 1.
void UpdateFighter1();
