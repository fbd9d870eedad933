// The handheld program's side of the fidelity comparison: the game on the
// model of the machine (a virtual clock, the buttons set between frames),
// its frames dumped as RGB565 as the display scans them out.
//   fidelity_handheld game|table OUTPUT_FOLDER CARD_ROOT
// The card is laid out under CARD_ROOT with the media the build generated.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/engine_settings.h"
#include "desktop/engine_startup.h"
#include "desktop/frame_commands.h"
#include "game/game_entry.h"
#include "game/game_variables.h"
#include "game/project_settings.h"
#include "handheld/device/device_model.h"
#include "tests/fidelity/fidelity_pictures.h"
#include "tests/support/handheld_card.h"

namespace {

constexpr uint32_t kButtonD = 1u << 13;
constexpr int32_t kGiveUpFrame = 300;
constexpr const char* kProgramFolder = "/mnt/sd/quorral";

// The process ends here: the game never returns to its caller.
[[noreturn]] void Finish(int status) {
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(status);
}

// Counts frames as the desktop's scripted game does: from the first one
// the game's main routine shows.
class GameDumps : public FrameSink {
 public:
  GameDumps(DeviceModel& model, std::string folder) : model_(model), folder_(std::move(folder)) {}

  void ShowFrame(const uint16_t* pixels) override {
    if (gameVariables.volume == 0 && gameVariables.assetsLoaded == 0) return;
    ++frame_;
    const bool inFight = gameVariables.screenState == StateFight;
    const std::string name = GameDumpName(frame_, inFight, fightFrames_);
    if (inFight) ++fightFrames_;
    if (!name.empty() && !(WriteDump(folder_, name, pixels) && WriteFighters(folder_, name))) {
      Finish(1);
    }
    if (frame_ == kFightKeyFrame) model_.SetButtons(kButtonD);
    if (frame_ == kFightKeyFrame + 1) model_.SetButtons(0);
    if (fightFrames_ >= kFightFramesDumped) Finish(0);
    if (frame_ >= kGiveUpFrame) {
      std::fprintf(stderr, "the fight never started\n");
      Finish(1);
    }
  }

 private:
  DeviceModel& model_;
  std::string folder_;
  int32_t frame_ = 0;
  int32_t fightFrames_ = 0;
};

class TableDumps : public FrameSink {
 public:
  explicit TableDumps(std::string folder) : folder_(std::move(folder)) {}
  void ShowFrame(const uint16_t* pixels) override {
    if (!name.empty() && !WriteDump(folder_, name, pixels)) Finish(1);
  }
  std::string name;

 private:
  std::string folder_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: fidelity_handheld game|table OUTPUT_FOLDER CARD_ROOT\n");
    return 2;
  }
  const std::string mode = argv[1];
  const std::string folder = argv[2];
  if (!LayOutGameCard(argv[3], QUORRAL_MEDIA_DIR)) {
    std::fprintf(stderr, "the card could not be laid out\n");
    return 1;
  }
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  static VirtualDeviceClock clock(1205046303LL * 1000000);
  static DeviceModel model(argv[3], &clock);
  model.programPath = std::string(kProgramFolder) + "/fidelity_handheld";
  UseDevice(&model);
  if (mode == "game") {
    static GameDumps dumps(model, folder);
    model.SetFrameSink(&dumps);
    GameEntry(nullptr, nullptr, "fidelity_handheld ", 0);
  }
  static TableDumps dumps(folder);
  model.SetFrameSink(&dumps);
  StoreProjectSettings();
  StartEngine(nullptr, nullptr, "", 0, "Quorral");
  // The program's own folder on the card.
  if (!LoadDrawingMedia("odd.png")) {
    std::fprintf(stderr, "the table's media are missing\n");
    Finish(1);
  }
  for (const DrawingCase& c : DrawingTable()) {
    dumps.name = c.name;
    c.draw();
    SHOWFRAME();
  }
  Finish(0);
}
