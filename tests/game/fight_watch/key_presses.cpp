#include "tests/game/fight_watch/key_presses.h"

#include "tests/game/test_keys.h"

namespace {

using namespace keys;

// The selection's D starts the fight at the end of the pass that sees it;
// the fight's first pass is frame 3's.
constexpr int32_t kStartFrame = 2;
// The presses' pass 1 shows the frame after this one (the game's pass 10).
constexpr int32_t kBeforePresses = 9;
// Passes watched after the last press ends.
constexpr int32_t kWatchedAfter = 40;

// What the key's action changes.
double Watched(int32_t key, const GameVariables& g) {
  if (key == kTab) return g.stage;
  if (key == kLeftShift) return g.fighter1.character;
  if (key == kRightShift) return g.fighter2.character;
  if (key == kEnter) return g.fightPaused;
  return g.volume;
}

}  // namespace

const std::vector<KeyPress>& KeyPresses() {
  static const std::vector<KeyPress> presses = [] {
    const struct {
      int32_t key;
      const char* name;
    } kKeys[] = {{kTab, "Tab"},     {kLeftShift, "left shift"}, {kRightShift, "right shift"},
                 {kEnter, "Enter"}, {kPageUp, "Page Up"},       {kPageDown, "Page Down"}};
    // The first use of a key in a run acts in its 12th pass, a later one in
    // its 11th.
    const struct {
      const char* name;
      std::vector<KeyHold> holds;
      std::vector<int32_t> acts;
    } kPatterns[] = {
        {"a frame", {{1, 1}}, {12}},
        {"12 frames", {{1, 12}}, {12}},
        {"15 frames", {{1, 15}}, {12}},
        {"60 frames", {{1, 60}}, {12, 23, 34, 45, 56}},
        {"15 frames twice", {{1, 15}, {41, 15}}, {12, 51}},
    };
    std::vector<KeyPress> all;
    for (const auto& k : kKeys)
      for (const auto& p : kPatterns)
        all.push_back({std::string(k.name) + " held " + p.name, k.key, p.holds, p.acts});
    return all;
  }();
  return presses;
}

std::optional<KeySet> KeyPressRun::See(int32_t frame, const GameVariables& game) {
  const bool inFight = press_.key == kEnter;
  if (frame == kStartFrame) return inFight ? KeySet{kD} : KeySet{};
  if (frame == kStartFrame + 1) return KeySet{};
  const int32_t pass = frame - kBeforePresses;
  if (pass == 0) last_ = Watched(press_.key, game);
  if (pass >= 1) {
    const double now = Watched(press_.key, game);
    if (now != last_) acted_.push_back(pass);
    last_ = now;
  }
  // The keys held from the next pass on.
  for (const KeyHold& hold : press_.holds) {
    if (pass + 1 == hold.first) return KeySet{press_.key};
    if (pass + 1 == hold.first + hold.frames) return KeySet{};
  }
  return std::nullopt;
}

int32_t KeyPressRun::Frames() const {
  const KeyHold& last = press_.holds.back();
  return kBeforePresses + last.first + last.frames + kWatchedAfter;
}

std::string KeyPressRun::Report() const {
  if (acted_ == press_.acts) return "";
  auto list = [](const std::vector<int32_t>& passes) {
    std::string text;
    for (int32_t p : passes) text += (text.empty() ? "" : " ") + std::to_string(p);
    return "{" + text + "}";
  };
  return "  acted in passes " + list(acted_) + ", expected " + list(press_.acts) + "\n";
}
