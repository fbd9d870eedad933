#include "tests/game/fight_watch/fight_watch.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "game/stage_floor_band.h"

namespace {

constexpr double kFieldLeft = 0;
constexpr double kFieldRight = 272;
constexpr double kFieldTop = 0;
constexpr double kFieldBottom = 192;
// A knock-back may leave a fighter this far outside the field.
constexpr double kKnockBackMargin = 3;
// How far a fighter's own step can take it past the floor after the pass's
// clamp: fighter 1 walks 0.5 down, fighter 2 0.3.
constexpr double kFloorStep[2] = {0.5, 0.3};
// Passes each pose of a knock-back shows, each of a knock-down, and a
// knock-down in all.
constexpr int32_t kPassesPerPose = 6;
constexpr int32_t kPassesPerDownPose = 11;
constexpr int32_t kKnockDownPasses = 200;

// The poses of one action: its first frame and the offsets it adds to it.
struct Poses {
  double base;
  double lowOffset;
  double highOffset;
  const char* action;
  bool starts;  // an action that must start on its first frame
};

// Facing left the offsets count up from the base, facing right down. The
// stands are where an action leaves the fighter.
constexpr Poses kLeftPoses[] = {
    {36, 0, 2, "walk", false},     {38, 0, 0, "stand", false}, {17, 0, 0, "stand", false},
    {3, 0, 3, "punch", true},      {9, 0, 2, "kick", true},    {6, 0, 3, "block", true},
    {12, 0, 5, "knock-back", true}, {24, 0, 2, "knock-down", true},
};
constexpr Poses kRightPoses[] = {
    {42, 0, 2, "walk", false},      {44, 0, 0, "stand", false}, {60, 0, 0, "stand", false},
    {50, -2, 0, "punch", true},     {56, -2, 0, "kick", true},  {58, -2, 0, "block", true},
    {65, -4, 0, "knock-back", true}, {77, -2, 0, "knock-down", true},
};
// Fighter 2's block holds its first frame.
constexpr double kHeldBlock[2] = {6, 58};

const Poses* PosesOf(double base, double facing) {
  if (facing == -1) {
    for (const Poses& p : kLeftPoses) if (p.base == base) return &p;
  }
  if (facing == 1) {
    for (const Poses& p : kRightPoses) if (p.base == base) return &p;
  }
  return nullptr;
}

const char* FacingName(double facing) {
  return facing == -1 ? "left" : facing == 1 ? "right" : "neither way";
}

struct Floor {
  double lowest = kFieldTop;
  double highest = kFieldBottom;
};

Floor FloorOf(double stage) {
  Floor floor;
  const double n = stage - 200;
  if (n < 0 || n >= kStageCount || n != std::floor(n)) return floor;
  const FloorBand& band = kStageFloorBands[static_cast<int>(n)];
  if (band.lowest != kNoFloorLimit) floor.lowest = std::max(floor.lowest, double(band.lowest));
  if (band.highest != kNoFloorLimit) floor.highest = std::min(floor.highest, double(band.highest));
  return floor;
}

bool OnFloor(double y, const Floor& floor, double step) {
  return y >= floor.lowest - step && y <= floor.highest + step;
}

}  // namespace

void FightWatch::See(int32_t frame, const GameVariables& game) {
  AddToDigest(frame, game);
  const bool fight = game.screenState == StateFight;
  if (fight && !lastWasFight_) JudgeFightStart(frame, game);
  if (fight) {
    const bool running = game.fightPaused == 0;
    JudgeFighter(frame, 1, game.fighter1, running, game.stage);
    JudgeFighter(frame, 2, game.fighter2, running, game.stage);
  }
  lastWasFight_ = fight;
}

void FightWatch::JudgeFightStart(int32_t frame, const GameVariables& game) {
  if (game.fighter1.jumping != 0) Fault(frame, 1, "start", "starts the fight in a jump");
}

void FightWatch::JudgeFighter(int32_t frame, int32_t number, const FighterRecord& f,
                              bool running, double stage) {
  Track& track = tracks_[number - 1];
  JudgePose(frame, number, f, running);
  if (running) {
    JudgeKnocks(frame, number, f);
    track.baseFrame = f.baseFrame;
    track.punching = f.punching;
    track.kicking = f.kicking;
  }
  JudgePlace(frame, number, f, stage);
}

// The base frame names the action drawn; the offset must stay within its
// frames for the way the fighter faces.
void FightWatch::JudgePose(int32_t frame, int32_t number, const FighterRecord& f, bool running) {
  const Track& track = tracks_[number - 1];
  const double base = f.baseFrame;
  const double shown = f.baseFrame + f.frameOffset;
  std::ostringstream text;
  const Poses* poses = PosesOf(base, f.facing);
  if (!poses) {
    text << "frame " << shown << " drawn facing " << FacingName(f.facing);
    Fault(frame, number, "facing", text.str());
    return;
  }
  const std::string action = poses->action;
  double low = poses->lowOffset;
  double high = poses->highOffset;
  if (number == 2 && base == kHeldBlock[f.facing == 1 ? 1 : 0]) low = high = 0;
  if (f.frameOffset < low || f.frameOffset > high) {
    text << "frame " << shown << " drawn as a " << action << " facing " << FacingName(f.facing);
    Fault(frame, number, "pose " + action, text.str());
  }
  // A new base, or a new attack on the base the last one left, starts the
  // action: its first frame shows first.
  const bool started = base != track.baseFrame || (action == "punch" && track.punching == 0) ||
                       (action == "kick" && track.kicking == 0);
  if (running && poses->starts && started && f.frameOffset != 0) {
    std::ostringstream first;
    first << action << " starts on frame " << shown << ", not on " << base;
    Fault(frame, number, "first " + action, first.str());
  }
}

// Each pose of a knock-back shows 6 passes, of a knock-down 11, and a
// knock-down lasts 200 in all: a knock that holds one pose, as when another
// action's step puts its frame back every pass, is seen at once.
void FightWatch::JudgeKnocks(int32_t frame, int32_t number, const FighterRecord& f) {
  Track& track = tracks_[number - 1];
  const bool right = f.facing == 1;
  const bool back = f.baseFrame == (right ? 65 : 12);
  const bool down = f.baseFrame == (right ? 77 : 24);
  track.knockBackPasses = back ? track.knockBackPasses + 1 : 0;
  track.knockDownPasses = down ? track.knockDownPasses + 1 : 0;
  const double pose = back || down ? f.baseFrame + f.frameOffset : -1;
  track.knockPosePasses = pose == track.knockPose ? track.knockPosePasses + 1 : 1;
  track.knockPose = pose;
  const int32_t knockBackLimit = kPassesPerPose * (right ? 5 : 6);
  if (track.knockBackPasses > knockBackLimit) {
    Fault(frame, number, "knock-back",
          "knocked back for more than " + std::to_string(knockBackLimit) + " passes");
  }
  if (track.knockDownPasses > kKnockDownPasses) {
    Fault(frame, number, "knock-down",
          "knocked down for more than " + std::to_string(kKnockDownPasses) + " passes");
  }
  const int32_t poseLimit = back ? kPassesPerPose : kPassesPerDownPose;
  if (pose != -1 && track.knockPosePasses > poseLimit) {
    std::ostringstream text;
    text << "knocked " << (back ? "back" : "down") << " on frame " << pose << " for more than "
         << poseLimit << " passes";
    Fault(frame, number, back ? "knock-back pose" : "knock-down pose", text.str());
  }
}

// Within 3 pixels of the field across; on the floor outside a jump, and
// taken off from it during one.
void FightWatch::JudgePlace(int32_t frame, int32_t number, const FighterRecord& f, double stage) {
  if (f.x < kFieldLeft - kKnockBackMargin || f.x > kFieldRight + kKnockBackMargin) {
    std::ostringstream x;
    x << "x " << f.x << " more than 3 px outside the field";
    Fault(frame, number, "stage", x.str());
  }
  const Floor floor = FloorOf(stage);
  const double y = f.jumping == 0 ? f.y : f.jumpBase;
  if (!OnFloor(y, floor, kFloorStep[number - 1])) {
    std::ostringstream text;
    text << (f.jumping == 0 ? "y " : "jumps from y ") << y << ", off the floor " << floor.lowest
         << ".." << floor.highest << " of stage " << stage;
    Fault(frame, number, "floor", text.str());
  }
}

void FightWatch::Fault(int32_t frame, int32_t number, const std::string& kind,
                       const std::string& text) {
  const std::string key = std::to_string(number) + kind;
  if (std::find(kindsSeen_.begin(), kindsSeen_.end(), key) != kindsSeen_.end()) return;
  kindsSeen_.push_back(key);
  faults_.push_back("frame " + std::to_string(frame) + ": fighter " + std::to_string(number) +
                    " " + text);
}

void FightWatch::AddToDigest(int32_t frame, const GameVariables& game) {
  auto mix = [this](double value) {
    const auto q = static_cast<uint64_t>(std::llround(value * 4096));
    for (int byte = 0; byte < 8; ++byte) {
      digest_ ^= (q >> (8 * byte)) & 0xFF;
      digest_ *= 1099511628211ull;
    }
  };
  mix(frame);
  for (double v : {game.screenState, game.fightPaused, game.stage, game.volume, game.aiReaction})
    mix(v);
  for (const FighterRecord* f : {&game.fighter1, &game.fighter2}) {
    for (double v : {f->x, f->y, f->facing, f->character, f->baseFrame, f->frameOffset,
                     f->animTimer, f->blockTimer, f->ready, f->punching, f->kicking, f->blocking,
                     f->knockedBack, f->knockedDown, f->downTimer, f->hits, f->jumping,
                     f->jumpBase, f->jumpAngle, f->jumpPrimed})
      mix(v);
  }
}
