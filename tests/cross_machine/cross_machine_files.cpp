// Writes the files and packets the engine keeps or sends (a channel file, a
// media archive, a packed model, packets), or reads them back and checks
// every value. Run as "write" on one machine and "read" on another, it shows
// that what one build writes the other reads: nothing depends on the size
// of long or of a pointer, on the signedness of char or on the byte order.
// Prints "all read back" last when every value matched; the engine ends
// the program early (with exit code 0) on a short read, so the caller looks
// for that line, not only for the exit code.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "core/engine_unit.h"
#include "core/file_channel.h"
#include "core/pakette_archive.h"
#include "net/net_packet.h"
#include "scene3d/mesh_object_x.h"
#include "scene3d/packed_model_file.h"
#include "tests/support/pakette_builder.h"

namespace {

// Counts every Check that did not match, across all sections; main exits with 1 when it is
// non-zero, and ReadModel and ReadPackets stop early once it is.
int failures = 0;

// Both arguments must deduce to the same T, so expected values are spelled to match the result
// type (1.0, true, std::string). On a mismatch only the label is printed, not the values.
template <typename T>
void Check(const char* what, const T& got, const T& expected) {
  if (got == expected) return;
  ++failures;
  std::printf("%s differs\n", what);
}

std::string Path(const std::string& folder, const char* name) { return folder + "/" + name; }

// A file that cannot be opened yields an empty string, so a missing file shows up as a failed
// comparison instead of an error.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Truncates any earlier file, so a second write run leaves no stale tail; returns false if opening
// or writing failed.
bool WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// Values that differ in sign, width and high bits: negative longs and words,
// bytes above 127 (a signed char turns them negative), a text with such a
// byte, doubles whose halves are both non-zero.
constexpr double kBytes[] = {0, 127, 128, 255};
// 0x8001 has the top bit of a 16-bit word set, so a reader that sign-extends would get a negative
// number.
constexpr double kWords[] = {0x8001, 0xFFFF, 1};
constexpr double kLongs[] = {-2, 2147483647, -2147483647 - 1.0, 0x12345678};
// Longs read back as unsigned numbers.
constexpr double kLongsRead[] = {4294967294.0, 2147483647, 2147483648.0, 0x12345678};
constexpr double kDoubles[] = {-1.5, 1e-300, 123456789.125};
// The two bytes written as escapes are above 127, so a signed char anywhere on the line path would
// change them.
const char kText[] = "Quorral \xE9t\xE9";

// The values carry no tags, so ReadChannelFile must read them in exactly this order and number; a
// write added here needs the matching read there.
void WriteChannelFile(const std::string& folder) {
  FILEOPEN(0, Path(folder, "channel.bin").c_str(), 0);
  for (double v : kBytes) FILEWRITEBYTE(0, v);
  for (double v : kWords) FILEWRITEWORD(0, v);
  for (double v : kLongs) FILEWRITELONG(0, v);
  for (double v : kDoubles) FILEWRITEDOUBLE(0, v);
  FILEWRITELINE(0, kText);
  FILEWRITELINE(0, -0.25);
  FILECLOSE(0);
}

void ReadChannelFile(const std::string& folder) {
  // The writer opens with mode 0, the reader with mode 1 and expects 1.0 back.
  Check("channel file opens", FILEOPEN(0, Path(folder, "channel.bin").c_str(), 1), 1.0);
  double value = 0;
  for (double v : kBytes) {
    FILEREADBYTE(0, &value);
    Check("channel byte", value, v);
  }
  for (double v : kWords) {
    FILEREADWORD(0, &value);
    Check("channel word", value, v);
  }
  for (double v : kLongsRead) {
    FILEREADLONG(0, &value);
    Check("channel long", value, v);
  }
  for (double v : kDoubles) {
    FILEREADDOUBLE(0, &value);
    Check("channel double", value, v);
  }
  BasicString line;
  FILEREADLINE(0, line);
  Check("channel line", std::string(line.GetText()), std::string(kText));
  FILEREADLINE(0, &value);
  Check("channel number line", value, -0.25);
  // Being at the end only after the last line shows nothing extra was written, such as a wider
  // long or word.
  Check("channel end", FILEATEND(0), 1.0);
  FILECLOSE(0);
}

// 37 is odd, so (i * 37) & 0xFF runs through all 256 byte values for i from 0 to 255 before
// repeating; e.g. i = 7 gives 259 & 0xFF = 3. The 300 bytes therefore include every value above
// 127.
std::string MemberBytes() {
  std::string bytes;
  for (int i = 0; i < 300; ++i) bytes += static_cast<char>((i * 37) & 0xFF);
  return bytes;
}

void WriteArchive(const std::string& folder) {
  WriteFile(Path(folder, "media.pkx"),
            PaketteBuilder().AddFile("Plain.txt", "plain text").AddFile("high.bin", MemberBytes()).Build());
  WriteFile(Path(folder, "back.pkx"), PaketteBuilder(true).AddFile("high.bin", MemberBytes()).Build("head"));
}

void ReadArchive(const std::string& folder) {
  for (const char* archive : {"media.pkx", "back.pkx"}) {
    PaketteArchive reader;
    std::snprintf(reader.archivePath, sizeof reader.archivePath, "%s", Path(folder, archive).c_str());
    char out[2048];
    // The name asked for differs from the stored "high.bin" in case and by a leading folder, and
    // must still be found; out receives the path the member's bytes are read from.
    Check("archive member found", ResolvePaketteFile(&reader, "misc/HIGH.bin", out, sizeof out), 1);
    Check("archive member bytes", ReadFile(out), MemberBytes());
    // Removes the file the resolve produced before the next archive is tried.
    reader.DeleteLastTempFile();
  }
}

// Two frames; colour -1 and -2 are markers, the rest have their high bytes set.
void FillModel(MeshObject& mesh) {
  for (int32_t c : {-1, 0x80FF7F, -2, 0x00FF00}) AppendRecord(mesh.colours, c);
  for (int k = 0; k < 6; ++k) {
    // Steps of 0.5 and 0.125 are exact in float, so the read values can be compared with ==: u
    // runs from -1 to 1.5, v from 0 to -0.625.
    AppendRecord(mesh.texU, k * 0.5f - 1.0f);
    AppendRecord(mesh.texV, -k * 0.125f);
  }
  for (int f = 0; f < 2; ++f) {
    // The array is grown before the slot at count is taken, so frame always refers to allocated
    // storage.
    GrowFrameArray(mesh.frames, mesh.frames.count + 1);
    MeshFrame& frame = mesh.frames[mesh.frames.count++];
    frame.offset[0] = 127.5f * static_cast<float>(f);
    frame.offset[1] = -3.25f;
    // 0.0078125 is 2^-7, exact in float.
    frame.scale[2] = 0.0078125f;
    for (uint8_t k = 0; k < 6; ++k) {
      // Gives colour indices 0, 1, 3, 2, 3, 1 for k = 0 to 5.
      const uint8_t colour = k == 0 ? 0 : k == 3 ? 2 : (k % 2 ? 1 : 3);
      // x reaches 206, y 200 and z is at least 250, all above 127, so a signed-char path would
      // change them.
      AppendRecord(frame.packed,
                   PackedVertex{uint8_t(200 + k + f), uint8_t(k * 40), uint8_t(255 - k), uint8_t(k * 30), 0, 0, colour});
    }
  }
}

void ReadModel(const std::string& folder) {
  MeshObjectX expected;
  FillModel(expected);
  MeshObjectX read;
  Check("model reads", ReadDddFile(read, Path(folder, "model.ddd").c_str(), false), true);
  Check("model frames", read.frames.count, expected.frames.count);
  Check("model colours", read.colours.count, expected.colours.count);
  Check("model pairs", read.texU.count, expected.texU.count);
  // failures includes every earlier section too, so any mismatch so far skips the element checks;
  // this keeps the loops below from indexing past a shorter read array.
  if (failures) return;
  for (int32_t i = 0; i < expected.colours.count; ++i) Check("model colour", read.colours[i], expected.colours[i]);
  for (int32_t k = 0; k < expected.texU.count; ++k) {
    Check("model u", read.texU[k], expected.texU[k]);
    Check("model v", read.texV[k], expected.texV[k]);
  }
  for (int32_t f = 0; f < expected.frames.count; ++f) {
    const MeshFrame& want = expected.frames[f];
    const MeshFrame& got = read.frames[f];
    for (int a = 0; a < 3; ++a) {
      Check("model offset", got.offset[a], want.offset[a]);
      Check("model scale", got.scale[a], want.scale[a]);
    }
    Check("model records", got.packed.count, want.packed.count);
    // Bounded by both counts because a record-count mismatch above does not return.
    for (int32_t k = 0; k < want.packed.count && k < got.packed.count; ++k) {
      const PackedVertex& p = got.packed[k];
      const PackedVertex& q = want.packed[k];
      // Five bytes packed into one string give one comparison per record; the two fields passed as
      // 0 in FillModel are not compared.
      Check("model record", std::string{char(p.x), char(p.y), char(p.z), char(p.normalIndex), char(p.colourIndex)},
            std::string{char(q.x), char(q.y), char(q.z), char(q.normalIndex), char(q.colourIndex)});
    }
  }
}

// A negative socket and queue words with the top bit set test sign and width; queue[1] is left as
// constructed and still compared.
PlayerRecord Player() {
  PlayerRecord record;
  record.socket = -7;
  record.id = 101;
  record.hidden = 1;
  CopyPlayerName(record.name, "Ren\xE9");
  record.queue[0] = 0xFFFFFFFEu;
  record.queue[2] = 0x80000000u;
  return record;
}

NetPacket DataPacket() {
  NetPacket packet;
  packet.type = MsgData;
  packet.recipient = kEveryPlayer;
  packet.sender = 0x7FFFFFFF;
  SetPacketText(packet, "\xFF\x80 data");
  return packet;
}

NetPacket JoinPacket() {
  NetPacket packet;
  packet.type = MsgJoin;
  packet.recipient = kServerId;
  packet.sender = -1;
  packet.length = kPlayerRecordSize;
  EncodePlayerRecord(Player(), packet.payload);
  return packet;
}

void WritePackets(const std::string& folder) {
  std::string bytes;
  for (const NetPacket& packet : {DataPacket(), JoinPacket()}) {
    uint8_t wire[kNetPacketSize];
    // Only the returned byte count is appended, so the packets lie back to back and the reader has
    // to work out where the first ends.
    const int32_t size = EncodeNetPacket(packet, wire);
    bytes.append(reinterpret_cast<const char*>(wire), static_cast<size_t>(size));
  }
  WriteFile(Path(folder, "packets.bin"), bytes);
}

void CheckPacket(const NetPacket& got, const NetPacket& want) {
  Check("packet type", got.type, want.type);
  Check("packet length", got.length, want.length);
  Check("packet recipient", got.recipient, want.recipient);
  Check("packet sender", got.sender, want.sender);
  // Only the first want.length payload bytes are compared.
  Check("packet payload", std::memcmp(got.payload, want.payload, static_cast<size_t>(want.length)), 0);
}

void ReadPackets(const std::string& folder) {
  const std::string bytes = ReadFile(Path(folder, "packets.bin"));
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  const NetPacket dataPacket = DataPacket();
  // The data packet's encoded size is its header plus its payload length, which the text set in
  // DataPacket decides.
  const int32_t first = kNetHeaderSize + dataPacket.length;
  // The file must be exactly both packets; a mismatch returns before any decode is handed a wrong
  // slice.
  Check("packet bytes", static_cast<int32_t>(bytes.size()), first + kNetHeaderSize + kPlayerRecordSize);
  if (failures) return;
  NetPacket got;
  Check("data packet decodes", DecodeNetPacket(data, first, &got), true);
  CheckPacket(got, dataPacket);
  // got is reused: after this decode it holds the join packet, whose payload is read as a player
  // record below.
  Check("join packet decodes", DecodeNetPacket(data + first, static_cast<int32_t>(bytes.size()) - first, &got), true);
  CheckPacket(got, JoinPacket());
  const PlayerRecord player = DecodePlayerRecord(got.payload);
  const PlayerRecord want = Player();
  Check("player socket", player.socket, want.socket);
  Check("player id", player.id, want.id);
  Check("player hidden", player.hidden, want.hidden);
  Check("player name", std::string(player.name), std::string(want.name));
  for (int i = 0; i < 3; ++i) Check("player queue", player.queue[i], want.queue[i]);
}

}  // namespace

int main(int argc, char** argv) {
  // Anything but a mode and a folder exits with 2, kept apart from 1, which means values differed.
  if (argc != 3 || (std::strcmp(argv[1], "write") != 0 && std::strcmp(argv[1], "read") != 0)) {
    std::fputs("usage: cross_machine_files write|read <folder>\n", stderr);
    return 2;
  }
  EngineUnitInit::SetUp();
  const std::string folder = argv[2];
  if (std::strcmp(argv[1], "write") == 0) {
    WriteChannelFile(folder);
    WriteArchive(folder);
    MeshObjectX model;
    FillModel(model);
    // A failed model write counts as a failure and turns the last line into "not all written".
    if (!WriteDddFile(model, Path(folder, "model.ddd").c_str())) ++failures;
    WritePackets(folder);
    std::puts(failures ? "not all written" : "all written");
  } else {
    ReadChannelFile(folder);
    ReadArchive(folder);
    ReadModel(folder);
    ReadPackets(folder);
    if (failures) {
      std::printf("%d values differ\n", failures);
    } else {
      std::printf("all read back\n");
    }
  }
  std::fflush(stdout);
  // Exit 1 means at least one value differed; a short read that ends the program early exits 0
  // without the last line.
  return failures ? 1 : 0;
}
