#pragma once
// SessionThread: the session's worker. Every pass it joins new local
// players, reads the own connection, serves client connections when
// hosting, delivers messages to local players and hands answers to
// QueryServer; it ends when the session asks it to.

// The thread's body; data is the NetSession. StartWorker has already set
// the running flag.
void* SessionThread(void* data);
