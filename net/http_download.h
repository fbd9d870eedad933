#pragma once
// HTTPGETFILE: an HTTP/1.0 GET of a path from a server into a file, on the
// calling thread. Only a whole answer is kept: a 2xx status line, the
// header's end within its bound, and the body's end: the last chunk of a
// chunked body, its length where the header gives one, else the close. The
// chunked coding is undone, no other; no redirect is followed.

#include <cstdint>

#include "core/basic_string.h"

// The request's buffer; path and server name share what the fixed text
// leaves of it.
inline constexpr int32_t kHttpRequestSize = 4096;
inline constexpr int32_t kHttpNamesLimit = 4032;

// 1 for a whole answer: a status line of a 2xx code, the header's end
// within kHttpHeaderLimit bytes, then the body: in the chunked coding the
// data of its chunks up to the last chunk and its trailer's end, else as
// many bytes as its Content-Length says (the transfer ends at either,
// whatever follows), or without both every byte up to the server's close.
// 0 when the names are too long or hold a line break, the server cannot be
// reached, or the answer is not whole (another status, a header past its
// bound, another transfer coding, a chunk out of shape, a header or body
// cut short by a close, a break or silence, a length that
// cannot be read); the old file then stays as it was, and where there was
// none, none is left. 0 too when the page cannot be stored: a file that
// cannot be had (then no request is sent), or a body that could not all be
// written (the old file stays; the program says so as for a write that
// cannot open). The file is written anew only once the connection is made,
// beside the old one, which it replaces only at a whole answer. Ends with
// the socket layer shut down, which closes a running session's sockets too.
double HTTPGETFILE(const BasicString& serverName, const BasicString& path, double port,
                   const BasicString& fileName);

bool HttpGetFile(const char* serverName, const char* path, uint16_t port, const char* fileName);

// The request text into out (kHttpRequestSize bytes); false when the names
// do not fit or hold a carriage return or line feed.
bool BuildHttpRequest(const char* serverName, const char* path, char* out);
