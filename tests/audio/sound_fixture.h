#pragma once
// A sound device on the pull back end and the engine's slot table, as
// StartEngine makes them, for the slot and command tests.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/engine_settings.h"
#include "desktop/audio/pull_audio_output.h"
#include "desktop/sound_device.h"
#include "desktop/sound_slot.h"
#include "tests/audio/wave_builder.h"

class SoundFixture : public ::testing::Test {
 public:
  static PlatformWindow* Window() {
    return reinterpret_cast<PlatformWindow*>(uintptr_t{0x1000});
  }

  // A 16-bit mono file of frames at rate holding value, written to file.
  static void WriteConstant(const TempFile& file, uint32_t frames, int16_t value,
                            uint32_t rate = 44100) {
    WaveShape shape;
    shape.rate = rate;
    file.Write(WaveBuilder::Build(shape, WaveBuilder::Constant16(frames, 1, value)));
  }

 protected:
  void SetUp() override {
    device_ = std::make_unique<SoundDevice>(&output_);
    ASSERT_EQ(device_->OpenSoundDevice(Window()), 1);
    slots_ = new SoundSlot[kSoundSlotCount];
    engineSettings.soundDevice = device_.get();
    engineSettings.soundSlots = slots_;
  }

  void TearDown() override {
    for (int32_t i = kSoundSlotCount - 1; i >= 0; --i) slots_[i].FreeSoundSlot();
    delete[] slots_;
    device_->CloseSoundDevice();
    engineSettings.soundSlots = nullptr;
    engineSettings.soundDevice = nullptr;
  }

  // Left and right of the first frame of the next pull of frames.
  std::pair<int16_t, int16_t> FirstFrame(uint32_t frames) {
    const std::vector<int16_t> out = output_.Pull(frames);
    return {out[0], out[1]};
  }

  PullAudioOutput output_{44100};
  std::unique_ptr<SoundDevice> device_;
  SoundSlot* slots_ = nullptr;
};
