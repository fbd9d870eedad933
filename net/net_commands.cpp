/*
 * Implements the BASIC network commands over the session held in the engine settings: each command
 * fetches it, returns its failure value when there is none, and reads ids and ports from text as
 * numbers. Hosting and joining restart the network first, while counting, indexing and naming
 * players send a request through QueryServer and read the answer back from the same packet.
 */
#include "net/net_commands.h"

#include "core/basic_number.h"
#include "core/engine_settings.h"
#include "core/number_text.h"
#include "net/query_server.h"
#include "net/session_control.h"

namespace {

NetSession* Session() { return engineSettings.netSession; }

int32_t IdFromText(const BasicString& text) { return ToInt32(ReadNumberText(text.GetText())); }

// The request's answer, an integer; false when none came.
bool QueryInteger(uint8_t type, bool withInteger, int32_t value, int32_t* answer) {
  NetSession* session = Session();
  if (!session) return false;
  NetPacket request;
  request.type = type;
  if (withInteger) SetPacketInteger(request, value);
  // QueryServer leaves the answer in request itself, so the integer is read from the packet that
  // was sent.
  if (!QueryServer(*session, request)) return false;
  *answer = PacketInteger(request);
  return true;
}

}  // namespace

uint16_t SessionPortFromText(const BasicString& text) {
  const double value = ReadNumberText(text.GetText());
  // Also catches a NaN value, since every comparison with NaN is false.
  if (!(value > 0)) return kDefaultPort;
  // Truncated, then wrapped to 16 bits: 65537 becomes 1 and 70000 becomes 4464.
  return static_cast<uint16_t>(static_cast<uint32_t>(ToInt32(value)));
}

double NETHOSTSESSION(const BasicString& port) {
  NetSession* session = Session();
  if (!session) return 0;
  const uint16_t number = SessionPortFromText(port);
  // The port is read before the restart, which ends any earlier session.
  RestartNetwork(*session);
  return FromFlag(HostSession(*session, number));
}

double NETJOINSESSION(const BasicString& serverName, const BasicString& port) {
  NetSession* session = Session();
  if (!session) return 0;
  const uint16_t number = SessionPortFromText(port);
  RestartNetwork(*session);
  return FromFlag(JoinSession(*session, serverName.GetText(), number));
}

BasicString NETADDPLAYER(const BasicString& name) {
  NetSession* session = Session();
  // Without a session the number -1 goes back as text, the same answer as when no id came.
  if (!session) return BasicString(-1);
  return BasicString(AddLocalPlayer(*session, name.GetText()));
}

double NETREMOVEPLAYER(const BasicString& playerId) {
  NetSession* session = Session();
  const int32_t id = IdFromText(playerId);
  if (session && id >= 0) SendLeave(*session, id);
  return 1;
}

double NETSENDMESSAGE(const BasicString& senderId, const BasicString& recipientId,
                      const BasicString& message) {
  NetSession* session = Session();
  if (!session) return 0;
  return FromFlag(SendTextMessage(*session, IdFromText(senderId), IdFromText(recipientId),
                                  message.GetText()));
}

BasicString NETRECEIVEMESSAGE(const BasicString& playerId) {
  NetSession* session = Session();
  NetPacket message;
  if (!session || !TakeMessage(*session, IdFromText(playerId), &message)) return BasicString();
  // Set only when a message was taken, so an empty read leaves the previous sender in place.
  session->lastSender = message.sender;
  return BasicString(reinterpret_cast<const char*>(message.payload));
}

BasicString NETLASTSENDER() {
  NetSession* session = Session();
  return BasicString(session ? session->lastSender : 0);
}

double NETPLAYERCOUNT() {
  int32_t count = 0;
  return QueryInteger(MsgCountPlayers, false, 0, &count) ? count : 0;
}

BasicString NETPLAYERIDAT(double n) {
  int32_t id = 0;
  // A failed query and an answer of 0 both give "0".
  if (!QueryInteger(MsgPlayerIdAt, true, ToInt32(n), &id)) id = 0;
  return BasicString(id);
}

BasicString NETPLAYERNAME(const BasicString& playerId) {
  NetSession* session = Session();
  if (!session) return BasicString("NO_DATA");
  NetPacket request;
  request.type = MsgPlayerName;
  SetPacketInteger(request, IdFromText(playerId));
  if (!QueryServer(*session, request)) return BasicString("NO_DATA");
  // The name text is the answer's payload, written into request by QueryServer.
  return BasicString(reinterpret_cast<const char*>(request.payload));
}

BasicString NETLOCALADDRESSES() {
  NetSession* session = Session();
  if (!session) return BasicString();
  return BasicString(LocalAddressesText(*session).c_str());
}
