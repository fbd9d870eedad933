// Writes the seed corpus of one fuzz target from the shapes the tests use:
//   make_fuzz_seeds <wave|ini|line|number|nocase> <seed folder> <corpus folder>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/audio/coded_waves.h"
#include "tests/audio/midi_files.h"
#include "tests/audio/odd_wave_files.h"
#include "tests/audio/wave_builder.h"
#include "tests/fuzz/seed_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Copies the string's bytes with no terminating zero, so a string built with an explicit length
// keeps its embedded zero bytes in the seed.
Bytes Of(const std::string& text) { return Bytes(text.begin(), text.end()); }

void Write(const std::filesystem::path& folder, const std::string& name, const Bytes& bytes) {
  WriteSeed(folder, name, bytes.data(), bytes.size());
}

// Each WaveShape starts from its defaults with only the fields set below changed, so each seed
// differs from the plain mono one in just those fields.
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
  // The header's claimed data size is far larger than the short ramp that actually follows it.
  claims.claimedDataSize = 0x7FFFFFF0;
  Write(folder, "claims", WaveBuilder::Build(claims, Ramp16(8)));
  WaveShape tools;
  tools.listSize = 5;
  tools.extensible = true;
  tools.rate = 48000;
  Write(folder, "list extensible", WaveBuilder::Build(tools, Ramp16(24)));
  Write(folder, "aiff", BuildAiff(2, 22050, 16, 12));
  // One counter runs across all three loops, so names never collide: two coded waves and one
  // walked file give coded0, coded1, coded2, then odd3 onward.
  int n = 0;
  for (const CodedWave& coded : CodedWaves()) Write(folder, "coded" + std::to_string(n++), coded.bytes);
  for (const CodedWave& coded : CodedWalkedFiles()) Write(folder, "coded" + std::to_string(n++), coded.bytes);
  for (const OddWave& odd : OddWaves()) Write(folder, "odd" + std::to_string(n++), odd.bytes);
}

// The WAV seeds, and the first bytes of the other kinds a mixer is handed.
void MusicSeeds(const std::filesystem::path& folder) {
  // Starts with every WAV seed, so the music targets begin from the same shapes as the wave
  // targets.
  WaveSeeds(folder);
  // The explicit length of 6 keeps the zero bytes after the tag, followed by 40 more zeros.
  Write(folder, "ogg", Of(std::string("OggS\0\2", 6) + std::string(40, '\0')));
  // A buffer of 1,148 zero bytes, with the four-byte tag written at offsets 1080 to 1083.
  Bytes mod(1084 + 64, 0);
  std::memcpy(mod.data() + 1080, "M.K.", 4);
  Write(folder, "mod", mod);
  // The explicit length of 26 keeps every embedded zero byte of the header and track.
  Write(folder, "midi", Of(std::string("MThd\0\0\0\6\0\0\0\1\0\x60MTrk\0\0\0\4\0\xFF\x2F\0", 26)));
  Write(folder, "midi tune", MidiFile({kTuneTrack}));
}

void IniSeeds(const std::filesystem::path& folder) {
  // Mixes CRLF and bare LF endings, a line with no '=', an empty key, a comment line, padded and
  // empty section names, and a last line with no ending.
  Write(folder, "sections", Of("loose=1\r\n[Video]\r\nwidth = 640\r\n; comment=no\r\n"
                               "  depth=32 bits  \t\r\nkey value\r\nempty=\r\n=x\r\n[ Audio ]\r\n"
                               "rate\t=\t44100\r\n[Net Settings]\r\nport=26000\n[]\nhost=here"));
  Write(folder, "empty sections", Of("[A]\r\n[B]\r\nk=1\r\n[C]\r\n"));
  Write(folder, "utf8", Of("[P]\r\ncity=K\xC3\xB6ln\r\ndrink=caf\xC3\xA9\t\r\n"));
  Write(folder, "long", Of("[S]\r\nkey=" + std::string(1500, 'v') + "\r\nafter=1\r\n"));
  // Opens with the UTF-8 byte order mark.
  Write(folder, "marked", Of("\xEF\xBB\xBF[Main]\r\nName=x\r\n"));
  // Opens with FF FE, so the INI target expects an empty document that is never saved.
  Write(folder, "utf16", Of(std::string("\xFF\xFE[\0M\0]\0\r\0\n\0N\0=\0x\0", 18)));
}

void LineSeeds(const std::filesystem::path& folder) {
  // The line target reads its first byte as the line limit, 1 + byte % 200: 0x05 gives 6, 0x20
  // gives 33 and 0x40 gives 65, so the 1,500-byte line of "wide" is cut.
  Write(folder, "mixed", Of(std::string("\x05") + "first\r\n   \r\n\t\r\nvalue 42\r\n3.5\n"
                            "trailing\x01\x7F\xC3"));
  Write(folder, "utf8", Of("\x20" "caf\xC3\xA9\r\nna\xC3\xAFve\t\r\n\xE2\x82\xAC\n"));
  std::string many;
  for (int i = 0; i < 300; ++i) many += "line " + std::to_string(i) + "\r\n";
  Write(folder, "300 lines", Of(many));
  Write(folder, "wide", Of("\x40" + std::string(1500, 'W') + "\nnext\r\n"));
  Write(folder, "marked", Of("\xEF\xBB\xBFzero\r\none\r\n"));
  // Opens with FE FF, so the line files answer "NO_FILE" and never write this file.
  Write(folder, "utf16", Of(std::string("\xFE\xFF\0z\0\r\0\n\0o", 9)));
}

void NumberSeeds(const std::filesystem::path& folder) {
  const char* texts[] = {"3.5", "-0.25e-3", "  +12abc", "1e400", ".5", "1.234567891e+20",
                         "-", "0x1F", "inf", "4294967294"};
  int n = 0;
  for (const char* text : texts) Write(folder, "text" + std::to_string(n++), Of(text));
  // Each value's eight raw bytes are copied in host byte order. The ninth byte is n % 40, and n
  // continues from the ten texts, so it runs from 10 to 15.
  for (double value : {0.5, -1e20, 1.0 / 3.0, 123456789012.0, 5e-324, 1.7976931348623157e308}) {
    Bytes bits(9);
    std::memcpy(bits.data(), &value, 8);
    bits[8] = static_cast<uint8_t>(n % 40);
    Write(folder, "double" + std::to_string(n++), bits);
  }
}

// A byte choosing the current folder (0 "/" to 4 "/mnt/sd/game/chars"), a
// byte choosing the operation (0 read, 1 write, 2 quiet look-up, 3 replace;
// 4 added: the card locked), then the name. The card's links: "/lnk" and
// "game/selfl" lead to ".", "game/up" to "../../../..", "game/host" and
// "game/Outside.Txt" to this machine's folder beside the root and its file,
// "sd/card" to "/mnt/sd", "game/loop" to itself, "game/off" to "/tmp".
void NoCaseSeeds(const std::filesystem::path& folder) {
  // The two chars become the input's first two bytes: the folder index, then the operation. In the
  // operation byte, bits 0-1 choose the operation and bit 2 locks the card, so 5 is a locked write
  // and 7 a locked replace.
  struct Seed {
    char at;
    char operation;
    std::string name;
  };
  const Seed seeds[] = {
      {3, 0, "chars/1.png"},
      {3, 0, "readme"},
      {2, 0, "Data/Sky.BMP"},
      {3, 0, "exact.txt"},
      {3, 0, "Chars/1.png"},
      {0, 0, "/../outside.txt"},
      {4, 0, "../../../../../OUTSIDE.TXT"},
      {2, 0, "Data/../../../..//outside.txt"},
      {1, 0, "./sd/./game/../game/CHARS/1.png"},
      {0, 0, "/mnt/sd/game/chars/"},
      {0, 0, "/"},
      {0, 0, ".."},
      {3, 0, std::string(1100, 'n')},
      {0, 0, "/lnk/../outside.txt"},
      {3, 0, "selfl/../../../../OUTSIDE.TXT"},
      {3, 0, "up/../outside.txt"},
      {3, 0, "host/outside.txt"},
      {3, 0, "outside.txt"},
      {3, 0, "rel"},
      {3, 0, "loop"},
      {3, 1, "new.dat"},
      {3, 1, "README"},
      {0, 1, "/lnk/../outside.txt"},
      {3, 1, "selfl/../../../../OUTSIDE.TXT"},
      {3, 1, "up/../outside.txt"},
      {3, 1, "host/outside.txt"},
      {3, 1, "outside.txt"},
      {3, 1, "dangle"},
      {3, 5, "/lnk/mnt/sd/game/vialink.dat"},
      {2, 5, "card/game/exact.txt"},
      {3, 5, "off/free.dat"},
      {3, 5, "readme"},
      {3, 2, "OUTSIDE.TXT"},
      {0, 2, "/lnk/../Outside.txt"},
      {3, 2, "Exact.TXT"},
      {3, 3, "readme"},
      {3, 3, "/lnk/../outside.txt"},
      {3, 7, "/mnt/sd/card/game/Exact.txt"},
      {2, 7, "../sd/card/game/chars/1.png"},
      {3, 7, "off/replaced.dat"},
  };
  int n = 0;
  for (const Seed& seed : seeds) {
    // The braces build a two-character string from the pair. Parentheses would instead pick the
    // count-and-char constructor.
    Write(folder, "name" + std::to_string(n++), Of(std::string{seed.at, seed.operation} + seed.name));
  }
}

}  // namespace

// Maps each target's name to its seed writer. "wave" and "handheld_sound" share the WAV seeds, and
// "music" adds the other kinds to them.
int main(int argc, char** argv) {
  return RunSeedWriter(argc, argv,
                       {{"wave", WaveSeeds},
                        {"music", MusicSeeds},
                        {"handheld_sound", WaveSeeds},
                        {"ini", IniSeeds},
                        {"line", LineSeeds},
                        {"number", NumberSeeds},
                        {"nocase", NoCaseSeeds}});
}
