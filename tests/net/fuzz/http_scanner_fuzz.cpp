// The HTTP header scanner and the chunked body after it, at random splits
// of a response against one pass over it, and that pass against a plain
// reading of the whole response: the body starts at the same byte, the
// status, the length and the coding read the same, and the body's bytes,
// read as chunks whatever the header names, give the same data and end the
// same way.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "net/http_chunked_body.h"
#include "net/http_header_scanner.h"
#include "tests/net/fuzz/http_answer_reference.h"

namespace {

bool SameHeader(const HttpHeaderScanner& a, const HttpHeaderScanner& b) {
  return a.Ended() == b.Ended() && a.TooLong() == b.TooLong() && a.Succeeded() == b.Succeeded() &&
         a.HasLength() == b.HasLength() && a.Length() == b.Length() &&
         a.LengthUnreadable() == b.LengthUnreadable() && a.Coding() == b.Coding() &&
         a.BodyEnd() == b.BodyEnd();
}

bool SameBody(const HttpChunkedBody& a, const HttpChunkedBody& b) {
  return a.Whole() == b.Whole() && a.Broken() == b.Broken();
}

bool AsRead(const HttpHeaderScanner& s, const http_reference::Answer& a) {
  const HttpCoding coding = !a.hasCoding                ? HttpCoding::kNone
                            : http_reference::Chunked(a) ? HttpCoding::kChunked
                                                         : HttpCoding::kOther;
  return s.Ended() == a.ended && s.TooLong() == a.tooLong && s.Succeeded() == a.succeeded &&
         s.HasLength() == a.hasLength && s.Length() == a.length &&
         s.LengthUnreadable() == a.unreadable && s.Coding() == coding;
}

// The bytes after the header, read as chunks.
std::string Decode(HttpChunkedBody& chunks, std::string body) {
  auto* bytes = reinterpret_cast<uint8_t*>(body.data());
  body.resize(chunks.Decode(bytes, static_cast<uint32_t>(body.size())));
  return body;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t step = data[0];
  const uint8_t* response = data + 1;
  const uint32_t length = static_cast<uint32_t>(size - 1);
  HttpHeaderScanner whole;
  const uint32_t header = whole.Scan(response, length);
  HttpChunkedBody wholeChunks;
  const std::string wholeData =
      whole.Ended() ? Decode(wholeChunks, std::string(response + header, response + length)) : "";

  HttpHeaderScanner parts;
  HttpChunkedBody partChunks;
  std::string partData;
  uint32_t at = 0;
  uint32_t body = length;
  bool found = false;
  for (uint32_t i = 0; at < length; ++i) {
    const uint32_t take = std::min<uint32_t>(1 + (step * (i + 1)) % 97, length - at);
    const uint32_t skipped = parts.Scan(response + at, take);
    if (!found && parts.Ended()) {
      body = at + skipped;
      found = true;
    }
    if (parts.Ended()) {
      partData += Decode(partChunks, std::string(response + at + skipped, response + at + take));
    }
    at += take;
  }
  if (!SameHeader(parts, whole) || !SameBody(partChunks, wholeChunks) || partData != wholeData) {
    std::abort();
  }
  if (whole.Ended() ? body != header : header != length) std::abort();

  const std::string text(reinterpret_cast<const char*>(response), length);
  const http_reference::Answer answer = http_reference::ReadAnswer(text);
  if (!AsRead(whole, answer)) std::abort();
  const http_reference::Chunks chunks = http_reference::Dechunk(answer.body);
  if (whole.Ended() && (wholeChunks.Whole() != chunks.whole || wholeData != chunks.data)) {
    std::abort();
  }
  return 0;
}
