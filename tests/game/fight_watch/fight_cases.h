#pragma once
// Fights played from keys, the same on the desktop and the handheld: each
// case seeds the engine's random numbers, then a player chooses the keys
// held frame by frame from what the game shows. Some cases replay faults
// players met; others are random key scripts. The cases that use only the
// keys of the handheld's pad carry the digest of the fight, which both
// programs must give.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/game_variables.h"
#include "tests/game/fight_watch/fight_watch.h"

// Keys by their desktop key codes.
using KeySet = std::vector<int32_t>;

// Sees frame n as presented and gives the keys held from then on (for the
// rest of that pass and the next ones), or nothing to keep those held.
using FightPlayer = std::function<std::optional<KeySet>(int32_t frame, const GameVariables&)>;

struct FightCase {
  std::string name;
  uint32_t seed;       // of the engine's random numbers, right after start-up
  int32_t frames;      // the game ends after this frame
  bool onHandheld;     // only keys the handheld's pad has
  std::function<FightPlayer()> player;
  uint64_t digest;     // of the whole run on either program; 0: not compared
};

const std::vector<FightCase>& FightCases();

// One run of the game's main routine from its first selection frame: the
// keys a script holds frame by frame, and what it made of the frames.
class GameScript {
 public:
  virtual ~GameScript() = default;
  // Sees frame n as presented; the keys held from then on, or nothing to
  // keep those held.
  virtual std::optional<KeySet> See(int32_t frame, const GameVariables& game) = 0;
  // The game ends after this frame.
  virtual int32_t Frames() const = 0;
  // "" when every frame was as the script expects; else the faults seen.
  virtual std::string Report() const = 0;
};

// One run of a case: every frame judged, then the player's keys.
class FightRun : public GameScript {
 public:
  explicit FightRun(const FightCase& c) : case_(c), player_(c.player()) {}
  std::optional<KeySet> See(int32_t frame, const GameVariables& game) override {
    watch.See(frame, game);
    return player_(frame, game);
  }
  int32_t Frames() const override { return case_.frames; }
  // The faults seen and a digest that differs from the case's, as text.
  std::string Report() const override;

  FightWatch watch;

 private:
  const FightCase& case_;
  FightPlayer player_;
};

// Runs of the game's main routine in one engine, one run per script: a first
// run loads the game and keeps the state of its first selection frame;
// each case's run starts from that state, so that its first frame is that
// frame again (frame 2) and the loading is not repeated.
class FightSeries {
 public:
  explicit FightSeries(GameVariables& game) : game_(game) {}

  // Before a run: the loading run (no script), or the script's from the
  // kept state, the engine's random numbers seeded with the seed from the
  // generator's state at program load. The caller then releases every key.
  void Start(std::unique_ptr<GameScript> script, uint32_t seed);
  // Case c's fight, or the loading run.
  void Start(const FightCase* c);
  // At each frame the main routine presents: the keys held from then on,
  // or nothing to keep those held. Ends the loop after the last frame.
  std::optional<KeySet> Present();
  // After a script's run: "" when it played all its frames and every frame
  // was as the script expects.
  std::string Report() const;

 private:
  GameVariables& game_;
  GameVariables loaded_;
  std::unique_ptr<GameScript> run_;
  int32_t frame_ = 0;
  bool looping_ = false;
};
