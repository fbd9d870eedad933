#include "desktop/sound_slot.h"

void SoundSlot::FreeSoundSlot() {
  lastUsed = 0;
  bufferCount = 0;
}
