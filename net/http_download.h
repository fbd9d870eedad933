#pragma once
// HTTPGETFILE: an HTTP/1.0 GET of a path from a server into a file, on the
// calling thread. The status line is not read: whatever body follows the
// header is saved, an error page too, and no transfer coding is undone.

#include <cstdint>

#include "core/basic_string.h"

// The request's buffer; path and server name share what the fixed text
// leaves of it.
inline constexpr int32_t kHttpRequestSize = 4096;
inline constexpr int32_t kHttpNamesLimit = 4032;

// 1 when the server sent its response and closed the connection and the
// body was kept whole; 0 when the names are too long or hold a line break,
// the server cannot be reached, the transfer broke or went silent (the file
// keeps what came of the body; when none came, the old file stays as it
// was), or the body could not all be stored (the old file then
// stays as it was, and the program says so as for a write that cannot
// open). The file is written anew only once the connection is made,
// replacing the old one at the end; one that cannot be had leaves the
// answer as it is. Ends with the socket layer shut down, which closes a
// running session's sockets too.
double HTTPGETFILE(const BasicString& serverName, const BasicString& path, double port,
                   const BasicString& fileName);

bool HttpGetFile(const char* serverName, const char* path, uint16_t port, const char* fileName);

// The request text into out (kHttpRequestSize bytes); false when the names
// do not fit or hold a carriage return or line feed.
bool BuildHttpRequest(const char* serverName, const char* path, char* out);
