#pragma once
// An input object on the offscreen platform's scripted devices, in a
// scratch folder that catches the error log.

#include <memory>

#include "desktop/input_devices.h"
#include "desktop/platform/offscreen_platform.h"
#include "tests/support/scratch_folder.h"

class InputFixture : public ScratchFolder {
 public:
  // Nothing looks into the window; it only travels with the devices.
  static PlatformWindow* Window() { return reinterpret_cast<PlatformWindow*>(uintptr_t{0x2000}); }

 protected:
  void SetUp() override {
    ScratchFolder::SetUp();
    platform_ = std::make_unique<OffscreenPlatform>();
    input_ = std::make_unique<InputDevices>();
  }
  void TearDown() override {
    input_.reset();
    platform_.reset();
    ScratchFolder::TearDown();
  }

  int32_t Open(bool exclusiveMouse = false) {
    const int32_t result = input_->OpenInputDevices(Window(), platform_.get(), exclusiveMouse);
    // Whatever an earlier test typed is forgotten.
    input_->ReadTypedChar();
    return result;
  }

  std::unique_ptr<OffscreenPlatform> platform_;
  std::unique_ptr<InputDevices> input_;
};
