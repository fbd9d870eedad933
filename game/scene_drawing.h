#pragma once
// Drawing a fight: the stage, then each fighter's shadow, frame and defend
// effect in depth order; each ends the pass with the frame command.

// A running fight.
void DrawFightScene();
// A paused fight with the pause overlay over it.
void DrawPauseScene();
