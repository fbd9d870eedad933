#pragma once
// The game on a scripted platform, for the end-to-end tests and the
// benchmark: the offscreen window with its virtual clock (frame pacing
// returns at once), keys held by script frame by frame, a fixed random seed,
// every frame seen just before it is presented, and the sound mixed on the
// pull back end, one frame's worth per frame, with a log of the sounds that
// start and stop.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "desktop/audio/pull_audio_output.h"
#include "desktop/platform/offscreen_platform.h"
#include "tests/support/rgba_picture.h"

// A frame as presented, RGBA rows from the top.
using Screenshot = RgbaPicture;

struct SoundEvent {
  int32_t frame;
  int32_t slot;
  bool started;  // else stopped
  bool operator==(const SoundEvent&) const = default;
};

class ScriptedGame;
class SoundDevice;

// What a script sees of a frame, just before it is presented.
struct GameFrame {
  int32_t number;  // 1 is the splash; 0 for the frames of the engine's start-up
  ScriptedGame& game;

  Screenshot Capture() const;
  // Exactly these keys are held from now until a later frame changes them:
  // for the rest of this pass (what it does after its frame) and the next
  // pass up to its frame.
  void Hold(std::initializer_list<int32_t> keys) const;
  // The game's loop ends after this pass.
  void EndGame() const;
};

using FrameScript = std::function<void(const GameFrame&)>;

class ScriptedGame {
 public:
  // Resets the engine settings, the random generator and the game's state
  // as at program start.
  ScriptedGame();
  ~ScriptedGame();
  ScriptedGame(const ScriptedGame&) = delete;
  ScriptedGame& operator=(const ScriptedGame&) = delete;

  bool Ready() const { return platform.Ready(); }

  // The engine started as the game's entry starts it, the sound moved to
  // the pull back end.
  void StartEngineForGame();
  // Runs the game's main routine until it returns.
  void RunGame(FrameScript script);
  // Releases the engine (the game's entry would end the program instead).
  void ShutDown();

  // Frames the game has presented since its main routine started.
  int32_t FramesShown() const { return framesShown_; }

  OffscreenPlatform platform;
  // Runs at every present, the engine's start-up included.
  FrameScript script;
  std::vector<SoundEvent> soundLog;
  // Sound is mixed at every present unless switched off (benchmarks).
  bool mixSound = true;

 private:
  void OnPresent();
  void UsePullSound();
  void MixOneFrame(int32_t frame);

  PullAudioOutput output_{44100};
  SoundDevice* pullDevice_ = nullptr;
  int32_t framesShown_ = 0;
  struct CopyState {
    bool playing = false;
    uint32_t cursor = 0;
  };
  CopyState copies_[128][4] = {};
};

// Starts the game's state afresh, as at program start.
void ResetGameVariables();
