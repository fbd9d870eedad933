/*
 * Centres the "Loading..." line on screen: it reads the screen size, loads the small glyph sheet,
 * reads one glyph's size, draws the text and shows the frame at once.
 */
#include "desktop/loading_text.h"

#include <cstring>

#include "desktop/font_commands.h"
#include "desktop/frame_commands.h"
#include "desktop/screen_commands.h"

namespace {

constexpr const char* kLoadingText = "Loading...";

}  // namespace

void ShowLoadingText() {
  double screenWidth = 0;
  double screenHeight = 0;
  QUERYSCREENSIZE(&screenWidth, &screenHeight);
  LOADGLYPHSHEET("", 0);
  LOADGLYPHSHEET("smalfont.bmp", 0);
  double glyphWidth = 0;
  double glyphHeight = 0;
  QUERYFONTSIZE(&glyphWidth, &glyphHeight);
  // Every glyph is taken as the same width, so on a 640-wide screen with 8-wide glyphs the 10
  // characters start at x = (640 - 80) * 0.5 = 280.
  const double length = static_cast<double>(std::strlen(kLoadingText));
  DRAWTEXTAT(kLoadingText, (screenWidth - length * glyphWidth) * 0.5,
             (screenHeight - glyphHeight) * 0.5);
  SHOWFRAME();
}
