/*
 * Reads and writes the fidelity dumps: a frame goes to disk as raw 16-bit pixels in the machine's
 * byte order, exactly 320 x 240 of them, and ReadFighters parses the 14 whitespace-separated
 * numbers that WriteFighters leaves beside a fight frame.
 */
#include "tests/fidelity/dump_files.h"

#include <fstream>

// Keeps the top 5, 6 and 5 bits of red, green and blue; for example (255, 128, 0) gives 31 << 11 |
// 32 << 5 | 0 = 0xFC00.
uint16_t ToRgb565(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | b >> 3);
}

bool WriteDump(const std::string& folder, const std::string& name, const uint16_t* pixels) {
  std::ofstream out(folder + "/" + name + ".rgb565", std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(pixels), 2 * kDumpWidth * kDumpHeight);
  return static_cast<bool>(out);
}

std::vector<uint16_t> ReadDump(const std::string& folder, const std::string& name) {
  std::ifstream in(folder + "/" + name + ".rgb565", std::ios::binary);
  std::vector<uint16_t> pixels(size_t{kDumpWidth} * kDumpHeight);
  in.read(reinterpret_cast<char*>(pixels.data()), static_cast<std::streamsize>(2 * pixels.size()));
  // A short file fails the read and a longer one leaves bytes to peek at, so both come back empty.
  if (!in || in.peek() != std::char_traits<char>::eof()) return {};
  return pixels;
}

bool ReadFighters(const std::string& folder, const std::string& name, FightDrawing& drawing) {
  std::ifstream in(folder + "/" + name + ".fighters");
  double values[kFightDrawingValues];
  // A failed extraction sticks in the stream, so the single check after the loop covers all 14
  // values.
  for (double& v : values) in >> v;
  if (!in) return false;
  drawing.stage = values[0];
  drawing.fighter1OnTop = values[1];
  for (int32_t f = 0; f < 2; ++f) {
    // Two leading values, then six per fighter: fighter 1 starts at index 2 and fighter 2 at index
    // 8.
    const double* v = values + 2 + 6 * f;
    drawing.fighters[f] = {v[0], v[1], v[2], v[3], v[4], v[5]};
  }
  return true;
}
