#pragma once
// The whole media folder of the game, written in one go.

#include <string>

// Writes every media file under folder (which is created when missing);
// false with a message on standard error when a file cannot be written.
bool GenerateMedia(const std::string& folder);
