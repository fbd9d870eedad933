#pragma once
// The one table from SDL's scan codes to the engine's scan codes. Both name
// physical key positions, whatever the layout; the keypad keys keep their
// codes whether Num Lock is on or off.

#include <cstdint>

// The engine scan code of an SDL scan code; 0 for keys the engine has none for.
uint8_t EngineScanCodeOfSdl(int32_t sdlScanCode);

// The SDL scan code of an engine scan code (the first one, where two keys
// share a code); SDL_SCANCODE_UNKNOWN (0) for codes without a key.
int32_t SdlScanCodeOfEngine(int32_t engineScanCode);
