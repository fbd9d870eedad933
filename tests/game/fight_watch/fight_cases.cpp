#include "tests/game/fight_watch/fight_cases.h"

#include <cmath>
#include <cstdio>
#include <deque>
#include <memory>
#include <utility>

#include "core/isaac_random.h"
#include "tests/game/test_keys.h"

namespace {

using namespace keys;

constexpr int32_t kFirstSelectionFrame = 2;

// Fighter 1 stands next to fighter 2, to its left, at its depth.
bool NextToFighter2(const GameVariables& g) {
  return g.fighter2.x - g.fighter1.x <= 22 && std::abs(g.fighter2.y - g.fighter1.y) < 6;
}

// Right, and up or down toward fighter 2's depth.
KeySet Approach(const GameVariables& g) {
  return {kRight, g.fighter2.y < g.fighter1.y ? kUp : kDown};
}

// Up and down by turns, eight passes each: walking without end.
int32_t UpOrDown(int32_t frame) { return (frame / 8) % 2 == 0 ? kUp : kDown; }

// Fighter 1 walks past fighter 2 at its depth and on by `beyond` pixels;
// false once it is there.
bool WalkPast(const GameVariables& g, double beyond, KeySet* keys) {
  const FighterRecord& one = g.fighter1;
  const FighterRecord& two = g.fighter2;
  keys->clear();
  if (std::abs(two.y - one.y) >= 3) keys->push_back(two.y < one.y ? kUp : kDown);
  if (one.x <= two.x + beyond) keys->push_back(kRight);
  return !keys->empty();
}

// The selection's D starts the fight at the end of the pass that sees it.
std::optional<KeySet> StartWithD(int32_t frame) {
  if (frame == kFirstSelectionFrame) return KeySet{kD};
  return std::nullopt;
}

// A keypad key held for one pass, so many passes after the first in which
// fighter 2 blocks.
struct PadPress {
  int32_t after;
  int32_t key;
};

// Fighter 2 blocks fighter 1's punches, then the keypad knocks it.
FightPlayer KnockedWhileBlocking(std::vector<PadPress> presses) {
  int32_t blocked = 0;
  return [=](int32_t n, const GameVariables& g) mutable -> std::optional<KeySet> {
    if (n <= kFirstSelectionFrame) return StartWithD(n);
    if (blocked == 0 && g.fighter2.blocking != 1) {
      if (!NextToFighter2(g)) return Approach(g);
      return n % 2 == 0 ? KeySet{kA} : KeySet{};
    }
    if (blocked == 0) blocked = n;
    for (const PadPress& press : presses) {
      if (n == blocked + press.after) return KeySet{press.key};
    }
    return KeySet{};
  };
}

// Fighter 1 jumps on stage 202, the fight is paused mid-jump, TAB goes back
// to the selection and on to stage 203, and the next fight is played.
FightPlayer JumpIntoTheNextFight() {
  int32_t step = 0;
  return [=](int32_t n, const GameVariables& g) mutable -> std::optional<KeySet> {
    if (n < kFirstSelectionFrame) return std::nullopt;
    switch (step) {
      case 0:
        if (g.stage != 202) return KeySet{kTab};
        step = 1;
        return KeySet{kD};
      case 1:
        step = 2;
        return KeySet{kW};
      case 2:
        step = 3;
        return KeySet{kEnter};  // pauses in the 12th pass, mid-jump
      case 3:
        if (g.fightPaused != 1) return KeySet{};
        step = 4;
        return KeySet{kTab};
      case 4:
        // Still held: the selection steps the stage in its 11th pass.
        if (g.screenState != StateSelect || g.stage != 203) return std::nullopt;
        step = 5;
        return KeySet{kD};
      case 5:
        step = 6;
        return KeySet{kEnter};  // the next fight starts paused
      default:
        return KeySet{};
    }
  };
}

// Fighter 1 walks up and down next to fighter 2 and never stops, so that
// fighter 2's attacks meet it mid-walk.
FightPlayer WalkingBesideFighter2() {
  return [](int32_t n, const GameVariables& g) -> std::optional<KeySet> {
    if (n <= kFirstSelectionFrame) return StartWithD(n);
    if (!NextToFighter2(g)) return Approach(g);
    return KeySet{UpOrDown(n)};
  };
}

// Fighter 1 walks past fighter 2, which turns on the spot inside its dead
// zone; then fighter 1 walks up and down in long strokes, which keep
// fighter 2 walking after it, and punches mid-walk whenever fighter 2 shows
// a walking frame past its first: fighter 2 blocks on it, facing right.
FightPlayer BlockOnAWalkingFrame() {
  bool past = false;
  return [=](int32_t n, const GameVariables& g) mutable -> std::optional<KeySet> {
    if (n <= kFirstSelectionFrame) return StartWithD(n);
    KeySet keys;
    if (!past && WalkPast(g, 18, &keys)) return keys;
    past = true;
    const int32_t stroke = (n / 24) % 2 == 0 ? kDown : kUp;
    const FighterRecord& one = g.fighter1;
    const FighterRecord& two = g.fighter2;
    if (two.baseFrame == 42 && two.frameOffset != 0 && one.punching == 0 &&
        std::abs(one.y - two.y) < 8) {
      return KeySet{stroke, kA};
    }
    return KeySet{stroke};
  };
}

// Fighter 2 knocked back, then down, from the keypad while it walks toward
// fighter 1, each on a walking frame past its first.
FightPlayer KnockedMidWalk() {
  int32_t step = 0;
  return [=](int32_t n, const GameVariables& g) mutable -> std::optional<KeySet> {
    if (n <= kFirstSelectionFrame) return StartWithD(n);
    const FighterRecord& two = g.fighter2;
    const bool walking = two.ready == 1 && two.knockedBack == 0 && two.knockedDown == 0;
    if (step == 0 && walking && two.frameOffset == 1) {
      step = 1;
      return KeySet{kPad9};
    }
    if (step == 1 && walking && two.frameOffset == 2) {
      step = 2;
      return KeySet{kPad7};
    }
    return KeySet{};
  };
}

// Fighter 1 walks up to fighter 2 and blocks, so that no roll is taken;
// keypad 6 steps fighter 2 back, away from fighter 1, which it still faces.
FightPlayer SteppingBack() {
  bool near = false;
  return [=](int32_t n, const GameVariables& g) mutable -> std::optional<KeySet> {
    if (n <= kFirstSelectionFrame) return StartWithD(n);
    near = near || NextToFighter2(g);
    if (!near) return Approach(g);
    return KeySet{kD, kPad6};
  };
}

// Fighter 1 stays at the left edge holding A: it punches without end and
// never walks, while fighter 2 comes up and attacks it again and again.
FightPlayer PunchingAtTheWall() {
  return [](int32_t n, const GameVariables&) -> std::optional<KeySet> {
    if (n <= kFirstSelectionFrame) return StartWithD(n);
    return KeySet{kA};
  };
}

// xorshift32: the same numbers on every machine.
class Dice {
 public:
  explicit Dice(uint32_t seed) : state_(seed ? seed : 1) {}
  int32_t Below(int32_t n) {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<int32_t>(state_ % static_cast<uint32_t>(n));
  }

 private:
  uint32_t state_;
};

// A random player: keys held for a random number of passes, chosen from
// what the screen takes. The selection starts a fight (after a few stage
// steps at times), a fight is paused now and then, and a paused one goes
// on or goes back to the selection. S never reaches the selection: the
// handheld's S is its left Ctrl, which starts a fight.
FightPlayer RandomPlayer(uint32_t seed, bool keypad) {
  struct Held {
    KeySet keys;
    int32_t passes;
  };
  struct State {
    Dice dice;
    std::deque<Held> plan;
    double screen = -1;
  };
  auto state = std::make_shared<State>(State{Dice(seed), {}, -1});
  return [state, keypad](int32_t n, const GameVariables& g) -> std::optional<KeySet> {
    State& s = *state;
    Dice& dice = s.dice;
    if (n < kFirstSelectionFrame) return std::nullopt;
    const double screen = g.screenState * 2 + g.fightPaused;
    if (screen != s.screen) s.plan.clear();
    s.screen = screen;
    if (s.plan.empty()) {
      if (g.screenState == StateSelect) {
        if (dice.Below(3) == 0) s.plan.push_back({{kTab}, 12 + dice.Below(12)});
        s.plan.push_back({{kD}, 1});
      } else if (g.fightPaused == 1) {
        s.plan.push_back({{dice.Below(3) == 0 ? kTab : kEnter}, 1});
        s.plan.push_back({{}, 12});
      } else if (dice.Below(40) == 0) {
        s.plan.push_back({{kEnter}, 1});
        s.plan.push_back({{}, 12});
      } else {
        static const KeySet kArrows[] = {{},      {kLeft}, {kRight}, {kUp},          {kDown},
                                         {kLeft, kUp},     {kLeft, kDown},           {kRight, kUp},
                                         {kRight, kDown}};
        static const int32_t kActions[] = {0, 0, 0, 0, kW, kA, kA, kS, kD, kD};
        static const int32_t kPad[] = {0, 0, 0, 0, kPad1, kPad3, kPad4, kPad6, kPad8, kPad2,
                                       kPad7, kPad9};
        KeySet keys = kArrows[dice.Below(9)];
        if (const int32_t a = kActions[dice.Below(10)]) keys.push_back(a);
        if (keypad) {
          if (const int32_t p = kPad[dice.Below(12)]) keys.push_back(p);
        }
        s.plan.push_back({keys, 1 + dice.Below(30)});
      }
    }
    Held& next = s.plan.front();
    const KeySet keys = next.keys;
    if (--next.passes == 0) s.plan.pop_front();
    return keys;
  };
}

FightCase Random(uint32_t seed, bool keypad, uint64_t digest) {
  return {std::string(keypad ? "random keys and keypad " : "random keys ") + std::to_string(seed),
          seed, 300, !keypad, [=] { return RandomPlayer(seed, keypad); }, digest};
}

}  // namespace

const std::vector<FightCase>& FightCases() {
  static const std::vector<FightCase> cases = {
      {"fighter 2 knocked down and back while it blocks", 99, 220, false,
       [] { return KnockedWhileBlocking({{0, kPad7}, {36, kPad9}}); }, 0},
      {"fighter 2 knocked back while it blocks", 99, 200, false,
       [] { return KnockedWhileBlocking({{0, kPad9}}); }, 0},
      {"a jump paused and carried into a fight on another stage", 5, 130, true,
       JumpIntoTheNextFight, 0x15f321591ed6422d},
      {"fighter 2's attacks meet fighter 1 mid-walk", 3, 150, true, WalkingBesideFighter2,
       0x7da62697c1bb7c32},
      {"fighter 2 turns on the spot and blocks on a walking frame", 45, 230, true,
       BlockOnAWalkingFrame, 0x8e9952a95dcedec9},
      {"fighter 2 knocked back and down mid-walk", 17, 90, false, KnockedMidWalk, 0},
      {"fighter 2 steps back from fighter 1 on the keypad", 19, 100, false, SteppingBack, 0},
      {"fighter 1 punching at the wall is knocked back again and again", 35, 330, true,
       PunchingAtTheWall, 0x0745a02e7b8c2a6f},
      Random(1, false, 0xecfcd5b23588efff),
      Random(2, false, 0x9843eb9dc60cf058),
      Random(4, true, 0),
      Random(5, true, 0),
  };
  return cases;
}

std::string FightRun::Report() const {
  std::string report;
  for (const std::string& fault : watch.Faults()) report += "  " + fault + "\n";
  if (case_.digest != 0 && watch.Digest() != case_.digest) {
    char line[96];
    std::snprintf(line, sizeof line, "  digest 0x%016llx, the fight of both programs 0x%016llx\n",
                  static_cast<unsigned long long>(watch.Digest()),
                  static_cast<unsigned long long>(case_.digest));
    report += line;
  }
  return report;
}

void FightSeries::Start(std::unique_ptr<GameScript> script, uint32_t seed) {
  run_ = std::move(script);
  looping_ = false;
  frame_ = 0;
  if (!run_) return;
  game_ = loaded_;
  // The main routine sets the volume last before its loop.
  game_.volume = 0;
  IsaacReset();
  IsaacSeed(seed);
  frame_ = kFirstSelectionFrame - 1;
}

void FightSeries::Start(const FightCase* c) {
  if (!c) {
    Start(nullptr, 0);
    return;
  }
  Start(std::make_unique<FightRun>(*c), c->seed);
}

std::optional<KeySet> FightSeries::Present() {
  if (!looping_ && game_.volume == 0) return std::nullopt;
  looping_ = true;
  ++frame_;
  if (!run_) {
    if (frame_ == kFirstSelectionFrame) {
      loaded_ = game_;
      game_.quit = 1;
    }
    return std::nullopt;
  }
  const std::optional<KeySet> keys = run_->See(frame_, game_);
  if (frame_ >= run_->Frames()) game_.quit = 1;
  return keys;
}

std::string FightSeries::Report() const {
  if (!run_) return "no case played";
  std::string report = run_->Report();
  if (frame_ != run_->Frames()) {
    report += "  ended at frame " + std::to_string(frame_) + " of " +
              std::to_string(run_->Frames()) + "\n";
  }
  return report;
}
