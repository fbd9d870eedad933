#pragma once
// The seek and close of a C library stream made over another stream
// (fopencookie), for the test cards that change what their files' streams
// do: the cookie is a record whose `host` is the stream underneath, and
// closing the stream closes the host and frees the record.

#include <stdio.h>

#include <cstdio>

template <typename Cookie>
int SeekHost(void* cookie, off64_t* offset, int whence) {
  FILE* host = static_cast<Cookie*>(cookie)->host;
  if (std::fflush(host) != 0 || fseeko(host, *offset, whence) != 0) return -1;
  *offset = ftello(host);
  return 0;
}

template <typename Cookie>
int CloseHost(void* cookie) {
  auto* record = static_cast<Cookie*>(cookie);
  const int closed = std::fclose(record->host);
  delete record;
  return closed;
}
