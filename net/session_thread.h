#pragma once
// SessionThread: the session's worker. Every pass it joins new local
// players and takes what the own connection brings (SessionClient), and
// when hosting accepts and reads client connections, hands their messages
// for this program's players to their queues and serves the rest; it ends
// when the session asks it to.

// The thread's body; data is the NetSession. StartWorker has already set
// the running flag.
void* SessionThread(void* data);
