#include "tools/mediagen/fighter_look.h"

namespace {

FighterLook Karateka() {  // white gi, black belt, red headband
  FighterLook f;
  f.skin = Hex(0xe0a878);
  f.hair = Hex(0x2a1c14);
  f.hairStyle = HairStyle::kSpiky;
  f.headwear = Headwear::kHeadband;
  f.headwearColour = Hex(0xd02020);
  f.top = TopKind::kGi;
  f.topColour = Hex(0xf2efe6);
  f.trim = Hex(0xd8d2c4);
  f.sleeve = 0.45f;
  f.belt = true;
  f.beltColour = Hex(0x202024);
  f.legs = LegKind::kPants;
  f.legColour = Hex(0xeae6dc);
  return f;
}

FighterLook Rival() {  // red gi, blond, fingerless gloves
  FighterLook f = Karateka();
  f.skin = Hex(0xf0c096);
  f.hair = Hex(0xf0c840);
  f.headwear = Headwear::kNone;
  f.topColour = Hex(0xc82828);
  f.trim = Hex(0xa01818);
  f.legColour = Hex(0xc02424);
  f.beltColour = Hex(0x303040);
  f.hands = HandKind::kGloves;
  f.handColour = Hex(0x2a2a34);
  f.sleeve = 0.3f;
  f.shoulder = 4.8f;
  return f;
}

FighterLook Ninja() {  // slim, dark blue, hood
  FighterLook f;
  f.scale = 0.97f;
  f.shoulder = 4.1f;
  f.waist = 2.8f;
  f.hip = 3.2f;
  f.limb = 0.88f;
  f.skin = Hex(0xd8a078);
  f.hair = Hex(0x101018);
  f.headwear = Headwear::kHood;
  f.headwearColour = Hex(0x26306a);
  f.top = TopKind::kSuit;
  f.topColour = Hex(0x26306a);
  f.sleeve = 1.0f;
  f.belt = true;
  f.beltColour = Hex(0x8a8c98);
  f.legs = LegKind::kTights;
  f.legColour = Hex(0x222a5e);
  f.hands = HandKind::kWraps;
  f.handColour = Hex(0x9ca0ac);
  f.feet = FeetKind::kShoes;
  f.feetColour = Hex(0x1a1e40);
  return f;
}

FighterLook Wrestler() {  // heavy, bare chest, mohawk, purple tights
  FighterLook f;
  f.scale = 1.04f;
  f.shoulder = 5.4f;
  f.waist = 4.0f;
  f.hip = 4.1f;
  f.chest = 1.3f;
  f.limb = 1.25f;
  f.head = 3.3f;
  f.skin = Hex(0xc88458);
  f.hair = Hex(0x30c040);
  f.hairStyle = HairStyle::kMohawk;
  f.top = TopKind::kBare;
  f.legs = LegKind::kTights;
  f.legColour = Hex(0x7a2aa0);
  f.trim = Hex(0xf0d040);
  f.legStripe = true;
  f.feet = FeetKind::kBoots;
  f.feetColour = Hex(0xf0d040);
  f.hands = HandKind::kWraps;
  f.handColour = Hex(0xf4f0e0);
  f.shine = 0.6f;
  return f;
}

FighterLook Boxer() {  // dark skin, red gloves, blue shorts
  FighterLook f;
  f.shoulder = 4.9f;
  f.chest = 1.1f;
  f.limb = 1.08f;
  f.skin = Hex(0x6e4028);
  f.hair = Hex(0x141010);
  f.hairStyle = HairStyle::kShort;
  f.top = TopKind::kBare;
  f.legs = LegKind::kShorts;
  f.legColour = Hex(0x2050d0);
  f.trim = Hex(0xf4f4f4);
  f.legStripe = true;
  f.belt = true;
  f.beltColour = Hex(0xf4f4f4);
  f.hands = HandKind::kBoxing;
  f.handColour = Hex(0xe02018);
  f.feet = FeetKind::kShoes;
  f.feetColour = Hex(0xf0f0f0);
  f.shine = 0.8f;
  return f;
}

FighterLook KungFu() {  // slim woman, blue tunic, hair buns
  FighterLook f;
  f.scale = 0.95f;
  f.shoulder = 3.9f;
  f.waist = 2.7f;
  f.hip = 3.5f;
  f.limb = 0.86f;
  f.head = 3.3f;
  f.skin = Hex(0xf0c8a0);
  f.hair = Hex(0x1c1418);
  f.hairStyle = HairStyle::kBuns;
  f.top = TopKind::kJacket;
  f.topColour = Hex(0x2878d8);
  f.trim = Hex(0xf0d048);
  f.sleeve = 0.35f;
  f.belt = true;
  f.beltColour = Hex(0xf0d048);
  f.legs = LegKind::kTights;
  f.legColour = Hex(0xf0ece8);
  f.feet = FeetKind::kBoots;
  f.feetColour = Hex(0xf4f0ec);
  f.hands = HandKind::kWraps;
  f.handColour = Hex(0xf4f0ec);
  return f;
}

FighterLook MuayThai() {  // shaved head, orange shorts, armbands
  FighterLook f;
  f.shoulder = 4.5f;
  f.limb = 1.0f;
  f.skin = Hex(0xa8683c);
  f.hair = Hex(0x201814);
  f.hairStyle = HairStyle::kBald;
  f.headwear = Headwear::kHeadband;
  f.headwearColour = Hex(0xf0e8d0);
  f.top = TopKind::kBare;
  f.legs = LegKind::kShorts;
  f.legColour = Hex(0xf08010);
  f.trim = Hex(0xf8e060);
  f.legStripe = true;
  f.belt = true;
  f.beltColour = Hex(0xc02010);
  f.hands = HandKind::kWraps;
  f.handColour = Hex(0xd83020);
  f.shine = 0.7f;
  return f;
}

FighterLook OldMaster() {  // short, grey robe, white beard, bald
  FighterLook f;
  f.scale = 0.94f;
  f.shoulder = 4.0f;
  f.waist = 3.2f;
  f.belly = 0.6f;
  f.limb = 0.85f;
  f.head = 3.6f;
  f.skin = Hex(0xe0b080);
  f.hair = Hex(0xf0f0f4);
  f.hairStyle = HairStyle::kBald;
  f.beard = true;
  f.top = TopKind::kRobe;
  f.topColour = Hex(0x8a2030);
  f.trim = Hex(0xe0b040);
  f.sleeve = 0.9f;
  f.belt = true;
  f.beltColour = Hex(0xc09040);
  f.legs = LegKind::kPants;
  f.legColour = Hex(0x3a3440);
  f.feet = FeetKind::kShoes;
  f.feetColour = Hex(0x2a2420);
  f.shine = 0.8f;
  return f;
}

FighterLook Brawler() {  // leather jacket, jeans, pompadour
  FighterLook f;
  f.shoulder = 4.8f;
  f.skin = Hex(0xf0b890);
  f.hair = Hex(0xb82818);
  f.hairStyle = HairStyle::kPompadour;
  f.top = TopKind::kJacket;
  f.topColour = Hex(0x2a2228);
  f.trim = Hex(0xf2f2f0);
  f.sleeve = 1.0f;
  f.legs = LegKind::kPants;
  f.legColour = Hex(0x3a5aa0);
  f.feet = FeetKind::kBoots;
  f.feetColour = Hex(0x4a2c18);
  f.hands = HandKind::kGloves;
  f.handColour = Hex(0x1e1a1c);
  return f;
}

FighterLook Soldier() {  // green tank top, khaki cargo, buzz cut
  FighterLook f;
  f.scale = 1.02f;
  f.shoulder = 5.0f;
  f.chest = 1.1f;
  f.limb = 1.12f;
  f.skin = Hex(0xd09068);
  f.hair = Hex(0x4a3a2a);
  f.hairStyle = HairStyle::kShort;
  f.top = TopKind::kTank;
  f.topColour = Hex(0x4c6a30);
  f.belt = true;
  f.beltColour = Hex(0x2a2a20);
  f.legs = LegKind::kPants;
  f.legColour = Hex(0xa89058);
  f.feet = FeetKind::kBoots;
  f.feetColour = Hex(0x2a241c);
  f.hands = HandKind::kGloves;
  f.handColour = Hex(0x3a3628);
  return f;
}

FighterLook Capoeira() {  // dreadlocks, white trousers, yellow cord
  FighterLook f;
  f.scale = 1.02f;
  f.shoulder = 4.4f;
  f.waist = 2.9f;
  f.limb = 0.95f;
  f.skin = Hex(0x5a3420);
  f.hair = Hex(0x2a1a10);
  f.hairStyle = HairStyle::kDreadlocks;
  f.top = TopKind::kBare;
  f.legs = LegKind::kPants;
  f.legColour = Hex(0xf4f2ee);
  f.belt = true;
  f.beltColour = Hex(0xf0c020);
  f.shine = 0.8f;
  return f;
}

FighterLook Sumo() {  // huge belly, topknot, dark mawashi
  FighterLook f;
  f.scale = 1.0f;
  f.shoulder = 5.4f;
  f.waist = 5.6f;
  f.hip = 5.0f;
  f.belly = 3.0f;
  f.chest = 0.6f;
  f.limb = 1.35f;
  f.head = 3.7f;
  f.skin = Hex(0xf2c8a0);
  f.hair = Hex(0x141014);
  f.hairStyle = HairStyle::kTopknot;
  f.top = TopKind::kBare;
  f.legs = LegKind::kLoincloth;
  f.beltColour = Hex(0x30285c);
  f.trim = Hex(0x403870);
  f.belt = true;
  f.shine = 0.6f;
  return f;
}

FighterLook Luchador() {  // mask, green and gold tights
  FighterLook f;
  f.shoulder = 5.0f;
  f.chest = 1.2f;
  f.limb = 1.12f;
  f.skin = Hex(0xc08860);
  f.hair = Hex(0x202020);
  f.headwear = Headwear::kMask;
  f.headwearColour = Hex(0x20b060);
  f.trim = Hex(0xf8d030);
  f.top = TopKind::kBare;
  f.legs = LegKind::kTights;
  f.legColour = Hex(0x20a058);
  f.legStripe = true;
  f.belt = true;
  f.beltColour = Hex(0xf8d030);
  f.feet = FeetKind::kBoots;
  f.feetColour = Hex(0xf8d030);
  f.hands = HandKind::kWraps;
  f.handColour = Hex(0x20a058);
  f.shine = 0.6f;
  return f;
}

FighterLook Cyborg() {  // silver body, cyan visor, orange joints
  FighterLook f;
  f.scale = 1.03f;
  f.shoulder = 5.0f;
  f.waist = 3.0f;
  f.limb = 1.05f;
  f.skin = Hex(0xb8c0cc);
  f.hair = Hex(0x50586a);
  f.headwear = Headwear::kVisor;
  f.headwearColour = Hex(0xb8c0cc);
  f.trim = Hex(0x30e8f0);
  f.top = TopKind::kArmour;
  f.topColour = Hex(0x4a5874);
  f.legs = LegKind::kTights;
  f.legColour = Hex(0x3a4660);
  f.hands = HandKind::kGloves;
  f.handColour = Hex(0xf08020);
  f.feet = FeetKind::kBoots;
  f.feetColour = Hex(0xf08020);
  f.shine = 1.0f;
  return f;
}

FighterLook Warrior() {  // tall woman, bronze armour, red ponytail
  FighterLook f;
  f.scale = 1.06f;
  f.shoulder = 4.2f;
  f.waist = 2.8f;
  f.hip = 3.7f;
  f.limb = 0.92f;
  f.head = 3.3f;
  f.skin = Hex(0xf4d0b0);
  f.hair = Hex(0xc83c18);
  f.hairStyle = HairStyle::kPonytail;
  f.top = TopKind::kArmour;
  f.topColour = Hex(0xd8a840);
  f.trim = Hex(0x7a2418);
  f.legs = LegKind::kShorts;
  f.legColour = Hex(0x8a1c1c);
  f.feet = FeetKind::kBoots;
  f.feetColour = Hex(0x8a5a2a);
  f.hands = HandKind::kGloves;
  f.handColour = Hex(0x8a5a2a);
  f.belt = true;
  f.beltColour = Hex(0xe8c060);
  return f;
}

FighterLook Punk() {  // pink hair, black tank, plaid shorts, striped tights
  FighterLook f;
  f.scale = 0.96f;
  f.shoulder = 4.0f;
  f.waist = 2.8f;
  f.hip = 3.5f;
  f.limb = 0.9f;
  f.head = 3.4f;
  f.skin = Hex(0xf4d4c0);
  f.hair = Hex(0xf050b0);
  f.hairStyle = HairStyle::kLong;
  f.top = TopKind::kTank;
  f.topColour = Hex(0x1c1c24);
  f.legs = LegKind::kPants;
  f.legColour = Hex(0x6a2a8a);
  f.trim = Hex(0xf050b0);
  f.legStripe = true;
  f.belt = true;
  f.beltColour = Hex(0xc0c4cc);
  f.feet = FeetKind::kBoots;
  f.feetColour = Hex(0x101014);
  f.hands = HandKind::kGloves;
  f.handColour = Hex(0x101014);
  return f;
}

const FighterLook kLooks[kFighterCount] = {
    Karateka(), Rival(),  Ninja(),    Wrestler(), Boxer(),    KungFu(),  MuayThai(), OldMaster(),
    Brawler(),  Soldier(), Capoeira(), Sumo(),    Luchador(), Cyborg(),  Warrior(),  Punk(),
};

}  // namespace

const FighterLook& FighterLookOf(int n) {
  if (n < 0 || n >= kFighterCount) n = 0;
  return kLooks[n];
}
