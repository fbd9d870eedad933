// Opening the input object, the keyboard and typed characters.
#include <gtest/gtest.h>

#include "desktop/scan_codes.h"
#include "tests/input/input_fixture.h"

namespace {

using KeyboardTest = InputFixture;

// The pointer at 150,120 gives a kept position of 50,40. Together with mouse_test's 130,90
// becoming 30,10, this puts the offscreen window's corner at 100,80.
TEST_F(KeyboardTest, OpensOnTheInputLayerWithTheKeyboardReadByScanCode) {
  platform_->pointerX = 150;
  platform_->pointerY = 120;
  EXPECT_EQ(Open(), kInputOpened);
  EXPECT_EQ(input_->directInput, platform_.get());
  EXPECT_EQ(input_->keyboard, platform_.get());
  EXPECT_EQ(input_->window, Window());
  // With the input layer present, the scan-to-virtual-key table is the identity.
  for (int32_t k : {0, 30, 200, 255}) EXPECT_EQ(input_->scanToVirtualKey[k], k);
  // The kept position starts where the pointer is, in the window.
  EXPECT_EQ(input_->mouseX, 50);
  EXPECT_EQ(input_->mouseY, 40);
  EXPECT_EQ(ErrorLog(), "");

  platform_->HoldKey(kScanUp);
  EXPECT_FALSE(input_->KeyIsDown(kScanUp));  // the key test does not poll
  input_->PollKeyboard();
  EXPECT_TRUE(input_->KeyIsDown(kScanUp));
  EXPECT_FALSE(input_->KeyIsDown(kScanDown));
  // Only the low 8 bits of the code are used, so kScanUp + 256 reads the same key as kScanUp.
  EXPECT_TRUE(input_->KeyIsDown(kScanUp + 256));  // low 8 bits
}

// The keyboard pointer is kept even though acquiring failed, so each poll tries to read it again,
// and the key shows as down once the keyboard is present.
TEST_F(KeyboardTest, AKeyboardThatCannotBeReadIsLoggedAndReadAgainAtEveryPoll) {
  platform_->keyboardPresent = false;
  EXPECT_EQ(Open(), kKeyboardNotAcquired);
  EXPECT_EQ(ErrorLog(), "No DX_KB\r\n");
  EXPECT_EQ(input_->keyboard, platform_.get());
  platform_->HoldKey(kScanSpace);
  input_->PollKeyboard();
  EXPECT_FALSE(input_->KeyIsDown(kScanSpace));
  platform_->keyboardPresent = true;
  input_->PollKeyboard();
  EXPECT_TRUE(input_->KeyIsDown(kScanSpace));
}

// Without the input layer the keyboard stays null, the scripted joystick is not enumerated, and
// keys are read through the fallback virtual-key table.
TEST_F(KeyboardTest, WithoutTheInputLayerKeysAreReadByTheirGermanVirtualKeys) {
  platform_->inputLayerReady = false;
  platform_->joysticks.emplace_back();
  EXPECT_EQ(Open(), kNoInputLayer);
  EXPECT_EQ(ErrorLog(), "No DX_Input\r\n");
  EXPECT_EQ(input_->keyboard, nullptr);
  EXPECT_EQ(input_->GetJoystickCount(), 0);

  platform_->HoldVirtualKey('A');
  EXPECT_TRUE(input_->KeyIsDown(30));
  platform_->HoldVirtualKey('A', false);
  EXPECT_FALSE(input_->KeyIsDown(30));

  platform_->HoldVirtualKey('Z');
  // Scan code 21 maps to virtual key 'Z' and 44 to 'Y', so holding 'Z' marks 21 as down, not 44.
  EXPECT_TRUE(input_->KeyIsDown(21));   // the key of Z on a German keyboard
  EXPECT_FALSE(input_->KeyIsDown(44));  // reads Y
  platform_->HoldVirtualKey('Z', false);

  platform_->HoldVirtualKey(13);  // Return: scan code 0 reads it as well
  EXPECT_TRUE(input_->KeyIsDown(0));
  EXPECT_TRUE(input_->KeyIsDown(kScanReturn));
  platform_->HoldVirtualKey(13, false);

  // With every real key down, Caps Lock (key 0) is still not held, nor are
  // the codes without an entry (key 255).
  for (int32_t vk = 1; vk < 255; ++vk) platform_->HoldVirtualKey(vk);
  EXPECT_TRUE(input_->KeyIsDown(30));
  EXPECT_FALSE(input_->KeyIsDown(kScanCapsLock));
  for (int32_t scan : {84, 85, 89, 155}) EXPECT_FALSE(input_->KeyIsDown(scan)) << scan;
}

// Hold first releases every key, so each call describes the complete set of keys that are down.
class TypedCharTest : public InputFixture {
 protected:
  void SetUp() override {
    InputFixture::SetUp();
    Open();
  }
  void Hold(std::initializer_list<int32_t> scanCodes) {
    platform_->ReleaseAllKeys();
    for (int32_t k : scanCodes) platform_->HoldKey(k);
  }
};

// A character is given once; further reads return 0 while the same key stays held.
TEST_F(TypedCharTest, ATypedKeyComesOnceWhileHeld) {
  Hold({30});
  EXPECT_EQ(input_->ReadTypedChar(), 'a');
  EXPECT_EQ(input_->ReadTypedChar(), 0);
  EXPECT_EQ(input_->ReadTypedChar(), 0);
}

TEST_F(TypedCharTest, ShiftMakesLettersUpperCaseOnly) {
  Hold({kScanLeftShift, 30});
  EXPECT_EQ(input_->ReadTypedChar(), 'A');
  EXPECT_EQ(input_->ReadTypedChar(), 0);
  Hold({kScanRightShift, 44});
  EXPECT_EQ(input_->ReadTypedChar(), 'Z');
  // Shift alone types nothing; digits and signs keep their own character.
  Hold({kScanLeftShift});
  EXPECT_EQ(input_->ReadTypedChar(), 0);
  Hold({kScanLeftShift, 2});
  EXPECT_EQ(input_->ReadTypedChar(), '1');
}

// Repeating the same character needs a read that returns 0, made with no key held, in between.
TEST_F(TypedCharTest, TheSameCharacterTwiceNeedsANothingInBetween) {
  Hold({30});
  EXPECT_EQ(input_->ReadTypedChar(), 'a');
  Hold({30});
  EXPECT_EQ(input_->ReadTypedChar(), 0);
  Hold({});
  EXPECT_EQ(input_->ReadTypedChar(), 0);
  Hold({30});
  EXPECT_EQ(input_->ReadTypedChar(), 'a');
}

// a (30) is below x (45), so a wins. Left Control (29) is lowest but types nothing, so x is next
// in line.
TEST_F(TypedCharTest, TheLowerScanCodeWins) {
  Hold({45, 30});  // x and a
  EXPECT_EQ(input_->ReadTypedChar(), 'a');
  // Keys that type nothing are passed over for the next one down.
  Hold({kScanLeftControl, kScanLeftAlt, 45});
  EXPECT_EQ(input_->ReadTypedChar(), 'x');
}

// Return and keypad Enter both give 10, Backspace gives 8, and Tab, Escape, modifiers and arrows
// give 0. Scan 181, keypad divide, gives '/'.
TEST_F(TypedCharTest, ReturnBackspaceTabAndTheModifiers) {
  const struct {
    int32_t scan;
    uint8_t typed;
  } cases[] = {{kScanReturn, 10}, {kScanKeypadEnter, 10}, {kScanBackspace, 8}, {kScanTab, 0},
               {kScanEscape, 0},  {kScanSpace, ' '},      {kScanLeftControl, 0}, {kScanCapsLock, 0},
               {kScanNumLock, 0}, {kScanMenu, 0},         {kScanKeypad7, '7'}, {181, '/'},
               {kScanUp, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(input_->ScanCodeToChar(c.scan), c.typed) << c.scan;
  }
}

// Characters come from the platform's layout, and Shift uppercases the layout's 'y' to 'Y'.
TEST_F(TypedCharTest, CharactersComeFromTheLayout) {
  platform_->keyCharacters[21] = 'z';  // a German layout
  platform_->keyCharacters[44] = 'y';
  platform_->keyCharacters[12] = 0xDF;  // sharp s
  Hold({21});
  EXPECT_EQ(input_->ReadTypedChar(), 'z');
  Hold({kScanLeftShift, 44});
  EXPECT_EQ(input_->ReadTypedChar(), 'Y');
  Hold({12});
  EXPECT_EQ(input_->ReadTypedChar(), 0xDF);
}

// AnyCharTyped consumes the pending character, so the following ReadTypedChar returns 0. A read
// that already took 's' leaves nothing for AnyCharTyped to find.
TEST_F(TypedCharTest, AnyCharTypedConsumesTheCharacter) {
  Hold({30});
  EXPECT_TRUE(input_->AnyCharTyped());
  EXPECT_EQ(input_->ReadTypedChar(), 0);
  EXPECT_FALSE(input_->AnyCharTyped());
  Hold({});
  EXPECT_FALSE(input_->AnyCharTyped());
  Hold({31});
  EXPECT_EQ(input_->ReadTypedChar(), 's');
  EXPECT_FALSE(input_->AnyCharTyped());
}

}  // namespace
