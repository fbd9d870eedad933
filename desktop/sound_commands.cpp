/*
 * Turns the sound-effect commands, whose numbers arrive as doubles, into calls on the engine's
 * sound-slot table. CommandSlot turns a slot number into a slot and writes its clamped index back.
 * PLAYEFFECT builds a handle from that index and the copy it started. EFFECTPLAYING splits a
 * handle again: 770 gives slot 3 (770 / 256) and copy 2 (770 % 256).
 */
#include "desktop/sound_commands.h"

#include <algorithm>

#include "core/basic_number.h"
#include "core/engine_settings.h"
#include "core/pakette_archive.h"
#include "desktop/sound_slot.h"

namespace {

// Buffer size requested from the name, which ResolvePaketteFile rewrites in place.
constexpr uint32_t kNameRequest = 256;
// A copy index below 256 comes back unchanged from the handle's remainder.
constexpr int32_t kHandleSlotFactor = 256;

// The slot a command addresses: above 127 it is 127; below 0 there is none.
SoundSlot* CommandSlot(int32_t* slot) {
  // A missing table or a negative slot gives null. The clamp is written back through the pointer,
  // so slot 200 becomes 127 for the caller too.
  if (!engineSettings.soundSlots || *slot < 0) return nullptr;
  *slot = std::min(*slot, kLastCommandSlot);
  return &engineSettings.soundSlots[*slot];
}

}  // namespace

void LOADEFFECT(const BasicString& fileName, double slot, double copies) {
  // The name is resolved in place, in a copy of the caller's string.
  BasicString name(fileName);
  char* buffer = name.GetBuffer(kNameRequest);
  ResolvePaketteFile(engineSettings.mediaArchive, buffer, buffer, kNameRequest);
  // The length is taken again after the text was written through the raw buffer.
  name.UpdateLength();
  int32_t index = ToInt32(slot);
  SoundSlot* target = CommandSlot(&index);
  if (!target) return;
  target->LoadSoundSlot(engineSettings.soundDevice, name.GetText(), ToInt32(copies));
}

double PLAYEFFECT(double slot, double pan, double volume) {
  int32_t index = ToInt32(slot);
  SoundSlot* target = CommandSlot(&index);
  if (!target) return -1.0;
  // Pan 0.25 becomes 2500 on the ±10000 scale, and volume 0.5 becomes 50.
  pan = std::clamp(pan, -1.0, 1.0);
  volume = std::clamp(volume * 100.0, 0.0, 100.0);
  const int32_t copy = target->PlaySoundSlot(ToInt32(pan * 10000.0), ToInt32(volume), 0);
  // A negative result from PlaySoundSlot is passed on as is.
  if (copy < 0) return copy;
  // From the truncated slot, so that EFFECTPLAYING finds this copy.
  return copy + kHandleSlotFactor * static_cast<double>(index);
}

double EFFECTPLAYING(double handle) {
  // Written as !(handle >= 0.0) so that NaN is refused as well.
  if (!(handle >= 0.0) || !engineSettings.soundSlots) return 0.0;
  const int32_t value = ToInt32(handle);
  const int32_t slot = value / kHandleSlotFactor;
  // Handles whose slot falls outside the table report 0 rather than indexing past it.
  if (value < 0 || slot >= kSoundSlotCount) return 0.0;
  return FromFlag(engineSettings.soundSlots[slot].IsSoundPlaying(value % kHandleSlotFactor) != 0);
}

void STOPALLEFFECTS() {
  if (!engineSettings.soundSlots) return;
  // Only the slots the commands can address are stopped.
  for (int32_t slot = 0; slot <= kLastCommandSlot; ++slot) {
    engineSettings.soundSlots[slot].StopSoundSlot();
  }
}
