/*
 * Brackets the opening of the music player. HoldPointerForMusic takes the mouse and hides the
 * pointer, returning the old pointerShown. RestorePointerAfterMusic needs that value to put both
 * back.
 */
#include "desktop/music_pointer.h"

#include "core/engine_settings.h"
#include "desktop/input_devices.h"
#include "desktop/platform/mouse_device.h"

int32_t HoldPointerForMusic() {
  InputDevices* input = engineSettings.inputDevices;
  if (!input) return 0;
  const int32_t remembered = input->pointerShown;
  input->SetMouseLevel(kMouseExclusive);
  input->SetPointerShape(false);
  input->pointerShown = 0;
  return remembered;
}

void RestorePointerAfterMusic(int32_t rememberedPointerShown) {
  InputDevices* input = engineSettings.inputDevices;
  if (!input) return;
  // Only exactly 1 counts as shown.
  const bool shown = rememberedPointerShown == 1;
  input->SetMouseLevel(shown ? kMouseShared : kMouseExclusive);
  // The pointer is placed at the mouse only when it goes from hidden to shown.
  if (shown && input->pointerShown == 0) input->PutPointerAtMouse();
  input->SetPointerShape(shown);
  input->pointerShown = static_cast<uint8_t>(rememberedPointerShown);
}

void RefreshHiddenPointer() {
  InputDevices* input = engineSettings.inputDevices;
  if (!input) return;
  input->ShowPointer(true);
  input->ShowPointer(false);
}
