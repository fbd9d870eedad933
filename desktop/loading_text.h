#pragma once
// The start-up's "Loading..." line, centred in the current font, shown at
// once; the same on both programs.

void ShowLoadingText();
