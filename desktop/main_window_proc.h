#pragma once
// The engine's answer to the screen window's messages: activation pauses
// and resumes, closing ends the program, the screen saver is refused.

#include <cstdint>

#include "desktop/platform/window_message.h"

int32_t MainWindowProc(PlatformWindow* window, WindowMessage message, int32_t param);
