#pragma once
// The one table from SDL's scan codes to the engine's scan codes.

#include <cstdint>

// The engine scan code of an SDL scan code; 0 for keys the engine has none for.
uint8_t EngineScanCodeOfSdl(int32_t sdlScanCode);
