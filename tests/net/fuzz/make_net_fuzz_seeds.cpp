// Writes the seed corpus of one network fuzz target, in the input form of
// that target, from the shapes the protocol and the tests use:
//   make_net_fuzz_seeds <frame|packet|scanner|client|host|http> <seed folder> <corpus folder>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "net/net_packet.h"
#include "tests/fuzz/seed_writer.h"
#include "tests/net/net_test_support.h"

namespace {

using Bytes = std::string;
using net_test::Frame;
using net_test::JoinPacket;
using net_test::MakePacket;
using net_test::WireBytes;

void Write(const std::filesystem::path& folder, const std::string& name, const Bytes& bytes) {
  WriteSeed(folder, name, bytes.data(), bytes.size());
}

NetPacket Integer(uint8_t type, int32_t sender, int32_t value) {
  NetPacket packet = MakePacket(type, kServerId, sender);
  SetPacketInteger(packet, value);
  return packet;
}

// net_packet_fuzz: a connection byte (top bit: it closes after), a byte of
// fifths of the length, the message padded to that length.
Bytes ServerMessage(int connection, const NetPacket& packet, bool closes = false) {
  Bytes wire = WireBytes(packet);
  wire.resize((wire.size() + 4) / 5 * 5, '\0');
  return Bytes(1, static_cast<char>(connection | (closes ? 0x80 : 0))) +
         static_cast<char>(wire.size() / 5) + wire;
}

void FrameSeeds(const std::filesystem::path& folder) {
  const Bytes two = Frame(WireBytes(JoinPacket("Ash"))) + Frame(WireBytes(MakePacket(MsgData, 102, 101, "hi")));
  Write(folder, "whole", Bytes(1, '\0') + two);
  Write(folder, "pieces", Bytes("\x03\x01\x05\x02", 4) + two + Frame(""));
  Write(folder, "broken", Bytes(1, '\x02') + "\x04\x09" + Frame("ok") + "NX\x00\x01z");
  Write(folder, "longest", Bytes(1, '\0') + Bytes("NL\x40\x00", 4) + Bytes(300, 'k'));
}

void PacketSeeds(const std::filesystem::path& folder) {
  Bytes session;
  session += ServerMessage(0, JoinPacket("Ash"));
  session += ServerMessage(1, JoinPacket("Bo"));
  session += ServerMessage(0, JoinPacket("", 1));
  session += ServerMessage(0, MakePacket(MsgData, 102, 101, "to Bo"));
  session += ServerMessage(1, MakePacket(MsgData, kEveryPlayer, 102, "to all"));
  session += ServerMessage(0, MakePacket(MsgCountPlayers, kServerId, 103));
  session += ServerMessage(0, Integer(MsgPlayerIdAt, 103, 1));
  session += ServerMessage(0, Integer(MsgPlayerName, 103, 102));
  session += ServerMessage(1, MakePacket(MsgHello, kServerId, 102));
  session += ServerMessage(0, MakePacket(MsgLeave, kServerId, 101));
  session += ServerMessage(1, MakePacket(MsgData, 101, 102, "gone"), true);
  Write(folder, "session", session);
  Bytes hostile;
  hostile += ServerMessage(2, JoinPacket("Eve"));
  hostile += ServerMessage(2, MakePacket(MsgData, 101, 102, "forged"));
  hostile += ServerMessage(2, MakePacket(MsgJoinReply, 101, kServerId));
  NetPacket shortJoin = JoinPacket("short");
  shortJoin.length = 40;
  hostile += ServerMessage(2, shortJoin);
  Bytes badMagic = WireBytes(MakePacket(MsgData, 101, 101, "x"));
  badMagic[0] = 'Q';
  hostile += Bytes(1, '\x02') + static_cast<char>(badMagic.size() / 5) + badMagic;
  Write(folder, "hostile", hostile);
  Write(folder, "long name", ServerMessage(1, [] {
          NetPacket join = JoinPacket("");
          for (int i = 0; i < kPlayerNameSize; ++i) join.payload[10 + i] = 'w';
          return join;
        }()));
}

void ScannerSeeds(const std::filesystem::path& folder) {
  Write(folder, "crlf", "\x05HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nthe body\r\n\r\n");
  Write(folder, "lf", "\x11HTTP/1.0 404 Not Found\nServer: x\n\n<html>gone</html>");
  Write(folder, "cr between", "\x02HTTP/1.0 200 OK\r\n\r\r\nbody");
  Write(folder, "no end", "\x07HTTP/1.0 200 OK\r\nX: y\r\n");
  Write(folder, "chunked",
        "\x03HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;x=y\r\nhello\r\n"
        "A\r\n0123456789\r\n0\r\nExpires: never\r\n\r\nafter");
  Write(folder, "codings", "\x0bHTTP/1.1 200 OK\ntransfer-encoding: gzip , chunked\n"
                           "Content-Length: 12\n\n5\nhello\n0\n\n");
  // Sizes at the bound of what a size may be, and length lines at and past
  // what a line keeps.
  const Bytes chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
  Write(folder, "largest chunk size", "\x13" + chunked + "0FFFFFFFFFFFFFFF\r\nhello");
  Write(folder, "chunk size too large", "\x13" + chunked + "10000000000000005\r\nhello\r\n0\r\n\r\n");
  for (const size_t blanks : {236, 237, 239}) {
    Write(folder, "length line " + std::to_string(blanks),
          "\x29HTTP/1.0 200 OK\r\nContent-Length:" + Bytes(blanks, ' ') + "12345\r\r\n\r\nbody");
  }
}

// session_client_fuzz moves.
Bytes Add() { return Bytes("\x00\x00", 2); }
Bytes SendJoins() { return Bytes(1, '\x01'); }
Bytes Arrive(const std::vector<Bytes>& packets) {
  return Bytes(1, '\x07') + static_cast<char>(packets.size() - 1) + [&] {
    Bytes all;
    for (const Bytes& packet : packets) all += packet;
    return all;
  }();
}
// A packet of the client target: type pick, recipient choice (and its
// bytes), sender choice, length, payload, damage.
Bytes Arriving(uint8_t typePick, const Bytes& recipient, const Bytes& payload = "") {
  return Bytes(1, static_cast<char>(typePick)) + recipient + Bytes(1, '\x01') +
         static_cast<char>(payload.size()) + payload + Bytes(1, '\0');
}
Bytes ToPlayer(uint8_t k) { return Bytes(1, '\0') + static_cast<char>(k); }
Bytes AnId() { return Bytes("\x03\x00\x00\x00\x01", 5); }
Bytes NoId() { return Bytes(1, '\x02'); }
// A read that ends the connection (closed by the host, reset), fails
// otherwise, or finds nothing, in place of a packet.
const Bytes kClosed(1, '\xfc'), kReset(1, '\xfd'), kReadFails(1, '\xfe'), kNothing(1, '\xff');
// A message from player 201 to every player, of length characters.
Bytes Message(uint8_t length) { return Bytes("\x0c\xc9\x01", 3) + static_cast<char>(length); }

void ClientSeeds(const std::filesystem::path& folder) {
  const uint8_t reply = 0, data = 1, count = 3, name = 5, hello = 6;
  Bytes joins = Add() + Add() + Add() + SendJoins();
  joins += Arrive({Arriving(reply, AnId()), Arriving(reply, NoId()), Arriving(reply, AnId())});
  joins += Arrive({Arriving(data, ToPlayer(0), "hello"), Arriving(data, ToPlayer(2), "there")});
  joins += Bytes("\x03\x00\x03\x02", 4);
  Write(folder, "joins", joins);

  Bytes late = Add() + SendJoins() + Bytes("\x02\x00", 2) + Add() + SendJoins();
  late += Arrive({Arriving(reply, AnId()), Arriving(reply, AnId())});
  late += Bytes("\x04\x02\x05", 3) + Bytes(1, '\x06') + Bytes("\x04\x02\x05", 3);
  late += Arrive({Arriving(name, AnId(), "Ann"), Arriving(hello, AnId(), "\x01\0\0\0"),
                  Arriving(name, AnId(), "Bob")});
  late += Bytes(1, '\x05') + Bytes("\x04\x00\x00", 3);
  late += Arrive({Arriving(count, AnId(), "\x07\0\0\0")}) + Bytes(1, '\x05');
  Write(folder, "late replies", late);

  Bytes flood = Add() + SendJoins() + Arrive({Arriving(reply, AnId())});
  flood += Bytes("\x08\x00", 2) + Bytes("\x03\x00", 2) + Bytes("\x03\x00", 2);
  flood += Arrive({Arriving(data, ToPlayer(0), "after")}) + Bytes("\x08\x00", 2);
  Write(folder, "flood", flood);

  // A hidden player, joined, flooded; messages for it and for a player
  // beside it.
  Bytes hidden = Bytes("\x00\x01", 2) + Add() + SendJoins();
  hidden += Arrive({Arriving(reply, AnId()), Arriving(reply, AnId())}) + Bytes("\x08\x00", 2);
  hidden += Arrive({Arriving(data, ToPlayer(0), "psst"), Arriving(data, ToPlayer(1), "hi")});
  hidden += Bytes("\x08\x01", 2) + Bytes("\x03\x01", 2);
  Write(folder, "hidden flood", hidden);

  // Sends that fail (an error and its retry, the connection busy) or go
  // at the retry; the waits of joins and of queries, given up.
  const Bytes failTwice = Bytes("\x09\x01\x01\x01", 4);
  const Bytes failOnce = Bytes("\x09\x00\x01", 3);
  const Bytes busy = Bytes("\x09\x00\x00", 3);
  Bytes failed = Add() + failTwice + SendJoins() + Bytes("\x0a\x00\x02", 3);
  failed += Add() + failOnce + SendJoins() + Arrive({Arriving(reply, AnId())});
  failed += Bytes("\x0a\x00\x01", 3);
  failed += busy + Bytes("\x04\x00\x00", 3);
  failed += Arrive({Arriving(count, AnId(), "\x07\0\0\0")}) + Bytes("\x05\x06", 2);
  failed += failTwice + Bytes("\x04\x02\x05\x06", 4);
  failed += Bytes("\x0b\x00\x02\x03", 4) + Bytes("\x0b\x80\x00\x02", 4);
  failed += failOnce + Bytes("\x0b\x00\x03\x01", 4);
  Write(folder, "failed sends", failed);

  // The connection ends as the host closes it, amid packets; then as it is
  // reset, after reads that fail otherwise or find nothing; then as a
  // message's write fails twice. Messages and queries after each end.
  const Bytes query = Bytes("\x0b\x00\x00\x01", 4);
  Bytes closed = Add() + SendJoins() + Arrive({Arriving(reply, AnId())}) + Message(5);
  closed += Arrive({Arriving(data, ToPlayer(0), "last"), kClosed, Arriving(data, ToPlayer(0), "x")});
  closed += Message(5) + query + Bytes("\x04\x00\x00", 3) + Bytes("\x0a\x00\x02", 3);
  Write(folder, "closed", closed);

  Bytes reset = Add() + SendJoins() + Arrive({Arriving(reply, AnId())});
  reset += Arrive({kReadFails}) + Message(3) + Arrive({kNothing}) + Message(255);
  reset += Arrive({kReset}) + Message(3) + Bytes("\x0b\x80\x00\x01", 4) + Add() + SendJoins();
  Write(folder, "reset", reset);

  Bytes failedMessage = Add() + SendJoins() + Arrive({Arriving(reply, AnId())});
  failedMessage += busy + Message(4) + Message(4) + failOnce + Message(4);
  failedMessage += failTwice + Message(4) + Message(4) + query;
  Write(folder, "failed message", failedMessage);

  // Sends that wait: a message taken after tries that found the
  // connection busy within the stall limit; one given up at once, after
  // the limit passed; then after a stall the first write taken is a
  // message, a leave of an id nobody plays, or a request, and the next
  // message that finds the connection busy once waits again.
  const Bytes limit5 = Bytes("\x0e\x05", 2), limit0 = Bytes("\x0e\x00", 2);
  const Bytes busyThrice = Bytes("\x09\x02\x00\x00\x00", 5);
  const Bytes stall = limit0 + busy + Message(4) + limit5;
  Bytes waits = limit5 + busyThrice + Message(4) + stall + Bytes("\x0d\x0a", 2) + busy + Message(4);
  waits += Message(4) + busy + Message(4);
  waits += Add() + SendJoins() + Bytes("\x02\x00", 2) + stall;
  waits += Arrive({Arriving(reply, AnId())}) + busy + Message(4);
  waits += stall + Bytes("\x04\x00\x00", 3) + busy + Message(4) + Bytes(1, '\x06');
  waits += busy + Arrive({Arriving(data, ToPlayer(0), "x")}) + Message(4);
  Write(folder, "waiting sends", waits);
}

// http_download_fuzz: a byte of choices (the ending, and the failures of
// the name, the connect, the request's write, the file and its close), a byte of read
// sizes, the file's room, the server name and the path (each its length, the
// count of its bytes given, those bytes; 'a' for the rest), the response.
Bytes Name(const Bytes& given, size_t length) {
  return Bytes{static_cast<char>(length & 0xFF), static_cast<char>(length >> 8),
               static_cast<char>(given.size())} +
         given;
}
Bytes Download(uint8_t choices, uint8_t step, uint8_t room, const Bytes& server,
               size_t serverLength, const Bytes& path, size_t pathLength, const Bytes& response) {
  return Bytes{static_cast<char>(choices), static_cast<char>(step), static_cast<char>(room)} +
         Name(server, serverLength) + Name(path, pathLength) + response;
}
Bytes Download(uint8_t choices, uint8_t step, const Bytes& response) {
  return Download(choices, step, 0, "files.example", 13, "/a", 2, response);
}

void HttpSeeds(const std::filesystem::path& folder) {
  const Bytes response = "HTTP/1.0 200 OK\r\nContent-Length: 12\r\n\r\nhello\r\n\r\nworld";
  const uint8_t reset = 0x01, timeout = 0x02, unknownName = 0x04, refused = 0x08,
                requestFails = 0x10, noFile = 0x20, fileFills = 0x40, closeRefused = 0x80;
  Write(folder, "closed", Download(0, 3, response));
  Write(folder, "reset", Download(reset, 0, response));
  Write(folder, "lf only", Download(0, 1, "HTTP/1.0 200 OK\nA: b\n\n" + Bytes(6000, 'x')));
  Write(folder, "no body", Download(timeout, 9, "HTTP/1.0 204 No Content\r\nX: y\r\n"));
  Write(folder, "unknown name", Download(unknownName, 3, response));
  Write(folder, "refused", Download(refused, 3, response));
  Write(folder, "request fails", Download(requestFails, 3, response));
  Write(folder, "no file", Download(noFile, 3, response));
  Write(folder, "close refused", Download(closeRefused, 3, response));
  Write(folder, "file fills", Download(fileFills, 2, 1, "files.example", 13, "/a", 2,
                                       "HTTP/1.0 200 OK\r\n\r\n" + Bytes(100, 'y')));
  // Names that together reach the request's bound, and one byte past it.
  Write(folder, "names at the bound", Download(0, 3, 0, "files.", 4000, "/", 32, response));
  Write(folder, "names past the bound", Download(0, 3, 0, "files.", 4001, "/", 32, response));
  Write(folder, "line break", Download(0, 3, 0, "files.example", 13, "/a\r\nX: y", 9, response));
  // Answers that are not whole, and whole ones that end by their length.
  Write(folder, "error page", Download(0, 3, "HTTP/1.0 404 Not Found\r\n\r\n<h1>gone</h1>"));
  Write(folder, "short body", Download(0, 5, "HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\n12345"));
  Write(folder, "header cut", Download(0, 2, "HTTP/1.0 200 OK\r\nContent-Ty"));
  Write(folder, "length then silence",
        Download(timeout, 4, "HTTP/1.1 200 OK\r\ncontent-length : 5\r\n\r\nhello and more"));
  Write(folder, "length 0", Download(reset, 1, "HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n"));
  Write(folder, "two lengths",
        Download(0, 7, "HTTP/1.0 200 OK\r\nContent-Length: 5\r\nContent-Length: 05\r\n\r\nhello"));
  Write(folder, "length unreadable",
        Download(0, 3, "HTTP/1.0 200 OK\r\nContent-Length: 5x\r\n\r\nhello"));
  // Chunked bodies, whole and not, and codings that are not undone.
  const Bytes chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
  Write(folder, "chunked", Download(0, 2, chunked + "5\r\nhello\r\n6;x\r\n world\r\n0\r\n\r\n"));
  Write(folder, "chunked then silence",
        Download(timeout, 5, chunked + "00a\nhello, all\n0\nExpires: never\n\nmore"));
  Write(folder, "chunked and a length",
        Download(reset, 3, "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nTransfer-encoding: Chunked\r\n"
                           "\r\n5\r\nhello\r\n0\r\n\r\n"));
  Write(folder, "chunked cut", Download(0, 4, chunked + "5\r\nhello\r\n"));
  Write(folder, "chunk too long", Download(0, 4, chunked + "3\r\nhello\r\n0\r\n\r\n"));
  Write(folder, "chunk size line at its bound",
        Download(0, 9, chunked + "5;" + Bytes(4090, 'x') + "\r\nhello\r\n0\r\n\r\n"));
  Write(folder, "another coding",
        Download(0, 3, "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n0\r\n\r\n"));
  Write(folder, "chunk size past its bound",
        Download(0, 3, chunked + "10000000000000005\r\nhello\r\n0\r\n\r\n"));
  Write(folder, "length line cut",
        Download(0, 3, "HTTP/1.0 200 OK\r\nContent-Length:" + Bytes(239, ' ') + "12345\r\n\r\n" +
                           Bytes(1000, 'b')));
}

// session_host_fuzz: a header (peers, their players, the stall limit and
// the crowd), then passes of a clock step and four bytes a peer: a count,
// who to whom, what (long, and its kind), what its socket does.
struct HostPass {
  uint8_t count, who, what, socket;
};
constexpr HostPass kQuiet{0, 0, 0, 0};
constexpr uint8_t kTakesOne = 160, kRefuses = 210, kFailsOnce = 238, kFails = 244, kCloses = 248, kResets = 250;
constexpr uint8_t kLong = 0x80, kJoins = 4, kLeave = 5, kRequests = 6, kHostile = 7;
constexpr uint8_t kCrowd = 0x80;

Bytes HostHeader(const std::vector<uint8_t>& players, uint8_t stallSteps) {
  Bytes header(1, static_cast<char>(players.size() - 2));
  for (uint8_t count : players) header += static_cast<char>(count - 1);
  return header + static_cast<char>(stallSteps);
}

Bytes HostPasses(int passes, uint8_t clockSteps, const std::vector<HostPass>& each) {
  Bytes bytes;
  for (int p = 0; p < passes; ++p) {
    bytes += static_cast<char>(clockSteps);
    for (const HostPass& peer : each) {
      bytes += static_cast<char>(peer.count);
      bytes += static_cast<char>(peer.who);
      bytes += static_cast<char>(peer.what);
      bytes += static_cast<char>(peer.socket);
    }
  }
  return bytes;
}

void HostSeeds(const std::filesystem::path& folder) {
  // Four senders flood the first peer's player, whose socket takes all.
  const HostPass flood{64, 0x01, kLong, 0};
  Write(folder, "flooded reader",
        HostHeader({1, 1, 1, 1, 1}, 5) + HostPasses(30, 3, {kQuiet, flood, flood, flood, flood}));
  // Two broadcast at a reader of three players that takes one a pass.
  const HostPass broadcasts{8, 0x00, kLong, 0};
  Write(folder, "slow reader",
        HostHeader({3, 1, 1}, 3) + HostPasses(60, 5, {{0, 0, 0, kTakesOne}, broadcasts, broadcasts}));
  Write(folder, "deaf peer",
        HostHeader({3, 1, 1}, 7) + HostPasses(40, 5, {{0, 0, 0, kRefuses}, {16, 0, kLong, 0}, {16, 0, kLong, 0}}));
  // A reader starved two passes in every five while a burst comes.
  Bytes starved = HostHeader({3, 1, 1, 1}, 0);
  const HostPass burst{64, 0x00, kLong, 0};
  for (int round = 0; round < 6; ++round) {
    starved += HostPasses(2, 1, {{0, 0, 0, kRefuses}, burst, burst, burst});
    starved += HostPasses(3, 1, {kQuiet, kQuiet, kQuiet, kQuiet});
  }
  Write(folder, "starved reader", starved);
  // Messages to one player and to all; a write that fails once, one that
  // fails for good, a read that ends.
  Bytes ends = HostHeader({2, 2, 1}, 1) + HostPasses(3, 10, {{4, 0x12, 0, 0}, {4, 0x01, 0, 0}, {2, 0x00, 0, 0}});
  ends += HostPasses(1, 10, {{4, 0x13, 0, kFailsOnce}, {4, 0x00, 0, kFails}, {2, 0x00, 0, 0}});
  ends += HostPasses(1, 10, {{4, 0x00, 0, 0}, kQuiet, {2, 0x01, 0, kCloses}});
  ends += HostPasses(3, 10, {{4, 0x11, kLong, 0}, kQuiet, kQuiet});
  Write(folder, "ends", ends);
  // Two flood a reader that takes one a pass until both are held; the
  // first's connection is reset while it is held, the second's socket
  // fails for good while a third sends to it.
  const HostPass toReader{64, 0x01, kLong, 0};
  const HostPass toSecond{4, 0x03, 0, 0};
  Bytes held = HostHeader({1, 1, 1, 1}, 7) + HostPasses(5, 1, {{0, 0, 0, kTakesOne}, toReader, toReader, kQuiet});
  held += HostPasses(1, 1, {{0, 0, 0, kTakesOne}, {0, 0, 0, kResets}, kQuiet, toSecond});
  held += HostPasses(2, 1, {{0, 0, 0, kTakesOne}, kQuiet, kQuiet, toSecond});
  held += HostPasses(1, 1, {{0, 0, 0, kTakesOne}, kQuiet, {0, 0, 0, kFails}, toSecond});
  held += HostPasses(4, 1, {{0, 0, 0, kTakesOne}, kQuiet, kQuiet, kQuiet});
  Write(folder, "held senders go", held);
  // Players join, ask, leave and join again after the start; packets in
  // other players' names, replies, short joins and bytes of no packet.
  Bytes players = HostHeader({2, 1, 1}, 2) + HostPasses(2, 5, {{2, 0x10, 0, 0}, {1, 0x00, kJoins, 0}, {3, 0x02, 0, 0}});
  players += HostPasses(1, 5, {{3, 0x13, kRequests, 0}, {4, 0x04, 0, 0}, {2, 0x21, kRequests, 0}});
  players += HostPasses(1, 5, {{6, 0x00, kJoins, kTakesOne}, {3, 0x00, kHostile, 0}, {3, 0x04, kHostile, 0}});
  players += HostPasses(2, 5, {{5, 0x30, 0, 0}, {5, 0x13, 0, 0}, {5, 0x05, kLong, 0}});
  players += HostPasses(1, 5, {{0, 0x10, kLeave, 0}, {3, 0x1f, kHostile, kRefuses}, {1, 0x33, kRequests, 0}});
  players += HostPasses(2, 5, {{4, 0x00, 0, 0}, {4, 0x02, 0, 0}, {3, 0x0b, kHostile, 0}});
  Write(folder, "players come and go", players);
  // Passes longer than the stall limit: a reader that refuses at two
  // offers in a row and then takes all stays; one that takes 16 copies of
  // the 24 it is sent a pass goes.
  Bytes longPasses = HostHeader({1, 1, 1}, 1);
  for (int round = 0; round < 4; ++round) {
    longPasses += HostPasses(2, 60, {{4, 0x02, 0, 0}, {0, 0, 0, kRefuses}, {0, 0x02, 0, kTakesOne}});
    longPasses += HostPasses(1, 60, {{4, 0x02, 0, 0}, kQuiet, {0, 0x02, 0, kTakesOne}});
  }
  longPasses += HostPasses(6, 60, {{24, 0x03, 0, 0}, kQuiet, {0, 0x02, 0, kTakesOne}});
  Write(folder, "long passes", longPasses);
  // One more connection than the host serves, beside two that talk.
  Write(folder, "crowd", HostHeader({2, 1}, kCrowd | 3) + HostPasses(4, 5, {{4, 0x00, 0, 0}, {4, 0x01, kLong, 0}}));
}

}  // namespace

int main(int argc, char** argv) {
  return RunSeedWriter(argc, argv,
                       {{"frame", FrameSeeds},
                        {"packet", PacketSeeds},
                        {"scanner", ScannerSeeds},
                        {"client", ClientSeeds},
                        {"host", HostSeeds},
                        {"http", HttpSeeds}});
}
