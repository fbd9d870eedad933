#include "tests/game/support/scripted_game.h"

#include "core/engine_lifetime.h"
#include "core/engine_settings.h"
#include "core/isaac_random.h"
#include "desktop/audio/audio_buffer.h"
#include "desktop/engine_startup.h"
#include "desktop/opengl/gl_entry_points.h"
#include "desktop/sound_device.h"
#include "desktop/sound_slot.h"
#include "game/game_entry.h"
#include "game/project_settings.h"
#include "game/game_main.h"
#include "game/game_variables.h"
#include "scene3d/zuvazede3z.h"

namespace {

constexpr uint32_t kSoundFramesPerFrame = 44100 / 60;
constexpr int32_t kCommandSlots = 128;

// The program never frees the 3D engine; a run that starts the engine again
// must.
void ResetEngineSettings() {
  delete engineSettings.scene3d;
  engineSettings = EngineSettings{};
}

}  // namespace

void ResetGameVariables() { gameVariables = GameVariables{}; }

Screenshot GameFrame::Capture() const {
  Screenshot shot;
  OffscreenWindow* window = game.platform.CurrentWindow();
  shot.width = window->ClientWidth();
  shot.height = window->ClientHeight();
  shot.rgba = window->ReadPixels();
  return shot;
}

void GameFrame::Hold(std::initializer_list<int32_t> keys) const {
  game.platform.ReleaseAllKeys();
  for (int32_t key : keys) game.platform.HoldKey(key);
}

void GameFrame::EndGame() const { gameVariables.quit = 1; }

ScriptedGame::ScriptedGame() {
  ResetEngineSettings();
  ResetGameVariables();
  // Start-up seeds from the clock, folding in what the generator held: as
  // at program start, it holds nothing, whichever tests ran before.
  IsaacReset();
  DenyGlEntryPoint(nullptr);
  platform.presentHook = [this](OffscreenWindow&) { OnPresent(); };
}

ScriptedGame::~ScriptedGame() {
  ShutDown();
  ResetEngineSettings();
  ResetGameVariables();
}

void ScriptedGame::StartEngineForGame() {
  StoreProjectSettings();
  StartEngine(&platform, nullptr, "", 1, "Quorral");
  UsePullSound();
}

void ScriptedGame::RunGame(FrameScript frameScript) {
  script = std::move(frameScript);
  GameMain();
}

void ScriptedGame::ShutDown() {
  ShutdownEngine();
  pullDevice_ = nullptr;
}

// The engine's own device plays on the machine's sound; nothing is loaded
// into it before the first frame, so it can still be replaced then. The
// engine owns the new device and frees it.
void ScriptedGame::UsePullSound() {
  EngineSettings& s = engineSettings;
  if (!s.soundDevice || s.soundDevice == pullDevice_) return;
  pullDevice_ = new SoundDevice(&output_);
  pullDevice_->OpenSoundDevice(s.mainWindow);
  delete s.soundDevice;
  s.soundDevice = pullDevice_;
}

void ScriptedGame::MixOneFrame(int32_t frame) {
  SoundSlot* slots = engineSettings.soundSlots;
  if (!slots) return;
  for (int32_t slot = 0; slot < kCommandSlots; ++slot) {
    for (int32_t copy = 0; copy < kMaxSoundCopies; ++copy) {
      CopyState& before = copies_[slot][copy];
      AudioBuffer* buffer = copy < slots[slot].bufferCount ? slots[slot].buffers[copy] : nullptr;
      CopyState now;
      if (buffer) {
        now.playing = slots[slot].IsSoundPlaying(copy) != 0;
        uint32_t write = 0;
        buffer->GetCurrentPosition(&now.cursor, &write);
      }
      // Heard again from the start after it ended or was stopped.
      const bool restarted = now.playing && before.playing && now.cursor < before.cursor;
      if (now.playing && (!before.playing || restarted)) soundLog.push_back({frame, slot, true});
      if (!now.playing && before.playing) soundLog.push_back({frame, slot, false});
      before = now;
    }
  }
  output_.Pull(kSoundFramesPerFrame);
}

void ScriptedGame::OnPresent() {
  UsePullSound();
  // The game's main routine sets the volume before its first frame.
  const bool gameStarted = gameVariables.volume != 0 || gameVariables.assetsLoaded != 0;
  if (gameStarted) ++framesShown_;
  const int32_t number = gameStarted ? framesShown_ : 0;
  if (script) script(GameFrame{number, *this});
  if (mixSound) MixOneFrame(number);
}
