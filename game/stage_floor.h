#pragma once
// Keeps both fighters on the current stage's floor band.

// Fighter 1 first, then fighter 2: y raised to the band's lowest value, then
// lowered to its highest, where the stage has them.
void ClampToStageFloor();
