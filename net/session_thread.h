#pragma once
// SessionThread: the session's worker. Every pass it joins new local
// players and takes what the own connection brings (SessionClient), and
// when hosting accepts and reads client connections, serves their packets
// (a bounded share of copies for each connection), hands messages for
// this program's players to their queues, and writes to each connection
// what its socket takes; it waits for no peer. It ends when the session
// asks it to.

// The thread's body; data is the NetSession. StartWorker has already set
// the running flag.
void* SessionThread(void* data);
