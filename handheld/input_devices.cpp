/*
 * Reads the handheld's buttons from a GPIO node as one 32-bit word and its touchscreen from a
 * touch node, and presents them through the shared keyboard, joystick and mouse calls.
 * PollKeyboard refreshes buttonWord, and KeyIsDown, ReadJoystick and ReadTypedChar all read it, so
 * their answers are only as new as the last poll. Touch events are read at most once per
 * kTouchReadIntervalMs, calibrated with numbers from the calibration file, averaged, and kept in
 * lastTouchSample, which calls in between return. OpenInputDevices must run first;
 * CloseInputDevices leaves both handles at -1.
 */
#include "handheld/input_devices.h"

#include <fcntl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "desktop/scan_codes.h"
#include "handheld/device/handheld_device.h"

namespace {

constexpr const char* kButtonDevice = "/dev/GPIO";
constexpr const char* kTouchDevice = "/dev/touchscreen/wm97xx";
constexpr const char* kCalibrationFile = "/etc/pointercal";
constexpr size_t kCalibrationBytes = 200;
// Only the first six bytes of an event are used: pressure, x and y, 16 bits each.
constexpr uint32_t kTouchEventBytes = 16;
// Up to six pressed events go into one average, and at most eight reads beyond the first are tried
// to collect them.
constexpr int32_t kMostTouchesAveraged = 6;
constexpr int32_t kMostExtraTouchReads = 8;
// Averaged touches outside 320 × 240 are dropped by AcceptTouch.
constexpr int32_t kScreenWidth = 320;
constexpr int32_t kScreenHeight = 240;
constexpr int32_t kAxisHeld = 1;

bool Held(uint32_t word, int32_t button) { return (word & PadButtonMask(button)) != 0; }

bool AnyBit(uint32_t word, uint32_t mask) { return (word & mask) != 0; }

// A calibrated coordinate, (a x raw + b) >> 16 with the 32-bit wrap of the
// device's arithmetic.
int32_t Calibrated(int32_t a, uint16_t raw, int32_t b) {
  const uint32_t sum = static_cast<uint32_t>(a) * raw + static_cast<uint32_t>(b);
  // For example, a = 65536, raw = 100 and b = 0 give 6553600, shifted to 100.
  return static_cast<int32_t>(sum) >> 16;
}

// (sum x 65536) / count >> 16 in 32 bits: the average rounded down.
int32_t Averaged(uint32_t sum, int32_t count) {
  // For example, a sum of 300 over 3 gives 19660800 / 3 = 6553600, shifted to 100. Sums of 32768
  // or more wrap in the multiply.
  const int32_t scaled = static_cast<int32_t>(sum * 65536u);
  return (scaled / count) >> 16;
}

}  // namespace

void StickDirection(uint32_t word, int32_t* x, int32_t* y) {
  *x = (AnyBit(word, kStickDownRight | kStickRight | kStickUpRight) ? 1 : 0) -
       (AnyBit(word, kStickUpLeft | kStickLeft | kStickDownLeft) ? 1 : 0);
  *y = (AnyBit(word, kStickDownLeft | kStickDown | kStickDownRight) ? 1 : 0) -
       (AnyBit(word, kStickUp | kStickUpLeft | kStickUpRight) ? 1 : 0);
  // A straight direction, a pure diagonal or no direction needs nothing more.
  if (*x == 0 || *y == 0) return;
  // With straight and diagonal bits together the straight direction wins.
  const bool vertical = AnyBit(word, kStickUp | kStickDown);
  const bool horizontal = AnyBit(word, kStickLeft | kStickRight);
  // For example, Up and UpRight held together give x = 1, y = -1; only vertical bits are present,
  // so x becomes 0 and the stick reads straight up.
  if (vertical && !horizontal) *x = 0;
  if (horizontal && !vertical) *y = 0;
}

void InputDevices::OpenInputDevices(PlatformWindow*, DesktopPlatform*, bool) {
  HandheldDevice& device = ActiveDevice();
  // One pad is reported even when the button node did not open.
  joystickCount = 1;
  gpioFile = device.OpenNode(kButtonDevice, O_RDWR | O_NONBLOCK);
  touchFile = device.OpenNode(kTouchDevice, O_RDONLY | O_NOCTTY);
  if (gpioFile < 0) std::printf("GPIO device not present\n");
  if (touchFile < 0) {
    std::printf("wm97xx device not present\n\n");
  } else {
    // The calibration is read only when the touch node opened; otherwise the table keeps its
    // values.
    ReadCalibration();
  }
  buttonWord = 0;
}

void InputDevices::ReadCalibration() {
  HandheldDevice& device = ActiveDevice();
  const int fd = device.OpenNode(kCalibrationFile, O_RDONLY);
  if (fd < 0) return;
  // Terminated whatever was read, so the split stops at its end.
  char text[kCalibrationBytes + 1] = {};
  const ssize_t n = device.ReadNode(fd, text, kCalibrationBytes);
  device.CloseNode(fd);
  // A failed read (-1) leaves the text empty.
  text[n > 0 ? n : 0] = '\0';
  char* rest = nullptr;
  int32_t k = 0;
  // Parsing stops at kCalibrationCount numbers or at the end of the text; entries not reached keep
  // their old values.
  for (char* piece = strtok_r(text, " ", &rest); piece && k < kCalibrationCount;
       piece = strtok_r(nullptr, " ", &rest), ++k) {
    // A piece that is not a number gives 0.
    const int64_t value = std::strtol(piece, nullptr, 10);
    // Numbers beyond 32 bits are held at its ends.
    touchCalibration[k] = static_cast<int32_t>(value < INT32_MIN ? INT32_MIN
                                               : value > INT32_MAX ? INT32_MAX : value);
  }
}

void InputDevices::CloseInputDevices() {
  HandheldDevice& device = ActiveDevice();
  pointerShown = 1;
  if (gpioFile >= 0) device.CloseNode(gpioFile);
  if (touchFile >= 0) device.CloseNode(touchFile);
  gpioFile = -1;
  touchFile = -1;
}

void InputDevices::PollKeyboard() {
  // Cleared first, so any failed read leaves every button up.
  buttonWord = 0;
  uint32_t word = 0;
  const ssize_t n = gpioFile >= 0 ? ActiveDevice().ReadNode(gpioFile, &word, sizeof word) : -1;
  // A short read counts as no buttons, never as part of a word.
  if (n != static_cast<ssize_t>(sizeof word)) {
    std::printf("GPIO READ ERROR\n");
    return;
  }
  buttonWord = word;
}

bool InputDevices::ReadJoystick(JoystickState* sample, int32_t) {
  const uint32_t w = buttonWord;
  std::memset(sample, 0, sizeof *sample);
  // The hats are set to centred after the clear, since zero is not centred.
  for (uint32_t& hat : sample->rgdwPOV) hat = kHatCentred;
  StickDirection(w, &sample->lX, &sample->lY);
  // The second stick's axes come from shoulder-style button pairs: 10 against 9 and 7 against 8.
  sample->lRx = (Held(w, 10) ? 1 : 0) - (Held(w, 9) ? 1 : 0);
  sample->lRz = (Held(w, 7) ? 1 : 0) - (Held(w, 8) ? 1 : 0);
  // Buttons are copied one to one by bit index.
  for (int32_t k = 0; k < kPadButtonCount; ++k) sample->rgbButtons[k] = Held(w, k) ? 1 : 0;
  return true;
}

const char* InputDevices::GetJoystickName(int32_t n) const {
  return n >= 0 && n < joystickCount ? "GP2X" : "";
}

bool InputDevices::KeyIsDown(int32_t scanCode) const {
  const uint32_t w = buttonWord;
  int32_t x = 0;
  int32_t y = 0;
  StickDirection(w, &x, &y);
  // Only the low byte is compared, so a code 256 higher answers the same.
  switch (scanCode & 0xFF) {
    // This needs buttons 7 and 8 together; each alone reads as PageDown or PageUp.
    case kScanEscape: return Held(w, 7) && Held(w, 8);
    case kScanTab: return Held(w, 6);
    case 17: return Held(w, 3);  // W
    case kScanReturn: return Held(w, 5);
    // Several keys share one button: control and S both read button 2.
    case kScanLeftControl: return Held(w, 2);
    case 30: return Held(w, 0);  // A
    case 31: return Held(w, 2);  // S
    case 32: return Held(w, 1);  // D
    case kScanLeftShift: return Held(w, 9);
    case 44: return Held(w, 0);  // Z
    case 45: return Held(w, 1);  // X
    case kScanRightShift: return Held(w, 10);
    case kScanSpace: return Held(w, 4);
    case kScanCapsLock: return Held(w, 3);
    // The arrows follow the resolved stick direction, so a true diagonal holds two arrows at once.
    case kScanUp: return y < 0;
    case kScanPageUp: return Held(w, 8);
    case kScanLeft: return x < 0;
    case kScanRight: return x > 0;
    case kScanDown: return y > 0;
    case kScanPageDown: return Held(w, 7);
    default: return false;
  }
}

uint8_t InputDevices::ScanCodeToChar(int32_t code) {
  int32_t c = code;
  switch (code) {
    // Code 14 types 8, codes 28 and 156 type 10, and the listed codes type nothing.
    case 14: c = 8; break;
    case 28:
    case 156: c = 10; break;
    case 29: case 42: case 54: case 56: case 58: case 69: case 221: c = 0; break;
    default: break;
  }
  // Any other code below 32 types nothing; 32 and above are returned as their own value.
  if (c < 32 && c != 8 && c != 10) c = 0;
  return static_cast<uint8_t>(c);
}

uint8_t InputDevices::ReadTypedChar() {
  PollKeyboard();
  uint8_t candidate = 0;
  // The lowest held code wins.
  for (int32_t code = 0; code < 255 && candidate == 0; ++code) {
    if (KeyIsDown(code)) candidate = ScanCodeToChar(code);
  }
  // While button 9 or 10 is held, lower-case letters become upper-case.
  if (candidate >= 'a' && candidate <= 'z' && (Held(buttonWord, 9) || Held(buttonWord, 10))) {
    candidate = static_cast<uint8_t>(candidate - 32);
  }
  // The same result twice in a row gives 0, so a held button types once; a reading of nothing in
  // between lets it type again.
  if (candidate == lastTypedChar) return 0;
  lastTypedChar = candidate;
  return candidate;
}

bool InputDevices::ReadTouchEvent(uint16_t* pressure, uint16_t* x, uint16_t* y) {
  uint8_t event[kTouchEventBytes] = {};
  if (ActiveDevice().ReadNode(touchFile, event, sizeof event) <= 0) return false;
  // The fields are copied in the machine's byte order.
  std::memcpy(pressure, event, 2);
  std::memcpy(x, event + 2, 2);
  std::memcpy(y, event + 4, 2);
  return true;
}

bool InputDevices::ReadMouse(MouseState* sample) {
  *sample = lastTouchSample;
  const uint32_t ticks = ActiveDevice().Ticks();
  if (ticks < nextTouchRead) return true;
  nextTouchRead = ticks + kTouchReadIntervalMs;
  // Buttons and wheel are cleared before reading, so a release or an unread event reports no
  // button; dx and dy carry over from the kept sample.
  sample->left = sample->right = sample->middle = sample->wheel = 0;
  if (touchFile < 0) {
    *sample = MouseState{};
    return false;
  }
  uint16_t pressure = 0;
  uint16_t rawX = 0;
  uint16_t rawY = 0;
  // With no event, the kept sample is not replaced.
  if (!ReadTouchEvent(&pressure, &rawX, &rawY)) return false;
  if (pressure != 0) {
    const TouchCalibration& a = touchCalibration;
    uint32_t sumX = static_cast<uint32_t>(Calibrated(a[0], rawX, a[2]));
    uint32_t sumY = static_cast<uint32_t>(Calibrated(a[4], rawY, a[5]));
    int32_t count = 1;
    for (int32_t reads = 0; count < kMostTouchesAveraged && reads < kMostExtraTouchReads; ++reads) {
      // An empty read or an unpressed event uses up an attempt without adding to the average.
      if (!ReadTouchEvent(&pressure, &rawX, &rawY) || pressure == 0) continue;
      sumX += static_cast<uint32_t>(Calibrated(a[0], rawX, a[2]));
      sumY += static_cast<uint32_t>(Calibrated(a[4], rawY, a[5]));
      ++count;
    }
    AcceptTouch(Averaged(sumX, count), Averaged(sumY, count), sample);
  }
  // Kept for the calls that fall within the interval.
  lastTouchSample = *sample;
  return true;
}

void InputDevices::AcceptTouch(int32_t x, int32_t y, MouseState* sample) {
  // A touch outside the screen is not taken.
  if (x < 0 || x >= kScreenWidth || y < 0 || y >= kScreenHeight) return;
  sample->left = 1;
  // Motion is measured from the last accepted touch, narrowed to 16 bits.
  sample->dx = static_cast<int16_t>(x - lastTouchX);
  sample->dy = static_cast<int16_t>(y - lastTouchY);
  pointerX = x;
  pointerY = y;
  lastTouchX = static_cast<int16_t>(x);
  lastTouchY = static_cast<int16_t>(y);
  lastTouchWheel = sample->wheel;
}

bool InputDevices::AnyMouseButton() {
  inputPolled = 1;
  MouseState sample{};
  ReadMouse(&sample);
  return sample.left != 0 || sample.right != 0 || sample.middle != 0;
}

void InputDevices::ClampMouseToScreen(int32_t width, int32_t height) {
  // A width of 320 allows 0 to 319; a width of zero or less pins x to 0.
  const int32_t maxX = width > 0 ? width - 1 : 0;
  const int32_t maxY = height > 0 ? height - 1 : 0;
  pointerX = pointerX < 0 ? 0 : (pointerX > maxX ? maxX : pointerX);
  pointerY = pointerY < 0 ? 0 : (pointerY > maxY ? maxY : pointerY);
}
