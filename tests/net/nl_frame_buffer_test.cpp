/*
 * Checks NlFrameBuffer, which takes received bytes in place through Room, RoomSize and Received
 * and hands out framed messages one at a time through Peek and Pop. FeedInPieces feeds a framed
 * stream in chosen pieces and drains every whole message after each piece. With it the tests show
 * that splits never change the messages, that bad prefixes or lengths report kBroken, and that an
 * incomplete frame does not grow the buffer past one frame.
 */
#include "net/nl/nl_frame_buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/net/net_test_support.h"

namespace {

using net_test::Frame;

// Messages in the order Peek gave them; broken is set once Peek answers kBroken.
struct Parsed {
  std::vector<std::string> messages;
  bool broken = false;
};

// Feeds the bytes in pieces of the given sizes (the rest in one piece) and
// takes every whole message as soon as it is there.
Parsed FeedInPieces(const std::string& bytes, const std::vector<size_t>& pieces) {
  NlFrameBuffer buffer;
  Parsed parsed;
  size_t at = 0;
  size_t piece = 0;
  // Feeding stops at the first break, so bytes after it are never given to the buffer.
  while (at < bytes.size() && !parsed.broken) {
    uint8_t* room = buffer.Room();
    size_t take = piece < pieces.size() ? pieces[piece++] : bytes.size() - at;
    // A piece larger than the free room is cut to fit; the next loop pass takes the next listed
    // size, not the remainder of this one.
    take = std::min({take, bytes.size() - at, static_cast<size_t>(buffer.RoomSize())});
    std::memcpy(room, bytes.data() + at, take);
    buffer.Received(static_cast<uint32_t>(take));
    at += take;
    for (;;) {
      const uint8_t* message = nullptr;
      uint32_t size = 0;
      // Each whole message is copied and popped before the next Peek, so one piece can yield
      // several messages.
      const NlFrameBuffer::Front front = buffer.Peek(&message, &size);
      if (front == NlFrameBuffer::Front::kBroken) parsed.broken = true;
      if (front != NlFrameBuffer::Front::kMessage) break;
      parsed.messages.emplace_back(reinterpret_cast<const char*>(message), size);
      buffer.Pop();
    }
  }
  return parsed;
}

TEST(NlFrameBuffer, MessagesComeOutWholeWhateverTheSplits) {
  const std::vector<std::string> messages = {"a", "", std::string(300, 'x'), "end",
                                             std::string(kNlMaxMessage, 'm')};
  std::string stream;
  for (const std::string& message : messages) stream += Frame(message);

  const Parsed byteByByte = FeedInPieces(stream, std::vector<size_t>(stream.size(), 1));
  EXPECT_FALSE(byteByByte.broken);
  EXPECT_EQ(byteByByte.messages, messages);

  // Every split of the stream in two, across the small frames.
  for (size_t split = 0; split <= 320; ++split) {
    const Parsed parsed = FeedInPieces(stream, {split});
    ASSERT_FALSE(parsed.broken) << split;
    ASSERT_EQ(parsed.messages, messages) << split;
  }
}

TEST(NlFrameBuffer, BadPrefixesAndOversizeLengthsBreakTheConnection) {
  // The two bytes after "NL" read as 16385, one past the largest length the buffer accepts.
  const std::string oversize = std::string("NL") + '\x40' + '\x01';  // 16385
  const struct {
    const char* name;
    std::string bytes;
    size_t whole;  // messages before the break
  } cases[] = {
      {"first byte", std::string("XL\0\1a", 5), 0},
      {"second byte", "NX", 0},
      {"after a good frame", Frame("ok") + "HTTP/1.0", 1},
      {"length over the maximum", oversize, 0},
  };
  for (const auto& c : cases) {
    const Parsed parsed = FeedInPieces(c.bytes, std::vector<size_t>(c.bytes.size(), 1));
    EXPECT_TRUE(parsed.broken) << c.name;
    EXPECT_EQ(parsed.messages.size(), c.whole) << c.name;
  }
  // The largest length is a message, not a break.
  EXPECT_FALSE(FeedInPieces(Frame(std::string(kNlMaxMessage, 'z')), {}).broken);
}

TEST(NlFrameBuffer, HoldsNoMoreThanOneFrameWhileAMessageIsIncomplete) {
  NlFrameBuffer buffer;
  // 9000 bytes is part of a maximum frame; the room left must be exactly the buffer size minus
  // those bytes, so the buffer has not grown while waiting.
  const std::string half = Frame(std::string(kNlMaxMessage, 'h')).substr(0, 9000);
  std::memcpy(buffer.Room(), half.data(), half.size());
  buffer.Received(static_cast<uint32_t>(half.size()));
  EXPECT_EQ(buffer.RoomSize(), kNlFrameBufferSize - half.size());
  const uint8_t* message = nullptr;
  uint32_t size = 0;
  EXPECT_EQ(buffer.Peek(&message, &size), NlFrameBuffer::Front::kIncomplete);
}

}  // namespace
