#pragma once
// A fixture for the handheld program's tests: a device model of its own
// under a fresh root folder, on a virtual clock that starts at 2008-03-09
// 07:05:03 UTC, with the program at /mnt/sd/game/run.gpe and the current
// folder /mnt/sd/game; the engine's module state reset around each test.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "core/engine_settings.h"
#include "core/engine_unit.h"
#include "handheld/device/device_model.h"
#include "handheld/graphics/screen_device.h"
#include "handheld/handheld_renderer.h"
#include "handheld/upper_memory.h"
#include "scene3d/zuvazede3z.h"
#include "tests/support/test_folder.h"

// Standard output between StartCapture and the returned text.
inline void StartCapture() { ::testing::internal::CaptureStdout(); }
inline std::string EndCapture() {
  std::fflush(stdout);
  return ::testing::internal::GetCapturedStdout();
}

inline constexpr int64_t kFixtureStartSeconds = 1205046303;  // 2008-03-09 07:05:03 UTC

class HandheldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC0", 1);
    tzset();
    ASSERT_TRUE(folder_.Make("quorral-handheld", "QUORRAL_HANDHELD_TEST_ROOT"));
    root_ = folder_.Path();
    clock_ = std::make_unique<VirtualDeviceClock>(kFixtureStartSeconds * 1000000);
    model_ = std::make_unique<DeviceModel>(root_, clock_.get());
    model_->programPath = "/mnt/sd/game/run.gpe";
    // The tests read the blitter's runs back.
    model_->Blitter().keepLog = true;
    UseDevice(model_.get());
    MakeFolder("/mnt/sd/game");
    std::filesystem::current_path(root_ + "/mnt/sd/game");
    ReleaseUpperMemory();
    DetachScreenDevice(TheScreenDevice());
    EngineUnitInit::SetUp();
  }

  void TearDown() override {
    delete engineSettings.renderer;
    engineSettings.renderer = nullptr;
    // The program never frees its 3D engine; each test's goes here.
    delete engineSettings.scene3d;
    engineSettings.scene3d = nullptr;
    EngineUnitInit::SetUp();
    ReleaseUpperMemory();
    // The screen was opened on this test's machine, which goes now.
    DetachScreenDevice(TheScreenDevice());
    engineSettings = EngineSettings();
    UseDevice(nullptr);
    model_.reset();
    folder_.Remove();
  }

  // The handheld's renderer with its screen open, as the program's.
  HandheldRenderer& OpenScreen() {
    HandheldRenderer* renderer = CreateHandheldRenderer();
    engineSettings.renderer = renderer;
    StartCapture();
    const bool opened = renderer->OpenScreen(320, 240, 0, 60, 0);
    ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(opened);
    return *renderer;
  }

  DeviceModel& Model() { return *model_; }
  VirtualDeviceClock& Clock() { return *clock_; }

  // The host path of a device path.
  std::string Card(const std::string& devicePath) const { return root_ + devicePath; }

  void MakeFolder(const std::string& devicePath) const {
    std::filesystem::create_directories(Card(devicePath));
  }

  void WriteCardFile(const std::string& devicePath, const std::string& bytes) const {
    const std::filesystem::path path = Card(devicePath);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  std::string ReadCardFile(const std::string& devicePath) const {
    std::ifstream in(Card(devicePath), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // The names in a folder of the card, sorted.
  std::vector<std::string> Entries(const std::string& devicePath) const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Card(devicePath))) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  bool CardHas(const std::string& devicePath) const {
    std::error_code ignored;
    return std::filesystem::exists(Card(devicePath), ignored);
  }

  // The shell commands and program replacements the model recorded.
  std::vector<std::string> Record() const {
    std::vector<std::string> lines;
    std::istringstream in(ReadCardFile(std::string("/") + kDeviceRecordName));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // What a child process left on its standard output (see EXPECT_ENDS).
  std::string ChildOutput() const { return ReadCardFile("/child-output.txt"); }
  std::string ChildOutputPath() const { return Card("/child-output.txt"); }

 private:
  TestFolder folder_;
  std::string root_;
  std::unique_ptr<VirtualDeviceClock> clock_;
  std::unique_ptr<DeviceModel> model_;
};


// Runs what must end the program in a child process whose standard output
// goes to ChildOutput(); the process must end with code 0.
#define EXPECT_ENDS(statement)                                                  \
  do {                                                                          \
    std::remove(ChildOutputPath().c_str());                                     \
    EXPECT_EXIT(                                                                \
        {                                                                       \
          if (!std::freopen(ChildOutputPath().c_str(), "w", stdout)) std::_Exit(78); \
          statement;                                                            \
          std::fflush(stdout);                                                  \
          std::_Exit(77); /* the program should have ended already */          \
        },                                                                      \
        ::testing::ExitedWithCode(0), "");                                      \
  } while (0)
