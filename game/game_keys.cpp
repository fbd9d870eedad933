/*
 * Reads a key's state through the engine; held means exactly 1.
 */
#include "game/game_keys.h"

#include "game/engine_commands.h"

bool KeyHeld(double code) { return GETKEYSTATE(code) == 1; }
