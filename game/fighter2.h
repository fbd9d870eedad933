#pragma once
// Fighter 2, steered by the computer: it walks toward fighter 1 and, while
// the two shadows overlap, attacks at random and blocks fighter 1's
// attacks. The keypad moves it too and triggers its actions directly.

// One pass of fighter 2; runs before fighter 1's keys and movement.
void UpdateFighter2();
