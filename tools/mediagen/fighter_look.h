#pragma once
// What sets the sixteen fighters apart: build, hair, outfit and palette.

#include "tools/mediagen/colour.h"

enum class HairStyle { kBald, kShort, kSpiky, kMohawk, kLong, kPonytail, kAfro, kBuns, kTopknot, kPompadour, kDreadlocks };
enum class Headwear { kNone, kHeadband, kHood, kMask, kVisor, kFaceCloth };
enum class TopKind { kBare, kTank, kGi, kJacket, kSuit, kRobe, kArmour };
enum class LegKind { kPants, kShorts, kTights, kLoincloth };
enum class HandKind { kBare, kWraps, kGloves, kBoxing };
enum class FeetKind { kBare, kShoes, kBoots };

struct FighterLook {
  // Build, in pixels of the 48 x 48 frame.
  float scale = 1.0f;      // overall size; 1 is a 37-pixel figure
  float shoulder = 4.6f;   // half width of the shoulders
  float waist = 3.2f;
  float hip = 3.7f;
  float belly = 0.0f;      // forward bulge of the belly
  float chest = 0.8f;      // forward bulge of the chest
  float limb = 1.0f;       // limb thickness factor
  float head = 3.5f;       // head radius

  Colour skin{};
  Colour hair{};
  HairStyle hairStyle = HairStyle::kShort;
  bool beard = false;
  Headwear headwear = Headwear::kNone;
  Colour headwearColour{};

  TopKind top = TopKind::kBare;
  Colour topColour{};
  Colour trim{};           // collar, stripes, jacket lining
  float sleeve = 0.0f;     // 0 bare arms .. 1 long sleeves
  bool belt = false;
  Colour beltColour{};

  LegKind legs = LegKind::kPants;
  Colour legColour{};
  bool legStripe = false;

  HandKind hands = HandKind::kBare;
  Colour handColour{};
  FeetKind feet = FeetKind::kBare;
  Colour feetColour{};

  Colour eyes = Hex(0x141018);
  float shine = 0.3f;      // specular strength of skin and leather
};

constexpr int kFighterCount = 16;

// Fighter n (0..15), the look of "chars/<n+1>.png".
const FighterLook& FighterLookOf(int n);
