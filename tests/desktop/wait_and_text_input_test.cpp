#include <gtest/gtest.h>

#include <vector>

#include "core/engine_settings.h"
#include "desktop/input_devices.h"
#include "desktop/scan_codes.h"
#include "desktop/wait_commands.h"
#include "tests/desktop/engine_fixture.h"

namespace {

class WaitTest : public RunningEngineFixture {
 protected:
  // After each presented frame the keys of the next step are held; 0 in a
  // step releases everything.
  void TypeAcrossFrames(std::vector<int32_t> steps) {
    platform->presentHook = [this, steps, n = size_t{0}](OffscreenWindow&) mutable {
      platform->ReleaseAllKeys();
      if (n < steps.size() && steps[n] != 0) platform->HoldKey(steps[n]);
      ++n;
    };
  }
};

TEST_F(WaitTest, IdleWaitEndsAfterFifteenPassesWithoutInput) {
  WaitAnyInput();
  EXPECT_DOUBLE_EQ(platform->clock.sleptMilliseconds, 15 * 5);
}

TEST_F(WaitTest, IdleWaitEndsAtOnceOnAHeldKey) {
  platform->HoldKey(kScanSpace);
  WaitAnyInput();
  EXPECT_DOUBLE_EQ(platform->clock.sleptMilliseconds, 0);
}

TEST_F(WaitTest, TextInputAppendsTypedCharactersUntilEnter) {
  // '1', nothing, backspace, '1', '2', nothing, 'x', nothing, Enter.
  TypeAcrossFrames({2, 0, kScanBackspace, 2, 3, 0, 45, 0, kScanReturn});
  BasicString text;
  TEXTINPUT(text, 10, 20);
  EXPECT_STREQ(text.GetText(), "12x");
}

TEST_F(WaitTest, BackspaceOnEmptyTextDoesNothing) {
  TypeAcrossFrames({kScanBackspace, 0, kScanReturn});
  BasicString text;
  TEXTINPUT(text, 0, 0);
  EXPECT_STREQ(text.GetText(), "");
}

TEST_F(WaitTest, NumberInputTakesTheLeadingNumber) {
  TypeAcrossFrames({2, 3, 45, kScanReturn});
  double result = -1;
  NUMBERINPUT(&result, 0, 0);
  EXPECT_DOUBLE_EQ(result, 12);

  TypeAcrossFrames({45, kScanReturn});
  NUMBERINPUT(&result, 0, 0);
  EXPECT_DOUBLE_EQ(result, 0);
}

TEST_F(WaitTest, WaitForKeyWaitsUntilACharacterIsTyped) {
  platform->clock.afterSleep = [this] {
    if (platform->clock.sleptMilliseconds >= 40) platform->HoldKey(30);  // 'a'
  };
  WAITFORKEY();
  platform->clock.afterSleep = nullptr;
  EXPECT_DOUBLE_EQ(platform->clock.sleptMilliseconds, 40);
  // The wait took the typed character: the key, still held, types nothing
  // more, and a second wait would not end on it.
  EXPECT_EQ(engineSettings.inputDevices->ReadTypedChar(), 0);
  EXPECT_FALSE(engineSettings.inputDevices->AnyCharTyped());
}

}  // namespace
