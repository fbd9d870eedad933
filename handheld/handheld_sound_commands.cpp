// The sound-effect commands of the handheld program over its sound slots.

#include "core/basic_number.h"
#include "core/engine_settings.h"
#include "core/pakette_archive.h"
#include "desktop/sound_commands.h"
#include "handheld/sound_slot.h"

namespace {

// Used both as the size asked of the string's buffer and as the limit given to the archive lookup,
// so the resolved name cannot be written past what was asked for.
constexpr uint32_t kNameRequest = 256;
// A handle is slot × 256 + channel, and EFFECTPLAYING splits it back the same way: slot 3, channel
// 5 gives 773, then 773 / 256 = 3 and 773 % 256 = 5. The split holds only while the channel stays
// below 256.
constexpr int32_t kHandleSlotFactor = 256;

// The slot a command addresses: above 127 it is 127; below 0 there is none.
SoundSlot* CommandSlot(int32_t* slot) {
  // There is no slot table before start-up or after shutdown.
  if (!engineSettings.soundSlots || *slot < 0) return nullptr;
  // The cap is written back through the pointer, so the caller's index matches the slot used.
  // PLAYEFFECT builds its handle from it: slot 300 plays slot 127.
  if (*slot > kLastCommandSlot) *slot = kLastCommandSlot;
  return &engineSettings.soundSlots[*slot];
}

}  // namespace

void LOADEFFECT(const BasicString& fileName, double slot, double copies) {
  // Resolved in place, in a copy of the caller's string.
  BasicString name(fileName);
  char* buffer = name.GetBuffer(kNameRequest);
  // The lookup's result is not checked; the slot is loaded with whatever the buffer then holds.
  ResolvePaketteFile(engineSettings.mediaArchive, buffer, buffer, kNameRequest);
  name.UpdateLength();
  int32_t index = SaturateToInt32(slot);
  SoundSlot* target = CommandSlot(&index);
  if (!target) return;
  target->LoadSoundSlot(engineSettings.soundDevice, name.GetText(), SaturateToInt32(copies));
}

double PLAYEFFECT(double slot, double pan, double volume) {
  int32_t index = SaturateToInt32(slot);
  SoundSlot* target = CommandSlot(&index);
  if (!target) return -1.0;
  // Pan runs from -1 to 1 and becomes -255 to 255. For example, 0.2 gives 51, and anything from 1
  // up gives 255.
  const int32_t panning = pan >= 1 ? 255 : (pan < -1 ? -255 : SaturateToInt32(pan * 255));
  const double hundredths = volume * 100;
  // Volume runs from 0 to 1 and becomes 0 to 100. For example, 0.5 gives 50, and anything at 1 or
  // above gives 100.
  const int32_t level = hundredths >= 100 ? 100 : (hundredths < 0 ? 0 : SaturateToInt32(hundredths));
  const int32_t channel = target->PlaySoundSlot(panning, level);
  // A negative channel is passed back unchanged, so a failed start is a negative handle, as is a
  // missing slot.
  if (channel < 0) return channel;
  return static_cast<double>(index) * kHandleSlotFactor + channel;
}

double EFFECTPLAYING(double handle) {
  // Written as !(handle >= 0) so that NaN is refused as well as negatives.
  if (!(handle >= 0.0) || !engineSettings.soundSlots) return 0.0;
  const int32_t value = SaturateToInt32(handle);
  const int32_t slot = value / kHandleSlotFactor;
  // A handle can name a slot past the table even though commands cap theirs.
  if (slot >= kSoundSlotCount) return 0.0;
  return FromFlag(engineSettings.soundSlots[slot].IsSoundPlaying(value % kHandleSlotFactor) != 0);
}

void STOPALLEFFECTS() {
  if (!engineSettings.soundSlots) return;
  // Only the slots a command can address are stopped.
  for (int32_t slot = 0; slot <= kLastCommandSlot; ++slot) {
    engineSettings.soundSlots[slot].StopSoundSlot();
  }
}
