#pragma once
// The messages the screen window hands to the engine's window procedure, in
// place of the system's window messages.

#include <cstdint>

class PlatformWindow;

enum class WindowMessage {
  kActivate,         // param: 0 deactivated, 1 activated
  kClose,            // the user asked to close the window (or to quit)
  kEraseBackground,
  kSystemCommand,    // param: one of the kCommand values below
  kOther,
};

inline constexpr int32_t kCommandClose = 0xF060;
inline constexpr int32_t kCommandScreenSaver = 0xF140;
inline constexpr int32_t kCommandMonitorPower = 0xF170;

// The engine's answer to a message; kOther messages get the default.
using WindowProcedure = int32_t (*)(PlatformWindow* window, WindowMessage message, int32_t param);
