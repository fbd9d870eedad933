#pragma once
// QueryServer: a request to the server and the wait for its answer.

#include "net/net_session.h"

// The caller fills the request's type, length and payload; this sets its
// sender (the hidden query player, joined first when there is none) and
// recipient (the server), sends it and waits for its answer. True with
// the answer in packet; false after the waits. An answer that comes after
// them answers no later request.
bool QueryServer(NetSession& session, NetPacket& packet);

// The steps of QueryServer after the query player joined, for a caller
// that does not wait: the request sent as the one waited for; its answer
// once it came; and the end of the wait.
void SendQuery(NetSession& session, NetPacket& packet);
bool TakeAnswer(NetSession& session, NetPacket& packet);
// True with the answer when it came meanwhile; else the request is given
// up, and when the server may never answer it a hello is sent behind it,
// whose answer settles it.
bool TakeAnswerOrGiveUp(NetSession& session, NetPacket& packet);

// Waits for a local player's join, checking its id timings.checkCount
// times: true with its id; else false, and the player (refused, or not
// answered in time) is given up.
bool WaitForJoin(NetSession& session, NetPlayer* player, int32_t* id);
