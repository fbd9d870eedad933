// Writes the seed corpus of one fuzz target from the shapes the tests use:
//   make_fuzz_seeds <wave|ini|line|number|nocase> <seed folder> <corpus folder>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/audio/wave_builder.h"
#include "tests/fuzz/seed_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Of(const std::string& text) { return Bytes(text.begin(), text.end()); }

void Write(const std::filesystem::path& folder, const std::string& name, const Bytes& bytes) {
  WriteSeed(folder, name, bytes.data(), bytes.size());
}

void WaveSeeds(const std::filesystem::path& folder) {
  WaveShape mono;
  Write(folder, "mono16", WaveBuilder::Build(mono, Ramp16(64)));
  WaveShape stereo;
  stereo.channels = 2;
  stereo.rate = 22050;
  Write(folder, "stereo16", WaveBuilder::Build(stereo, WaveBuilder::Constant16(32, 2, 1000)));
  WaveShape eight;
  eight.bits = 8;
  eight.rate = 11025;
  Write(folder, "mono8", WaveBuilder::Build(eight, Bytes(40, 0x90)));
  WaveShape extended;
  extended.formatChunkSize = 18;
  extended.factSize = 4;
  Write(folder, "fact", WaveBuilder::Build(extended, Ramp16(16)));
  WaveShape claims;
  claims.claimedDataSize = 0x7FFFFFF0;
  Write(folder, "claims", WaveBuilder::Build(claims, Ramp16(8)));
}

void IniSeeds(const std::filesystem::path& folder) {
  Write(folder, "sections", Of("loose=1\r\n[Video]\r\nwidth = 640\r\n; comment=no\r\n"
                               "  depth=32 bits  \t\r\nkey value\r\nempty=\r\n=x\r\n[ Audio ]\r\n"
                               "rate\t=\t44100\r\n[Net Settings]\r\nport=26000\n[]\nhost=here"));
  Write(folder, "empty sections", Of("[A]\r\n[B]\r\nk=1\r\n[C]\r\n"));
  Write(folder, "utf8", Of("[P]\r\ncity=K\xC3\xB6ln\r\ndrink=caf\xC3\xA9\t\r\n"));
  Write(folder, "long", Of("[S]\r\nkey=" + std::string(1500, 'v') + "\r\nafter=1\r\n"));
}

void LineSeeds(const std::filesystem::path& folder) {
  Write(folder, "mixed", Of(std::string("\x05") + "first\r\n   \r\n\t\r\nvalue 42\r\n3.5\n"
                            "trailing\x01\x7F\xC3"));
  Write(folder, "utf8", Of("\x20" "caf\xC3\xA9\r\nna\xC3\xAFve\t\r\n\xE2\x82\xAC\n"));
  std::string many;
  for (int i = 0; i < 300; ++i) many += "line " + std::to_string(i) + "\r\n";
  Write(folder, "300 lines", Of(many));
  Write(folder, "wide", Of("\x40" + std::string(1500, 'W') + "\nnext\r\n"));
}

void NumberSeeds(const std::filesystem::path& folder) {
  const char* texts[] = {"3.5", "-0.25e-3", "  +12abc", "1e400", ".5", "1.234567891e+20",
                         "-", "0x1F", "inf", "4294967294"};
  int n = 0;
  for (const char* text : texts) Write(folder, "text" + std::to_string(n++), Of(text));
  for (double value : {0.5, -1e20, 1.0 / 3.0, 123456789012.0, 5e-324, 1.7976931348623157e308}) {
    Bytes bits(9);
    std::memcpy(bits.data(), &value, 8);
    bits[8] = static_cast<uint8_t>(n % 40);
    Write(folder, "double" + std::to_string(n++), bits);
  }
}

// A byte choosing the current folder (0 "/" to 4 "/mnt/sd/game/chars"),
// then the name looked up.
void NoCaseSeeds(const std::filesystem::path& folder) {
  const std::pair<char, std::string> names[] = {
      {3, "chars/1.png"},
      {3, "readme"},
      {2, "Data/Sky.BMP"},
      {3, "exact.txt"},
      {3, "Chars/1.png"},
      {0, "/../outside.txt"},
      {4, "../../../../../OUTSIDE.TXT"},
      {2, "Data/../../../..//outside.txt"},
      {1, "./sd/./game/../game/CHARS/1.png"},
      {0, "/mnt/sd/game/chars/"},
      {0, "/"},
      {0, ".."},
      {3, std::string(1100, 'n')},
  };
  int n = 0;
  for (const auto& [at, name] : names) {
    Write(folder, "name" + std::to_string(n++), Of(std::string(1, at) + name));
  }
}

}  // namespace

int main(int argc, char** argv) {
  return RunSeedWriter(argc, argv,
                       {{"wave", WaveSeeds},
                        {"ini", IniSeeds},
                        {"line", LineSeeds},
                        {"number", NumberSeeds},
                        {"nocase", NoCaseSeeds}});
}
