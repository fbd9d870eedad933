#pragma once
// QueryServer: a request to the server and the wait for its answer.

#include "net/net_session.h"

// The caller fills the request's type, length and payload; this sets its
// sender (the hidden query player, joined first when there is none) and
// recipient (the server), sends it and waits for an answer of the same
// type. True with the answer in packet; false after the waits.
bool QueryServer(NetSession& session, NetPacket& packet);

// Waits for a local player's join, checking its id timings.checkCount
// times: true with its id, else false and the player is given up (-2).
bool WaitForJoin(NetSession& session, NetPlayer* player, int32_t* id);
