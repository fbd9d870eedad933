#pragma once
// What a player sees of a fight, judged frame by frame from the game's
// state as each frame is presented: every fighter draws only the poses of
// the action it is in, for the way it faces, each action from its first
// pose; no knock-back or knock-down holds one of its poses, or lasts in
// all, longer than its animation allows; both fighters stay within 3
// pixels of the field across and on the stage's floor outside a jump; a
// fight starts with both on their floor. The same watch, fed the same
// frames, gives the same digest on either program.

#include <cstdint>
#include <string>
#include <vector>

#include "game/game_variables.h"

class FightWatch {
 public:
  // Frame n as the game presents it (1 is the splash).
  void See(int32_t frame, const GameVariables& game);

  // One line per fault seen, with its frame; only the first of each kind
  // (and action) per fighter is kept, so that a fault that lasts does not
  // flood the report.
  const std::vector<std::string>& Faults() const { return faults_; }
  // Of every field of every frame seen, positions to 1/4096 pixel.
  uint64_t Digest() const { return digest_; }

 private:
  struct Track {
    double baseFrame = -1;
    double punching = 0;
    double kicking = 0;
    int32_t knockBackPasses = 0;
    int32_t knockDownPasses = 0;
    double knockPose = -1;  // the frame a knock shows, -1 outside one
    int32_t knockPosePasses = 0;
  };

  void JudgeFightStart(int32_t frame, const GameVariables& game);
  void JudgeFighter(int32_t frame, int32_t number, const FighterRecord& fighter, bool running,
                    double stage);
  void JudgePose(int32_t frame, int32_t number, const FighterRecord& fighter, bool running);
  void JudgeKnocks(int32_t frame, int32_t number, const FighterRecord& fighter);
  void JudgePlace(int32_t frame, int32_t number, const FighterRecord& fighter, double stage);
  void Fault(int32_t frame, int32_t number, const std::string& kind, const std::string& text);
  void AddToDigest(int32_t frame, const GameVariables& game);

  Track tracks_[2];
  bool lastWasFight_ = false;
  std::vector<std::string> faults_;
  std::vector<std::string> kindsSeen_;
  uint64_t digest_ = 14695981039346656037ull;
};
