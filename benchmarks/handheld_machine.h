#pragma once
// The handheld program's machine for its benchmarks: the device model on a
// virtual clock in a folder of its own, the screen open; the set-up's
// progress lines stay out of the report.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "core/engine_settings.h"
#include "handheld/device/device_model.h"
#include "handheld/graphics/screen_device.h"
#include "handheld/handheld_renderer.h"
#include "handheld/upper_memory.h"

// Runs work with standard output going nowhere.
template <typename Work>
void Quietly(Work work) {
  std::fflush(stdout);
  const int saved = dup(1);
  const int quiet = open("/dev/null", O_WRONLY);
  dup2(quiet, 1);
  work();
  std::fflush(stdout);
  dup2(saved, 1);
  close(saved);
  close(quiet);
}

struct HandheldMachine {
  // sink: where shown frames go (none: not captured). workingFolder: made
  // current before the screen opens, when given; the screen stays closed
  // when it cannot be.
  HandheldMachine(const char* folder, FrameSink* sink, const char* workingFolder = nullptr)
      : root(std::filesystem::temp_directory_path() / folder), model(root.string(), &clock) {
    std::filesystem::create_directories(root);
    UseDevice(&model);
    if (sink) model.SetFrameSink(sink);
    if (workingFolder && chdir(workingFolder) != 0) return;
    Quietly([&] {
      renderer = CreateHandheldRenderer();
      engineSettings.renderer = renderer;
      opened = renderer->OpenScreen(320, 240, 0, 60, 0);
    });
  }
  ~HandheldMachine() {
    engineSettings.renderer = nullptr;
    delete renderer;
    ReleaseUpperMemory();
    // The screen was opened on this model, which goes now.
    DetachScreenDevice(TheScreenDevice());
    UseDevice(nullptr);
    std::filesystem::remove_all(root);
  }
  HandheldMachine(const HandheldMachine&) = delete;
  HandheldMachine& operator=(const HandheldMachine&) = delete;

  std::filesystem::path root;
  VirtualDeviceClock clock{1205046303LL * 1000000};
  DeviceModel model;
  HandheldRenderer* renderer = nullptr;
  bool opened = false;
};
