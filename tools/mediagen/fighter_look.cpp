/*
 * Holds a fixed table of sixteen fighter looks and hands them out by index. Each entry uses
 * designated initializers, so only the fields it names change and every other field keeps
 * FighterLook's default member initializer: the Capoeira entry names no shine and gets 0.3, and
 * entries naming no trim get a zero Colour. Designated initializers must follow the struct's
 * declaration order, so a field added to an entry has to sit where FighterLook declares it. The
 * table is built at static initialization and never written.
 */
#include "tools/mediagen/fighter_look.h"

namespace {

// In "chars/<n>.png" order; what a look leaves out keeps FighterLook's default.
const FighterLook kLooks[kFighterCount] = {
    // Karateka: white gi, black belt, red headband
    {.skin = Hex(0xe0a878), .hair = Hex(0x2a1c14), .hairStyle = HairStyle::kSpiky,
     .headwear = Headwear::kHeadband, .headwearColour = Hex(0xd02020),
     .top = TopKind::kGi, .topColour = Hex(0xf2efe6), .trim = Hex(0xd8d2c4), .sleeve = 0.45f,
     .belt = true, .beltColour = Hex(0x202024),
     .legs = LegKind::kPants, .legColour = Hex(0xeae6dc)},
    // Rival: red gi, blond, fingerless gloves
    {.shoulder = 4.8f,
     .skin = Hex(0xf0c096), .hair = Hex(0xf0c840), .hairStyle = HairStyle::kSpiky,
     .headwear = Headwear::kNone, .headwearColour = Hex(0xd02020),
     .top = TopKind::kGi, .topColour = Hex(0xc82828), .trim = Hex(0xa01818), .sleeve = 0.3f,
     .belt = true, .beltColour = Hex(0x303040),
     .legs = LegKind::kPants, .legColour = Hex(0xc02424),
     .hands = HandKind::kGloves, .handColour = Hex(0x2a2a34)},
    // Ninja: slim, dark blue, hood
    {.scale = 0.97f, .shoulder = 4.1f, .waist = 2.8f, .hip = 3.2f, .limb = 0.88f,
     .skin = Hex(0xd8a078), .hair = Hex(0x101018), .headwear = Headwear::kHood,
     .headwearColour = Hex(0x26306a),
     .top = TopKind::kSuit, .topColour = Hex(0x26306a), .sleeve = 1.0f, .belt = true,
     .beltColour = Hex(0x8a8c98),
     .legs = LegKind::kTights, .legColour = Hex(0x222a5e),
     .hands = HandKind::kWraps, .handColour = Hex(0x9ca0ac), .feet = FeetKind::kShoes,
     .feetColour = Hex(0x1a1e40)},
    // Wrestler: heavy, bare chest, mohawk, purple tights
    {.scale = 1.04f, .shoulder = 5.4f, .waist = 4.0f, .hip = 4.1f, .chest = 1.3f, .limb = 1.25f,
     .head = 3.3f,
     .skin = Hex(0xc88458), .hair = Hex(0x30c040), .hairStyle = HairStyle::kMohawk,
     .top = TopKind::kBare, .trim = Hex(0xf0d040),
     .legs = LegKind::kTights, .legColour = Hex(0x7a2aa0), .legStripe = true,
     .hands = HandKind::kWraps, .handColour = Hex(0xf4f0e0), .feet = FeetKind::kBoots,
     .feetColour = Hex(0xf0d040),
     .shine = 0.6f},
    // Boxer: dark skin, red gloves, blue shorts
    {.shoulder = 4.9f, .chest = 1.1f, .limb = 1.08f,
     .skin = Hex(0x6e4028), .hair = Hex(0x141010), .hairStyle = HairStyle::kShort,
     .top = TopKind::kBare, .trim = Hex(0xf4f4f4), .belt = true, .beltColour = Hex(0xf4f4f4),
     .legs = LegKind::kShorts, .legColour = Hex(0x2050d0), .legStripe = true,
     .hands = HandKind::kBoxing, .handColour = Hex(0xe02018), .feet = FeetKind::kShoes,
     .feetColour = Hex(0xf0f0f0),
     .shine = 0.8f},
    // KungFu: slim woman, blue tunic, hair buns
    {.scale = 0.95f, .shoulder = 3.9f, .waist = 2.7f, .hip = 3.5f, .limb = 0.86f, .head = 3.3f,
     .skin = Hex(0xf0c8a0), .hair = Hex(0x1c1418), .hairStyle = HairStyle::kBuns,
     .top = TopKind::kJacket, .topColour = Hex(0x2878d8), .trim = Hex(0xf0d048),
     .sleeve = 0.35f, .belt = true, .beltColour = Hex(0xf0d048),
     .legs = LegKind::kTights, .legColour = Hex(0xf0ece8),
     .hands = HandKind::kWraps, .handColour = Hex(0xf4f0ec), .feet = FeetKind::kBoots,
     .feetColour = Hex(0xf4f0ec)},
    // MuayThai: shaved head, orange shorts, armbands
    {.shoulder = 4.5f, .limb = 1.0f,
     .skin = Hex(0xa8683c), .hair = Hex(0x201814), .hairStyle = HairStyle::kBald,
     .headwear = Headwear::kHeadband, .headwearColour = Hex(0xf0e8d0),
     .top = TopKind::kBare, .trim = Hex(0xf8e060), .belt = true, .beltColour = Hex(0xc02010),
     .legs = LegKind::kShorts, .legColour = Hex(0xf08010), .legStripe = true,
     .hands = HandKind::kWraps, .handColour = Hex(0xd83020),
     .shine = 0.7f},
    // OldMaster: short, grey robe, white beard, bald
    {.scale = 0.94f, .shoulder = 4.0f, .waist = 3.2f, .belly = 0.6f, .limb = 0.85f,
     .head = 3.6f,
     .skin = Hex(0xe0b080), .hair = Hex(0xf0f0f4), .hairStyle = HairStyle::kBald, .beard = true,
     .top = TopKind::kRobe, .topColour = Hex(0x8a2030), .trim = Hex(0xe0b040), .sleeve = 0.9f,
     .belt = true, .beltColour = Hex(0xc09040),
     .legs = LegKind::kPants, .legColour = Hex(0x3a3440),
     .feet = FeetKind::kShoes, .feetColour = Hex(0x2a2420),
     .shine = 0.8f},
    // Brawler: leather jacket, jeans, pompadour
    {.shoulder = 4.8f,
     .skin = Hex(0xf0b890), .hair = Hex(0xb82818), .hairStyle = HairStyle::kPompadour,
     .top = TopKind::kJacket, .topColour = Hex(0x2a2228), .trim = Hex(0xf2f2f0), .sleeve = 1.0f,
     .legs = LegKind::kPants, .legColour = Hex(0x3a5aa0),
     .hands = HandKind::kGloves, .handColour = Hex(0x1e1a1c), .feet = FeetKind::kBoots,
     .feetColour = Hex(0x4a2c18)},
    // Soldier: green tank top, khaki cargo, buzz cut
    {.scale = 1.02f, .shoulder = 5.0f, .chest = 1.1f, .limb = 1.12f,
     .skin = Hex(0xd09068), .hair = Hex(0x4a3a2a), .hairStyle = HairStyle::kShort,
     .top = TopKind::kTank, .topColour = Hex(0x4c6a30), .belt = true,
     .beltColour = Hex(0x2a2a20),
     .legs = LegKind::kPants, .legColour = Hex(0xa89058),
     .hands = HandKind::kGloves, .handColour = Hex(0x3a3628), .feet = FeetKind::kBoots,
     .feetColour = Hex(0x2a241c)},
    // Capoeira: dreadlocks, white trousers, yellow cord
    {.scale = 1.02f, .shoulder = 4.4f, .waist = 2.9f, .limb = 0.95f,
     .skin = Hex(0x5a3420), .hair = Hex(0x2a1a10), .hairStyle = HairStyle::kDreadlocks,
     .top = TopKind::kBare, .belt = true, .beltColour = Hex(0xf0c020),
     .legs = LegKind::kPants, .legColour = Hex(0xf4f2ee),
     .shine = 0.8f},
    // Sumo: huge belly, topknot, dark mawashi
    {.scale = 1.0f, .shoulder = 5.4f, .waist = 5.6f, .hip = 5.0f, .belly = 3.0f, .chest = 0.6f,
     .limb = 1.35f, .head = 3.7f,
     .skin = Hex(0xf2c8a0), .hair = Hex(0x141014), .hairStyle = HairStyle::kTopknot,
     .top = TopKind::kBare, .trim = Hex(0x403870), .belt = true, .beltColour = Hex(0x30285c),
     .legs = LegKind::kLoincloth,
     .shine = 0.6f},
    // Luchador: mask, green and gold tights
    {.shoulder = 5.0f, .chest = 1.2f, .limb = 1.12f,
     .skin = Hex(0xc08860), .hair = Hex(0x202020), .headwear = Headwear::kMask,
     .headwearColour = Hex(0x20b060),
     .top = TopKind::kBare, .trim = Hex(0xf8d030), .belt = true, .beltColour = Hex(0xf8d030),
     .legs = LegKind::kTights, .legColour = Hex(0x20a058), .legStripe = true,
     .hands = HandKind::kWraps, .handColour = Hex(0x20a058), .feet = FeetKind::kBoots,
     .feetColour = Hex(0xf8d030),
     .shine = 0.6f},
    // Cyborg: silver body, cyan visor, orange joints
    {.scale = 1.03f, .shoulder = 5.0f, .waist = 3.0f, .limb = 1.05f,
     .skin = Hex(0xb8c0cc), .hair = Hex(0x50586a), .headwear = Headwear::kVisor,
     .headwearColour = Hex(0xb8c0cc),
     .top = TopKind::kArmour, .topColour = Hex(0x4a5874), .trim = Hex(0x30e8f0),
     .legs = LegKind::kTights, .legColour = Hex(0x3a4660),
     .hands = HandKind::kGloves, .handColour = Hex(0xf08020), .feet = FeetKind::kBoots,
     .feetColour = Hex(0xf08020),
     .shine = 1.0f},
    // Warrior: tall woman, bronze armour, red ponytail
    {.scale = 1.06f, .shoulder = 4.2f, .waist = 2.8f, .hip = 3.7f, .limb = 0.92f, .head = 3.3f,
     .skin = Hex(0xf4d0b0), .hair = Hex(0xc83c18), .hairStyle = HairStyle::kPonytail,
     .top = TopKind::kArmour, .topColour = Hex(0xd8a840), .trim = Hex(0x7a2418), .belt = true,
     .beltColour = Hex(0xe8c060),
     .legs = LegKind::kShorts, .legColour = Hex(0x8a1c1c),
     .hands = HandKind::kGloves, .handColour = Hex(0x8a5a2a), .feet = FeetKind::kBoots,
     .feetColour = Hex(0x8a5a2a)},
    // Punk: pink hair, black tank, plaid shorts, striped tights
    {.scale = 0.96f, .shoulder = 4.0f, .waist = 2.8f, .hip = 3.5f, .limb = 0.9f, .head = 3.4f,
     .skin = Hex(0xf4d4c0), .hair = Hex(0xf050b0), .hairStyle = HairStyle::kLong,
     .top = TopKind::kTank, .topColour = Hex(0x1c1c24), .trim = Hex(0xf050b0), .belt = true,
     .beltColour = Hex(0xc0c4cc),
     .legs = LegKind::kPants, .legColour = Hex(0x6a2a8a), .legStripe = true,
     .hands = HandKind::kGloves, .handColour = Hex(0x101014), .feet = FeetKind::kBoots,
     .feetColour = Hex(0x101014)},
};

}  // namespace

// Returns a reference into the constant table, not a copy. Holders of it, such as FigurePainter,
// which keeps look_ as a reference, can rely on the table living for the whole program.
const FighterLook& FighterLookOf(int n) {
  // A bad index is not reported. n = −1 or n = 16 both fall back to entry 0, the white-gi
  // karateka, so a caller cannot tell a bad index from a real request for fighter 0.
  if (n < 0 || n >= kFighterCount) n = 0;
  // Indices follow table order, so reordering kLooks changes which look each index and each image
  // returns.
  return kLooks[n];
}
