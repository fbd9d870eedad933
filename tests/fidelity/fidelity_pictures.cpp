/*
 * Holds what both fidelity programs share: the table of drawing cases, each a function that paints
 * one frame over the grey backdrop with the engine's 2D commands on sprites numbered from 1000,
 * the loading of those sprites, the naming of game frames to dump, and the record of how the fight
 * drew its fighters. LoadDrawingMedia has to run before any case draws, because the cases blit
 * what it loads. It sets the key colour before anything is loaded.
 */
#include "tests/fidelity/fidelity_pictures.h"

#include <cstring>
#include <fstream>

#include "core/basic_string.h"
#include "desktop/background_commands.h"
#include "desktop/blit_commands.h"
#include "desktop/font_commands.h"
#include "desktop/image/png_writer.h"
#include "desktop/primitive_commands.h"
#include "desktop/render_target_commands.h"
#include "desktop/screen_commands.h"
#include "desktop/sprite_commands.h"
#include "game/game_variables.h"

namespace {

constexpr double kGameKey = 39968;
constexpr double kStrip = 1000;
constexpr double kShadow = 1001;
constexpr double kStage = 1002;
constexpr double kTargetSprite = 1003;
constexpr double kOddSprite = 1004;
constexpr double kGrey = 0x404040;

// The whole frame is covered, so each case starts from the same pixels whatever the previous case
// left.
void Backdrop() { FILLRECTANGLE(0, 0, 320, 240, kGrey); }

// Frames and sprites at whole positions: the two programs agree.
void WholePositions() {
  Backdrop();
  BLITFRAME(kStrip, 8, 137, 96);
  BLITFRAME(kStrip, 0, 10, 10);
  BLITFRAME(kStrip, 83, 270, 190);
  BLITSPRITE(kShadow, 40, 150);
  // Clipped at each edge.
  BLITFRAME(kStrip, 3, -20, 100);
  BLITFRAME(kStrip, 4, 300, -10);
}

// Fractional positions: the handheld truncates, the desktop rounds up.
void FractionalPositions() {
  Backdrop();
  BLITFRAME(kStrip, 8, 149.3, 96);
  BLITSPRITE(kShadow, 40.5, 150.25);
}

void Primitives() {
  Backdrop();
  // Ten single dots three pixels apart, their colours stepping by 20 in the low byte, from
  // 0x00FF00 to 0x00FFB4.
  for (int i = 0; i < 10; ++i) DRAWDOT(10 + 3 * i, 10, 0x00FF00 + 20 * i);
  PLOTLINE(10, 30, 300, 30, 0xFFFFFF);
  PLOTLINE(20, 40, 20, 200, 0x0000FF);
  PLOTLINE(30, 40, 130, 77, 0x00FFFF);
  PLOTLINE(200, 200, 40, 60, 0xFF00FF);
  FILLRECTANGLE(160, 60, 50, 40, 0xFF8000);
  // The key colour under alpha blending: the desktop draws it clear.
  SETBLENDMODE(-1);
  FILLRECTANGLE(220, 60, 30, 30, kGameKey);
  // Blending is reset so that the cases after this one draw unblended.
  SETBLENDMODE(0);
  FILLRECTANGLE(260, 140, -20, -30, 0x808000);
}

void Blends() {
  Backdrop();
  FILLRECTANGLE(20, 20, 120, 80, 0x2050A0);
  SETBLENDMODE(0.5);
  FILLRECTANGLE(60, 40, 120, 80, 0x80C040);
  SETBLENDMODE(-0.5);
  FILLRECTANGLE(100, 120, 120, 80, 0x80C040);
  BLITFRAME(kStrip, 8, 200, 40);
  // The handheld stores polygons unblended.
  BEGINPOLYGON(-1);
  ADDPOLYVERTEX(10, 150, 0, 0, 0x0000FF);
  ADDPOLYVERTEX(10, 230, 0, 0, 0x0000FF);
  ADDPOLYVERTEX(90, 230, 0, 0, 0x0000FF);
  ADDPOLYVERTEX(90, 150, 0, 0, 0x0000FF);
  FINISHPOLYGON();
  SETBLENDMODE(0);
}

void Stretches() {
  Backdrop();
  SETSMOOTHING(1);
  BLITSPRITESTRETCHED(kStage, 81, 48, 200, 150);
  // A negative width flips the shadow, which the test checks as the flipped shadow.
  BLITSPRITESTRETCHED(kShadow, 10, 200, -56, 28);
  BLITFRAMESTRETCHED(kStrip, 8, 10, 10, 96, 96);
  // Mirrored: the handheld culls it.
  BLITFRAMESTRETCHED(kStrip, 8, 300, 10, -48, 48);
  // Smoothing is turned off again so that it does not carry over into later cases.
  SETSMOOTHING(0);
}

void Polygons() {
  Backdrop();
  BEGINPOLYGON(-1);
  ADDPOLYVERTEX(20, 20, 0, 0, 0x0000FF);
  ADDPOLYVERTEX(20, 120, 0, 0, 0x00FF00);
  ADDPOLYVERTEX(140, 120, 0, 0, 0xFF0000);
  ADDPOLYVERTEX(140, 20, 0, 0, 0xFFFFFF);
  FINISHPOLYGON();
  BEGINPOLYGON(kStrip);
  // The texture corners 96..144 by 48..96 select frame 8 of the 48 x 48 strip, the third of its
  // second row, drawn doubled to 96 x 96.
  ADDPOLYVERTEX(170, 20, 96, 48, 0xFFFFFF);
  ADDPOLYVERTEX(170, 116, 96, 96, 0xFFFFFF);
  ADDPOLYVERTEX(266, 116, 144, 96, 0xFFFFFF);
  ADDPOLYVERTEX(266, 20, 144, 48, 0xFFFFFF);
  FINISHPOLYGON();
  BLITFRAMEROTOZOOM(kStrip, 8, 60, 150, 30, 1.5);
  BLITSPRITEROTOZOOM(kShadow, 220, 180, 45, 2);
}

void Text() {
  Backdrop();
  SELECTFONT(1);
  DRAWTEXTAT(BasicString("QUORRAL 0123"), 8, 8);
  DRAWNUMBERAT(-42.5, 8, 100);
}

void RenderTargets() {
  Backdrop();
  FILLRECTANGLE(0, 0, 64, 64, 0xFF0000);
  CREATERENDERTARGET(3, kTargetSprite, 64, 64);
  SELECTRENDERTARGET(3);
  FILLRECTANGLE(4, 4, 20, 20, 0x00FF00);
  DRAWDOT(5, 40, 0xFFFFFF);
  SELECTRENDERTARGET(-1);
  BLITSPRITE(kTargetSprite, 100, 100);
}

void OddPixels() {
  Backdrop();
  BLITSPRITE(kOddSprite, 100, 100);
}

// 48 x 16 in three blocks: red at alpha 128; opaque (0x21, 0x9D, 0x03),
// which RGB565 makes the game's key; clear.
bool WriteOddPicture(const std::string& path) {
  constexpr int32_t kWidth = 48;
  std::vector<uint8_t> pixels(kWidth * 16 * 4);
  for (size_t i = 0; i < pixels.size(); i += 4) {
    // Pixel index i / 4 gives the column modulo 48, and dividing by 16 picks the block: byte 80 is
    // pixel 20, which lies in block 1.
    const int32_t block = static_cast<int32_t>(i / 4 % kWidth) / 16;
    const uint8_t bgra[3][4] = {{40, 40, 200, 128}, {0x03, 0x9D, 0x21, 255}, {0, 0, 0, 0}};
    std::memcpy(&pixels[i], bgra[block], 4);
  }
  return WritePngFile(path.c_str(), pixels.data(), kWidth, 16);
}

}  // namespace

// Frame 2 outside the fight gives "selection", and any other frame outside it gives "". In the
// fight, fightFrame 0 gives fight-1, 2 gives fight-3, and 3 gives "".
std::string GameDumpName(int32_t frame, bool inFight, int32_t fightFrame) {
  if (!inFight) return frame == kSelectionFrame ? "selection" : "";
  if (fightFrame >= kFightFramesDumped) return "";
  return "fight-" + std::to_string(fightFrame + 1);
}

bool WriteFighters(const std::string& folder, const std::string& name) {
  std::ofstream out(folder + "/" + name + ".fighters", std::ios::trunc);
  // Seventeen significant digits read back as the same double, and the comparison test checks both
  // programs' records byte for byte.
  out.precision(17);
  const FighterRecord& one = gameVariables.fighter1;
  const FighterRecord& two = gameVariables.fighter2;
  // The fight scene's order: outside a jump jumpBase is 0, so at an equal
  // non-zero y fighter 2 is on top.
  const bool oneOnTop =
      one.y > two.y || one.jumpBase > two.y || (one.y == two.y && two.y == one.jumpBase);
  // The first line holds two values and each fighter's line six, making the 14 that ReadFighters
  // expects.
  out << gameVariables.stage << ' ' << (oneOnTop ? 1 : 0) << '\n';
  // Fighter 1's shadow stays where it took off during a jump.
  const double shadows[2] = {one.jumping != 0 ? one.jumpBase : one.y, two.y};
  const FighterRecord* fighters[2] = {&one, &two};
  for (int32_t f = 0; f < 2; ++f) {
    const FighterRecord& r = *fighters[f];
    // The frame written is the one drawn, baseFrame plus frameOffset.
    out << r.x << ' ' << r.y << ' ' << r.character << ' ' << r.baseFrame + r.frameOffset << ' '
        << r.blocking << ' ' << shadows[f] << '\n';
  }
  return static_cast<bool>(out);
}

bool LoadDrawingMedia(const std::string& oddPicture) {
  SETKEYCOLOR(kGameKey);
  // Each load runs before all is consulted, so a missing file does not keep the rest from loading.
  bool all = LOADFRAMESTRIP(BasicString("chars/1.png"), kStrip, 48, 48) != 0;
  all = LOADSPRITE(BasicString("misc/shadow.png"), kShadow) != 0 && all;
  all = LOADSPRITE(BasicString("stages/bg1.png"), kStage) != 0 && all;
  // The glyph sheet's result is not counted toward the return value.
  LOADGLYPHSHEET(BasicString("misc/smalfont.png"), 1);
  all = WriteOddPicture(oddPicture) && all;
  // The picture that was just written is loaded back from the same path.
  all = LOADSPRITE(BasicString(oddPicture.c_str()), kOddSprite) != 0 && all;
  return all;
}

const std::vector<DrawingCase>& DrawingTable() {
  // Built once on first use; the order of the table is the order in which the cases are drawn, and
  // each name is its dump's file name.
  static const std::vector<DrawingCase> table = {
      {"whole-positions", WholePositions}, {"fractional-positions", FractionalPositions},
      {"primitives", Primitives},          {"blends", Blends},
      {"stretches", Stretches},            {"polygons", Polygons},
      {"text", Text},                      {"render-targets", RenderTargets},
      {"odd-pixels", OddPixels},
  };
  return table;
}
