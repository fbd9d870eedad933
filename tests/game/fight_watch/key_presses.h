#pragma once
// Presses of the game's stepping keys, the same on the desktop and the
// handheld: a key held so many frames on the selection screen (Enter in a
// fight), and the passes whose frames show its action. A press acts once, a
// held key again every 11 passes, and nothing acts after the release.

#include <cstdint>
#include <string>
#include <vector>

#include "tests/game/fight_watch/fight_cases.h"

struct KeyHold {
  int32_t first;   // pass of the press, 1 being the first press's first
  int32_t frames;  // passes that see the key held
};

struct KeyPress {
  std::string name;
  int32_t key;
  std::vector<KeyHold> holds;
  // Passes (counted as the holds are) whose frames show the key's action:
  // the stage, a fighter's character, the pause or the volume changed.
  std::vector<int32_t> acts;
};

const std::vector<KeyPress>& KeyPresses();

// One press played from the first selection frame.
class KeyPressRun : public GameScript {
 public:
  explicit KeyPressRun(const KeyPress& press) : press_(press) {}
  std::optional<KeySet> See(int32_t frame, const GameVariables& game) override;
  int32_t Frames() const override;
  // The passes that acted, when they are not those expected.
  std::string Report() const override;

 private:
  const KeyPress& press_;
  double last_ = 0;
  std::vector<int32_t> acted_;
};
