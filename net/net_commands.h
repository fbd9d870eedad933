#pragma once
// The network commands of BASIC programs, over the engine's one session.
// Player ids and ports come as text (read as numbers, truncated); ids go
// back as text.

#include <cstdint>

#include "core/basic_string.h"

// A session port from its text: read as a number; not above 0 means 26000,
// else truncated and taken modulo 65536.
uint16_t SessionPortFromText(const BasicString& text);

// 1 when the session is hosted on port (a port not above 0 means 26000;
// others are taken modulo 65536), else 0. Ends any session before.
double NETHOSTSESSION(const BasicString& port);
// 1 when the server at name and port ("" means this machine) answered.
double NETJOINSESSION(const BasicString& serverName, const BasicString& port);
// The new local player's id once the server gave it, "-1" after about
// 5 seconds without one. A name is cut at 127 characters.
BasicString NETADDPLAYER(const BasicString& name);
// Tells the server the player left (a negative id: nothing); always 1.
double NETREMOVEPLAYER(const BasicString& playerId);
// 1 when the message was written, 0 when it failed or is over 1023
// characters (then nothing is sent). Recipient 0 means every player.
double NETSENDMESSAGE(const BasicString& senderId, const BasicString& recipientId,
                      const BasicString& message);
// The oldest message for that local player, "" when none waits.
BasicString NETRECEIVEMESSAGE(const BasicString& playerId);
// The sender of the message NETRECEIVEMESSAGE took last.
BasicString NETLASTSENDER();
// The number of visible players in the session, 0 on failure.
double NETPLAYERCOUNT();
// The id of the n-th visible player, "0" on failure or when there is none.
BasicString NETPLAYERIDAT(double n);
// The player's name, "NO_DATA" on failure.
BasicString NETPLAYERNAME(const BasicString& playerId);
// This machine's addresses, "|" between them; "" when there are none.
// Ends any session.
BasicString NETLOCALADDRESSES();
