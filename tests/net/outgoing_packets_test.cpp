// A connection's outgoing packets: whole and in order wherever they fall
// in the buffer's chunks, and a flush that stops at a busy socket and
// ends at one whose write fails for good. On the scripted socket layer.

#include "net/outgoing_packets.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "net/nl/nl_back_end.h"
#include "net/nl/testing/scripted_nl_back_end.h"
#include "tests/net/net_test_support.h"

namespace {

using net_test::WireBytes;

constexpr NlSocket kSocket = 7;  // no real socket: the back end answers every write
constexpr size_t kNoBound = std::numeric_limits<size_t>::max();

NetPacket Numbered(int number, int32_t length) {
  NetPacket packet;
  packet.type = MsgData;
  packet.recipient = 101;
  packet.sender = number;
  packet.length = length;
  for (int32_t i = 0; i < length; ++i) packet.payload[i] = static_cast<uint8_t>(number + i);
  return packet;
}

class OutgoingPacketsTest : public ::testing::Test {
 protected:
  void SetUp() override { UseNlBackEnd(&backEnd_); }
  void TearDown() override { UseNlBackEnd(nullptr); }
  ScriptedNlBackEnd backEnd_;
};

// As many of the longest packets as a chunk holds whole, then one that
// ends two bytes and one byte short of the chunk's edge, exactly at it,
// or one or two bytes past it (then it starts a chunk of its own), then a
// short one.
TEST_F(OutgoingPacketsTest, EveryPacketComesOutWholeWhereverItEndsInAChunk) {
  backEnd_.TakeWrites(kSocket);
  const size_t inChunk = OutgoingPackets::kSizeBytes + kNetPacketSize;
  const int longest = static_cast<int>(OutgoingPackets::kChunkBytes / inChunk);
  const size_t room = OutgoingPackets::kChunkBytes - static_cast<size_t>(longest) * inChunk;
  for (int past = -2; past <= 2; ++past) {
    const int32_t length =
        static_cast<int32_t>(room - OutgoingPackets::kSizeBytes - kNetHeaderSize) + past;
    OutgoingPackets out;
    std::vector<std::string> expected;
    size_t bytes = 0;
    for (int i = 0; i <= longest + 1; ++i) {
      const NetPacket packet = Numbered(i, i < longest ? kNetPayloadSize : i == longest ? length : 5);
      ASSERT_TRUE(out.Append(packet, kNoBound));
      expected.push_back(WireBytes(packet));
      bytes += expected.back().size();
    }
    ASSERT_EQ(out.Bytes(), bytes) << past << " past the edge";
    const OutgoingPackets::Flushed flushed = out.Flush(kSocket);
    EXPECT_FALSE(flushed.broken);
    EXPECT_EQ(flushed.taken, longest + 2);
    EXPECT_TRUE(out.Empty());
    ASSERT_EQ(backEnd_.TakenWrites(kSocket), expected) << past << " past the edge";
  }
}

TEST_F(OutgoingPacketsTest, AFlushStopsAtABusySocketAndEndsAtOneThatFailsTwice) {
  OutgoingPackets out;
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(out.Append(Numbered(i, 100), kNoBound));
  const size_t each = WireBytes(Numbered(0, 100)).size();

  // Busy after one: the rest wait, nothing broken.
  backEnd_.ScriptWrites(kSocket, {ScriptedNlBackEnd::kWholeWrite, 0});
  OutgoingPackets::Flushed flushed = out.Flush(kSocket);
  EXPECT_EQ(flushed.taken, 1);
  EXPECT_FALSE(flushed.broken);
  EXPECT_EQ(out.Bytes(), 3 * each);

  // A write that fails once and is taken when tried again goes; one that
  // fails again when tried again ends the flush, the connection broken.
  backEnd_.ScriptWrites(kSocket, {-1, ScriptedNlBackEnd::kWholeWrite, -1, -1});
  flushed = out.Flush(kSocket);
  EXPECT_EQ(flushed.taken, 1);
  EXPECT_TRUE(flushed.broken);
  EXPECT_EQ(backEnd_.ScriptedWritesLeft(kSocket), 0u);
  EXPECT_EQ(out.Bytes(), 2 * each);
}

}  // namespace
