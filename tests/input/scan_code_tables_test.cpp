// The two key tables: SDL's scan codes to the engine's, and the fallback
// virtual keys of a program without the input layer.
#include <SDL2/SDL_scancode.h>
#include <gtest/gtest.h>

#include "desktop/fallback_virtual_keys.h"
#include "desktop/platform/sdl_scan_codes.h"

namespace {

// One key as its SDL scan code, the engine's code and a name for failure messages.
struct Key {
  SDL_Scancode sdl;
  int32_t engine;
  const char* name;
};

// Every key the game and the frame command look at.
constexpr Key kGameKeys[] = {
    {SDL_SCANCODE_ESCAPE, 1, "Escape"},       {SDL_SCANCODE_TAB, 15, "Tab"},
    {SDL_SCANCODE_W, 17, "W"},                {SDL_SCANCODE_RETURN, 28, "Enter"},
    {SDL_SCANCODE_LCTRL, 29, "left Ctrl"},    {SDL_SCANCODE_A, 30, "A"},
    {SDL_SCANCODE_S, 31, "S"},                {SDL_SCANCODE_D, 32, "D"},
    {SDL_SCANCODE_F, 33, "F"},                {SDL_SCANCODE_LSHIFT, 42, "left shift"},
    {SDL_SCANCODE_RSHIFT, 54, "right shift"}, {SDL_SCANCODE_LALT, 56, "Alt"},
    {SDL_SCANCODE_F4, 62, "F4"},              {SDL_SCANCODE_KP_7, 71, "keypad 7"},
    {SDL_SCANCODE_KP_8, 72, "keypad 8"},      {SDL_SCANCODE_KP_9, 73, "keypad 9"},
    {SDL_SCANCODE_KP_4, 75, "keypad 4"},      {SDL_SCANCODE_KP_6, 77, "keypad 6"},
    {SDL_SCANCODE_KP_1, 79, "keypad 1"},      {SDL_SCANCODE_KP_2, 80, "keypad 2"},
    {SDL_SCANCODE_KP_3, 81, "keypad 3"},      {SDL_SCANCODE_UP, 200, "Up"},
    {SDL_SCANCODE_PAGEUP, 201, "Page Up"},    {SDL_SCANCODE_LEFT, 203, "Left"},
    {SDL_SCANCODE_RIGHT, 205, "Right"},       {SDL_SCANCODE_DOWN, 208, "Down"},
    {SDL_SCANCODE_PAGEDOWN, 209, "Page Down"},
};

// Each game key must map both ways, from SDL to the engine and back.
TEST(SdlScanCodeTable, EveryKeyTheGameUses) {
  for (const Key& key : kGameKeys) {
    EXPECT_EQ(EngineScanCodeOfSdl(key.sdl), key.engine) << key.name;
    EXPECT_EQ(SdlScanCodeOfEngine(key.engine), key.sdl) << key.name;
  }
}

// Keypad 0 (82) and Insert (210) are different codes, as are keypad 7 and Home, and the main
// block's 8 is 9, not keypad 8 (72).
TEST(SdlScanCodeTable, TheKeypadIsItsOwnWhateverNumLockSays) {
  // The keypad keys are not the arrows, Home, End or the page keys they
  // act as without Num Lock, nor the digits of the main block.
  const Key keypad[] = {
      {SDL_SCANCODE_KP_0, 82, "keypad 0"},       {SDL_SCANCODE_KP_5, 76, "keypad 5"},
      {SDL_SCANCODE_KP_PERIOD, 83, "keypad ."},  {SDL_SCANCODE_KP_MINUS, 74, "keypad -"},
      {SDL_SCANCODE_KP_PLUS, 78, "keypad +"},    {SDL_SCANCODE_KP_MULTIPLY, 55, "keypad *"},
      {SDL_SCANCODE_KP_DIVIDE, 181, "keypad /"}, {SDL_SCANCODE_KP_ENTER, 156, "keypad Enter"},
      {SDL_SCANCODE_HOME, 199, "Home"},          {SDL_SCANCODE_END, 207, "End"},
      {SDL_SCANCODE_INSERT, 210, "Insert"},      {SDL_SCANCODE_DELETE, 211, "Delete"},
      {SDL_SCANCODE_8, 9, "8"},
  };
  for (const Key& key : keypad) EXPECT_EQ(EngineScanCodeOfSdl(key.sdl), key.engine) << key.name;
}

// Each listed engine code must map to a known SDL code that maps back to it. 0, 84 and anything
// outside 0 to 255 map to SDL_SCANCODE_UNKNOWN.
TEST(SdlScanCodeTable, TheStandardSetHasAKeyForEveryCode) {
  // The main block, the function keys and the keypad (1-83), F11, F12 and
  // the extra key of ISO keyboards (86-88), the right-hand modifiers and
  // the navigation block.
  std::vector<int32_t> codes;
  for (int32_t c = 1; c <= 83; ++c) codes.push_back(c);
  for (int32_t c : {86, 87, 88, 156, 157, 181, 183, 184, 197, 199, 200, 201, 203, 205, 207, 208,
                    209, 210, 211, 219, 220, 221}) {
    codes.push_back(c);
  }
  for (int32_t c : codes) {
    const int32_t sdl = SdlScanCodeOfEngine(c);
    EXPECT_NE(sdl, SDL_SCANCODE_UNKNOWN) << c;
    EXPECT_EQ(EngineScanCodeOfSdl(sdl), c) << c;
  }
  EXPECT_EQ(SdlScanCodeOfEngine(0), SDL_SCANCODE_UNKNOWN);
  EXPECT_EQ(SdlScanCodeOfEngine(84), SDL_SCANCODE_UNKNOWN);
  EXPECT_EQ(SdlScanCodeOfEngine(-1), SDL_SCANCODE_UNKNOWN);
  EXPECT_EQ(SdlScanCodeOfEngine(256), SDL_SCANCODE_UNKNOWN);
}

// SDL codes that have no engine code, or that lie outside the table, map to 0.
TEST(SdlScanCodeTable, KeysWithoutACodeAndCodesOutOfRange) {
  EXPECT_EQ(EngineScanCodeOfSdl(SDL_SCANCODE_UNKNOWN), 0);
  EXPECT_EQ(EngineScanCodeOfSdl(SDL_SCANCODE_F24), 0);
  EXPECT_EQ(EngineScanCodeOfSdl(-1), 0);
  EXPECT_EQ(EngineScanCodeOfSdl(SDL_NUM_SCANCODES), 0);
}

// Scan 21 is 'Z' and 44 is 'Y', the German swap. Scan 0 shares 13 with Return (28) and keypad
// Enter (156), and Caps Lock (58) is 0, which KeyIsDown never reports as held.
TEST(FallbackVirtualKeys, AGermanLayoutByScanCode) {
  const std::array<uint16_t, 256>& vk = FallbackVirtualKeys();
  const struct {
    int32_t scan;
    uint16_t key;
  } cases[] = {
      {0, 13},    {1, 27},    {2, '1'},   {10, '9'},  {11, '0'},  {14, 8},    {15, 9},
      {16, 'Q'},  {21, 'Z'},  {44, 'Y'},  {28, 13},   {29, 17},   {30, 'A'},  {42, 16},
      {54, 16},   {55, 106},  {56, 18},   {57, 32},   {58, 0},    {59, 112},  {68, 121},
      {69, 144},  {70, 145},  {71, 103},  {74, 109},  {76, 101},  {78, 107},  {79, 97},
      {82, 96},   {83, 110},  {86, 226},  {87, 122},  {88, 123},  {156, 13},  {157, 17},
      {181, 111}, {184, 18},  {199, 36},  {200, 38},  {201, 33},  {203, 37},  {205, 39},
      {207, 35},  {208, 40},  {209, 34},  {210, 45},  {211, 46},  {219, 91},  {221, 93},
  };
  for (const auto& c : cases) EXPECT_EQ(vk[c.scan], c.key) << c.scan;
}

// These codes have no key, so they read as kNoVirtualKey rather than 0.
TEST(FallbackVirtualKeys, CodesWithoutAnEntryReadNoKey) {
  const std::array<uint16_t, 256>& vk = FallbackVirtualKeys();
  for (int32_t scan : {84, 85, 89, 100, 155, 158, 180, 182, 185, 198, 202, 204, 206, 212, 218,
                       222, 255}) {
    EXPECT_EQ(vk[scan], kNoVirtualKey) << scan;
  }
}

}  // namespace
