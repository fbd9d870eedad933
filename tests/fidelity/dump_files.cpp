#include "tests/fidelity/dump_files.h"

#include <fstream>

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
  if (!in || in.peek() != std::char_traits<char>::eof()) return {};
  return pixels;
}

std::vector<double> ReadFighters(const std::string& folder, const std::string& name) {
  std::ifstream in(folder + "/" + name + ".fighters");
  std::vector<double> values(4);
  for (double& v : values) in >> v;
  if (!in) return {};
  return values;
}
