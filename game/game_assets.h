#pragma once
// The loading screen: the splash shown for one frame, then every asset of
// the game loaded and the start values set.

void LoadGameAssets();

// The start values of both fighters and the stage, set once the assets are
// loaded.
void SetGameStartValues();
