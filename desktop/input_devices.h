#pragma once
// InputDevices: the keyboard, the mouse and up to 10 joysticks of the
// desktop program, read through the platform's input layer. Keys are named
// by the engine's scan codes everywhere (desktop/scan_codes.h). Input is
// sampled on demand: every key query polls the keyboard; the first mouse
// read of a frame takes the movement, later reads in the frame repeat it.

#include <cstdint>

#include "desktop/joystick_state.h"
#include "desktop/platform/mouse_device.h"

class DesktopPlatform;
class JoystickDevice;
class PlatformWindow;

struct MouseState {
  // 1 while held; read as the pointer, also when pressed since a read took
  // the button's presses.
  int16_t left, right, middle;
  int16_t dx, dy;               // movement in the current frame
  int16_t wheel;                // wheel direction in the current frame: -1, 0 or 1
};

inline constexpr int32_t kMaxJoysticks = 10;
inline constexpr int32_t kJoystickNameSize = 522;

// Results of OpenInputDevices.
inline constexpr int32_t kInputOpened = 1;
inline constexpr int32_t kNoInputLayer = static_cast<int32_t>(0x8000000Au);
inline constexpr int32_t kKeyboardNotAcquired = static_cast<int32_t>(0x8000000Bu);
inline constexpr int32_t kMouseNotAcquired = static_cast<int32_t>(0x8000000Cu);

// What the joystick enumeration gathers.
struct JoystickEnumContext {
  int32_t count = 0;
  DesktopPlatform* directInput = nullptr;
  JoystickDevice* devices[kMaxJoysticks] = {};
  char names[kMaxJoysticks][kJoystickNameSize] = {};
  PlatformWindow* window = nullptr;
};

class InputDevices {
 public:
  InputDevices() = default;
  ~InputDevices() { CloseInputDevices(); }
  InputDevices(const InputDevices&) = delete;
  InputDevices& operator=(const InputDevices&) = delete;

  // kInputOpened when all went well; kNoInputLayer, kKeyboardNotAcquired or
  // kMouseNotAcquired otherwise (the devices that could be had are kept).
  // The platform plays the part of the program instance.
  int32_t OpenInputDevices(PlatformWindow* window, DesktopPlatform* instance, bool exclusiveMouse);
  // Gives the mouse and the pointer back and releases every device.
  void CloseInputDevices();
  // Takes the joystick of the given index into the context; false stops
  // the enumeration.
  static bool AddJoystickDevice(int32_t index, JoystickEnumContext* context);
  // identity: scan codes are read as themselves; otherwise there is no
  // keyboard device and each code is read as its fallback virtual key.
  void BuildScanCodeTable(bool identity);

  // --- Keyboard ---
  void PollKeyboard();
  // The one key test; it does not poll, callers poll first.
  bool KeyIsDown(int32_t scanCode) const;
  // The character a key types, 0 = none.
  uint8_t ScanCodeToChar(int32_t scanCode) const;
  // The character of the first key down, once per press; 0 otherwise.
  uint8_t ReadTypedChar();
  // Whether a new character was typed; it is consumed.
  bool AnyCharTyped();

  // --- Mouse and pointer ---
  // False only when the mouse device failed and had to be set up again.
  // Read as the pointer, a button pressed since its presses were taken
  // counts as held; the read takes those of the buttons in takePresses
  // (kPointerLeft...): a read that reports a button takes its presses, a
  // wait that only looks for a change takes none.
  bool ReadMouse(MouseState* state, uint32_t takePresses = kPointerButtons);
  // Takes a new sample; whether any button is held.
  bool AnyMouseButton();
  // Re-takes the mouse device at a cooperative level (kMouseExclusive or
  // kMouseShared); nothing without a device.
  void SetMouseLevel(int32_t level);
  // Moves the system pointer to the kept position in the window.
  void PutPointerAtMouse();
  // The pointer shape over the window: the arrow, or none.
  void SetPointerShape(bool arrow);
  // Shows or hides the pointer, taking the mouse shared or exclusively.
  void ShowPointer(bool show);
  // Keeps the kept position on a screen of width x height.
  void ClampMouseToScreen(int32_t width, int32_t height);

  // --- Joysticks ---
  bool ReadJoystick(int32_t n, JoystickState* state);
  // A constant force on joystick n; duration in ms, x and y in -1..1.
  void PlayForceFeedback(int32_t n, uint32_t iterations, double duration, double x, double y);
  int32_t GetJoystickCount() const { return joystickCount; }
  // Empty for a number outside 0..joystickCount-1.
  const char* GetJoystickName(int32_t n) const;

  int32_t mouseX = 100;
  int32_t mouseY = 100;
  DesktopPlatform* directInput = nullptr;  // the input layer; null when missing
  DesktopPlatform* keyboard = nullptr;     // null: keys by virtual key
  MouseDevice* mouse = nullptr;            // null: the mouse is read as the pointer
  JoystickDevice* joysticks[kMaxJoysticks] = {};
  char joystickNames[kMaxJoysticks][kJoystickNameSize] = {};
  uint8_t keys[256] = {};
  PlatformWindow* window = nullptr;
  uint8_t pointerShown = 0;
  int32_t mouseCooperativeLevel = 0;
  int32_t joystickCount = 0;
  uint8_t mouseFresh = 1;
  int16_t lastDx = 0;
  int16_t lastDy = 0;
  int16_t lastWheel = 0;
  uint16_t scanToVirtualKey[256] = {};
  DesktopPlatform* instance = nullptr;  // the platform the pointer belongs to

 private:
  // The first key down that types a character, Shift applied to letters.
  uint8_t ScanTypedChar();
  void EnumerateJoysticks();
  bool ReadMouseDevice(MouseState* state);
  void ReadPointer(MouseState* state, uint32_t takePresses);
  // The frame's movement from the pointer's position in the window.
  void SampleAbsolute(int16_t* dx, int16_t* dy);
  void KeepSample(MouseState* state);
};
