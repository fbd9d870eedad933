/*
 * Decode runs each byte through a state machine, copying chunk data in runs and handing size
 * lines, data line ends and trailer bytes to the Take methods. EndSizeLine and StartSizeLine
 * switch between size lines and data, and decoded data is packed in place over the input.
 */
#include "net/http_chunked_body.h"

#include <algorithm>
#include <cstring>

#include "net/http_header_scanner.h"

namespace {

int HexValue(uint8_t byte) {
  if (byte >= '0' && byte <= '9') return byte - '0';
  if (byte >= 'a' && byte <= 'f') return byte - 'a' + 10;
  if (byte >= 'A' && byte <= 'F') return byte - 'A' + 10;
  return -1;
}

bool IsBlank(uint8_t byte) { return byte == ' ' || byte == '\t'; }

}  // namespace

uint32_t HttpChunkedBody::Decode(uint8_t* bytes, uint32_t count) {
  uint32_t kept = 0;
  uint32_t at = 0;
  while (at < count && state_ != State::kWhole && state_ != State::kBroken) {
    const uint8_t byte = bytes[at];
    switch (state_) {
      case State::kData: {
        // The data never runs ahead of the bytes it came in: moved in place.
        const uint32_t take = static_cast<uint32_t>(std::min<uint64_t>(size_, count - at));
        std::memmove(bytes + kept, bytes + at, take);
        kept += take;
        at += take;
        size_ -= take;
        if (size_ == 0) state_ = State::kDataEnd;
        continue;
      }
      case State::kDataEnd:
      case State::kDataFeed:
        TakeDataEnd(byte);
        break;
      case State::kTrailer:
        TakeTrailer(byte);
        break;
      default:
        TakeSizeLine(byte);
        break;
    }
    ++at;
  }
  return kept;
}

void HttpChunkedBody::TakeSizeLine(uint8_t byte) {
  if (++lineBytes_ > kSizeLineLimit) {
    state_ = State::kBroken;
    return;
  }
  if (state_ == State::kSize) {
    const int digit = HexValue(byte);
    if (digit >= 0) {
      // Below the limit after this digit too.
      if (size_ >= kSizeLimit / 16) {
        state_ = State::kBroken;
        return;
      }
      size_ = size_ * 16 + static_cast<uint64_t>(digit);
      sizeRead_ = true;
      return;
    }
    // A size line with no digit breaks the body; after digits, this byte falls through as the
    // first one past the size.
    if (!sizeRead_) {
      state_ = State::kBroken;
      return;
    }
    state_ = State::kSizeEnd;
  }
  if (state_ == State::kSizeFeed) {
    if (byte == '\n') {
      EndSizeLine();
    } else {
      state_ = State::kBroken;
    }
  } else if (byte == '\r') {
    state_ = State::kSizeFeed;
  } else if (byte == '\n') {
    EndSizeLine();
  } else if (state_ == State::kSizeEnd && byte == ';') {
    state_ = State::kExtensions;
  } else if (state_ == State::kSizeEnd && !IsBlank(byte)) {
    state_ = State::kBroken;
  }
}

void HttpChunkedBody::EndSizeLine() {
  lineBytes_ = 0;
  if (size_ > 0) {
    state_ = State::kData;
    return;
  }
  // The last chunk: its line end is the first of the trailer's.
  state_ = State::kTrailer;
  lineEnds_ = 1;
}

void HttpChunkedBody::TakeDataEnd(uint8_t byte) {
  // A carriage return is taken only straight after the data; in kDataFeed only a line feed passes.
  if (byte == '\r' && state_ == State::kDataEnd) {
    state_ = State::kDataFeed;
  } else if (byte == '\n') {
    StartSizeLine();
  } else {
    state_ = State::kBroken;
  }
}

void HttpChunkedBody::StartSizeLine() {
  state_ = State::kSize;
  size_ = 0;
  sizeRead_ = false;
}

// Header lines: a line feed ends a line, a carriage return changes
// nothing, two line ends in a row end the trailer.
void HttpChunkedBody::TakeTrailer(uint8_t byte) {
  // lineBytes_ is not reset between trailer lines, so the header limit bounds the whole trailer.
  if (++lineBytes_ > kHttpHeaderLimit) {
    state_ = State::kBroken;
  } else if (byte == '\n') {
    // Starting from 1, a bare line feed ends it at once; for "X: y\r\n\r\n", X resets to 0 and the
    // two line feeds reach 2.
    if (++lineEnds_ == 2) state_ = State::kWhole;
  } else if (byte != '\r') {
    lineEnds_ = 0;
  }
}
