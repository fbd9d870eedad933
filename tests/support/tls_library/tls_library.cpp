// A shared library with a small block of thread-local storage, loaded by
// name as the GL driver is: each thread that touches the block gets its own
// copy in dynamic TLS.

namespace {

thread_local char block[40];

}  // namespace

extern "C" char* QuorralTouchTlsBlock() {
  block[0] = 1;
  return block;
}
