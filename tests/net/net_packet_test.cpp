/*
 * Tests the packet codec and the packet reads and writes over the socket layer. Encoding is
 * compared byte for byte with a header written out by hand. Decoding is driven by a table of byte
 * strings from Header, whose length field may disagree with the bytes after it. Player records are
 * encoded, decoded and have their names cut. Reads run over a real loopback connection to a
 * scripted peer, while writes run against a scripted back end that answers each write with the
 * next count from a list.
 */
#include "net/net_packet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/nl/nl_back_end.h"
#include "net/nl/testing/scripted_nl_back_end.h"
#include "tests/net/net_test_support.h"

namespace {

using net_test::MakePacket;
using net_test::WireBytes;

// Builds a 17-byte header through WireBytes, then overwrites the four length bytes at offsets 5 to
// 8, lowest byte first, with any value, even one the bytes after it do not match; for example -1
// becomes 0xFFFFFFFF, so all four bytes are 0xff.
std::string Header(uint8_t type, int32_t length, int32_t recipient, int32_t sender) {
  NetPacket packet = MakePacket(type, recipient, sender);
  packet.length = 0;
  std::string bytes = WireBytes(packet);
  const uint32_t n = static_cast<uint32_t>(length);
  for (int i = 0; i < 4; ++i) bytes[5 + static_cast<size_t>(i)] = static_cast<char>(n >> (8 * i));
  return bytes;
}

TEST(NetPacket, EncodesTheHeaderFieldByFieldLittleEndian) {
  const NetPacket packet = MakePacket(MsgData, -1, 0x01020304, "hi");
  // Magic, type byte, then length 2, recipient -1 and sender 0x01020304, each as four
  // little-endian bytes, then the two text bytes with no terminator: 17 + 2 = 19.
  const std::string expected("KLVN\x03\x02\0\0\0\xff\xff\xff\xff\x04\x03\x02\x01hi", 19);
  EXPECT_EQ(WireBytes(packet), expected);

  NetPacket text;
  // Text is capped at 1023 characters, so the wire size is 17 + 1023 = 1040.
  SetPacketText(text, std::string(2000, 't').c_str());  // cut to what fits
  EXPECT_EQ(text.length, 1023);
  EXPECT_EQ(WireBytes(text).size(), 1040u);
  // A length past the cap makes EncodeNetPacket answer a size of 0 rather than write past the
  // text.
  text.length = 1025;
  uint8_t out[kNetPacketSize];
  EXPECT_EQ(EncodeNetPacket(text, out), 0);
}

TEST(NetPacket, DecodesOnlyMessagesWhoseLengthFitsWhatArrived) {
  const std::string text1023(1023, 'x');
  const struct {
    const char* name;
    std::string bytes;
    bool valid;
    int32_t length;
  } cases[] = {
      {"header alone", Header(MsgLeave, 0, 0, 101), true, 0},
      {"one byte short", Header(MsgLeave, 0, 0, 101).substr(0, 16), false, 0},
      {"wrong magic", "KLVM" + Header(MsgLeave, 0, 0, 101).substr(4), false, 0},
      {"three bytes past the length (the handheld's old form)",
       Header(MsgLeave, 0, 0, 101) + "\1\2\3", true, 0},
      {"text with bytes after it", Header(MsgData, 2, 102, 101) + "okJUNK", true, 2},
      {"length beyond what arrived", Header(MsgData, 5, 102, 101) + "abc", false, 0},
      {"negative length", Header(MsgData, -1, 102, 101) + "abc", false, 0},
      {"longest text", Header(MsgData, 1023, 102, 101) + text1023, true, 1023},
      {"no room for the terminator", Header(MsgData, 1024, 102, 101) + text1023 + "y", false, 0},
  };
  for (const auto& c : cases) {
    NetPacket packet;
    // A 'z' is planted where the terminator belongs, so the check below proves decoding writes the
    // 0 itself.
    packet.payload[c.length] = 'z';
    const bool valid = DecodeNetPacket(reinterpret_cast<const uint8_t*>(c.bytes.data()),
                                       static_cast<int32_t>(c.bytes.size()), &packet);
    EXPECT_EQ(valid, c.valid) << c.name;
    if (!valid) continue;
    EXPECT_EQ(packet.length, c.length) << c.name;
    EXPECT_EQ(packet.payload[c.length], 0) << c.name;  // terminated
  }
}

TEST(NetPacket, PlayerRecordsRoundTripAndNamesAreCutAndTerminated) {
  PlayerRecord record;
  record.socket = -1;
  record.id = 7;
  record.hidden = 1;
  CopyPlayerName(record.name, "Vela");
  record.queue[2] = 0xdeadbeef;
  uint8_t bytes[kPlayerRecordSize];
  EncodePlayerRecord(record, bytes);
  // In the encoded record the hidden flag sits at byte 8 and the name starts at byte 10.
  EXPECT_EQ(bytes[8], 1);
  EXPECT_STREQ(reinterpret_cast<const char*>(bytes + 10), "Vela");
  const PlayerRecord back = DecodePlayerRecord(bytes);
  EXPECT_EQ(back.id, 7);
  EXPECT_EQ(back.hidden, 1);
  EXPECT_STREQ(back.name, "Vela");
  EXPECT_EQ(back.queue[2], 0xdeadbeefu);

  // With no terminator in the field, decoding still ends the name after 127 characters.
  std::memset(bytes + 10, 'n', kPlayerNameSize);  // no terminator anywhere
  EXPECT_EQ(std::string(DecodePlayerRecord(bytes).name), std::string(127, 'n'));
  char name[kPlayerNameSize];
  CopyPlayerName(name, std::string(300, 'm').c_str());
  EXPECT_EQ(std::string(name), std::string(127, 'm'));
}

class NetPacketSockets : public net_test::LoopbackLayer {};

TEST_F(NetPacketSockets, ReadingDropsMessagesTooLongForAPacketAndGoesOn) {
  net_test::ScriptedPeer peer;
  const NlSocket listener = nlOpen(0, NL_RELIABLE_PACKETS);
  ASSERT_TRUE(nlListen(listener));
  NlAddress address;
  nlGetLocalAddr(listener, &address);
  ASSERT_TRUE(peer.Connect(address.port));
  NlSocket server = kNlInvalid;
  net_test::WaitUntil([&] { return (server = nlAcceptConnection(listener)) != kNlInvalid; });

  NetPacket packet;
  int32_t error = 0;
  EXPECT_EQ(ReadPacket(server, &packet, &error), PacketRead::kNothing);
  // The 17-byte header plus 1027 bytes gives 1044, the longest message read as a packet, with a
  // length field of 3, so its text is "aaa"; tooLong is one byte more.
  const std::string longest = Header(MsgData, 3, 102, 101) + std::string(1044 - 17, 'a');
  const std::string tooLong = longest + "b";
  for (const std::string& message : {tooLong, longest, std::string(5000, 'K')}) {
    ASSERT_EQ(nlWrite(peer.Socket(), message.data(), static_cast<int32_t>(message.size())),
              static_cast<int32_t>(message.size()));
  }
  PacketRead read = PacketRead::kNothing;
  // The three messages come back in order: invalid, packet, invalid. The 5000-byte one is taken
  // off the connection, so a later read can reach the close.
  net_test::WaitUntil([&] { return (read = ReadPacket(server, &packet, &error)) != PacketRead::kNothing; });
  EXPECT_EQ(read, PacketRead::kInvalid);
  EXPECT_EQ(ReadPacket(server, &packet, &error), PacketRead::kPacket);
  EXPECT_EQ(net_test::PayloadText(packet), "aaa");
  EXPECT_EQ(ReadPacket(server, &packet, &error), PacketRead::kInvalid);  // taken off, not stuck
  peer.Close();
  net_test::WaitUntil([&] { return ReadPacket(server, &packet, &error) == PacketRead::kFailed; });
  EXPECT_EQ(error, kNlConnectionClosed);
}

TEST(NetPacketSend, NeverWaitsForABusySocketAndTriesAFailedWriteOnce) {
  const NetPacket packet = MakePacket(MsgLeave, 0, 101);
  // 17 is the whole header-only packet, 0 means busy, -1 a failed write and 5 a partial one.
  constexpr NlSocket kSocket = 42;  // never touched: every write is scripted
  const struct {
    const char* name;
    std::vector<int32_t> answers;
    PacketWrite written;
    int32_t writes;
  } cases[] = {
      {"taken", {17}, PacketWrite::kTaken, 1},
      {"busy: not waited for", {0, 17}, PacketWrite::kBusy, 1},
      {"failed, taken on the second try", {-1, 17}, PacketWrite::kTaken, 2},
      {"failed twice", {-1, -1, 17}, PacketWrite::kFailed, 2},
      {"failed, then busy", {-1, 0, 17}, PacketWrite::kFailed, 2},
      {"part taken", {5}, PacketWrite::kFailed, 1},
  };
  for (const auto& c : cases) {
    ScriptedNlBackEnd backEnd;
    UseNlBackEnd(&backEnd);
    backEnd.ScriptWrites(kSocket, c.answers);
    EXPECT_EQ(WritePacket(kSocket, packet), c.written) << c.name;
    EXPECT_EQ(backEnd.ScriptedWriteCount(), c.writes) << c.name;
    UseNlBackEnd(nullptr);
  }
}

}  // namespace
