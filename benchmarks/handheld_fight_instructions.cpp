// The handheld program's fight frame in instructions: the game on the model
// of the machine (virtual clock, no frame capture) is taken into a fight,
// and K fight passes (logic, drawing, SHOWFRAME, the model's blitter) run
// between CALLGRIND_START_INSTRUMENTATION and CALLGRIND_STOP_INSTRUMENTATION.
// scripts/handheld-fight-instructions runs it under callgrind and prints the
// main thread's instructions a frame.
//   handheld_fight_instructions K CARD_ROOT

#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "game/game_entry.h"
#include "game/game_variables.h"
#include "handheld/device/device_model.h"
#include "tests/support/handheld_card.h"

namespace {

constexpr uint32_t kButtonD = 1u << 13;
constexpr int32_t kStartFrame = 2;
// Fight passes before the count: the fighters have started moving.
constexpr int32_t kWarmUpPasses = 30;
constexpr int32_t kGiveUpFrame = 400;

[[noreturn]] void Finish(int status) {
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(status);
}

// Sees every flip: holds D to start the fight, then counts the fight's
// passes from flip to flip.
class FightPasses : public FrameSink {
 public:
  FightPasses(DeviceModel& model, int32_t passes) : model_(model), passes_(passes) {}

  void ShowFrame(const uint16_t*) override {
    if (gameVariables.volume == 0 && gameVariables.assetsLoaded == 0) return;
    ++frame_;
    if (frame_ == kStartFrame) model_.SetButtons(kButtonD);
    if (frame_ == kStartFrame + 1) model_.SetButtons(0);
    if (frame_ >= kGiveUpFrame) {
      std::fprintf(stderr, "the fight never started\n");
      Finish(1);
    }
    if (gameVariables.screenState != StateFight) return;
    ++fightFrame_;
    if (fightFrame_ == kWarmUpPasses) CALLGRIND_START_INSTRUMENTATION;
    if (fightFrame_ == kWarmUpPasses + passes_) {
      CALLGRIND_STOP_INSTRUMENTATION;
      std::printf("fight passes counted: %d\n", passes_);
      Finish(0);
    }
  }

 private:
  DeviceModel& model_;
  int32_t passes_;
  int32_t frame_ = 0;
  int32_t fightFrame_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  const int32_t passes = argc == 3 ? std::atoi(argv[1]) : 0;
  if (passes <= 0) {
    std::fprintf(stderr, "usage: handheld_fight_instructions PASSES CARD_ROOT\n");
    return 2;
  }
  if (!LayOutGameCard(argv[2], QUORRAL_MEDIA_DIR)) {
    std::fprintf(stderr, "the card could not be laid out\n");
    return 1;
  }
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  static VirtualDeviceClock clock(1205046303LL * 1000000);
  static DeviceModel model(argv[2], &clock);
  model.programPath = "/mnt/sd/quorral/handheld_fight_instructions";
  UseDevice(&model);
  static FightPasses sink(model, passes);
  model.SetFrameSink(&sink);
  GameEntry(nullptr, nullptr, "handheld_fight_instructions ", 0);
  return 1;
}
