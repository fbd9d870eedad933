#pragma once
// A card that runs out of room, for the tests of what a full card refuses.

#include <stdio.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "tests/handheld/handheld_fixture.h"
#include "tests/handheld/host_cookie.h"

// A card with room for only so many more bytes: what a write stream gives
// past them is refused, as a full card refuses it (ENOSPC). The C library
// keeps small writes in its buffer, so they fail only when the stream is
// flushed or closed.
class CardWithRoom : public DeviceModel {
 public:
  CardWithRoom(const std::string& root, DeviceClock* clock, size_t bytes)
      : DeviceModel(root, clock), room(bytes) {}

  FILE* OpenStream(const char* path, const char* mode) override {
    FILE* host = DeviceModel::OpenStream(path, mode);
    if (!host || !std::strpbrk(mode, "wa+")) return host;
    auto* stream = new Stream{host, this};
    FILE* limited =
        fopencookie(stream, mode, {&Read, &Write, &SeekHost<Stream>, &CloseHost<Stream>});
    if (!limited) {
      CloseHost<Stream>(stream);
      return nullptr;
    }
    // The file's own descriptor, so the stream is told a regular file.
    limited->_fileno = fileno(host);
    return limited;
  }

  size_t room;

 private:
  struct Stream {
    FILE* host;
    CardWithRoom* card;
  };

  static ssize_t Read(void* cookie, char* bytes, size_t count) {
    return static_cast<ssize_t>(std::fread(bytes, 1, count, static_cast<Stream*>(cookie)->host));
  }
  static ssize_t Write(void* cookie, const char* bytes, size_t count) {
    Stream& stream = *static_cast<Stream*>(cookie);
    const size_t taken = std::min(count, stream.card->room);
    const size_t written = std::fwrite(bytes, 1, taken, stream.host);
    stream.card->room -= written;
    if (written == count) return static_cast<ssize_t>(count);
    errno = ENOSPC;
    return written > 0 ? static_cast<ssize_t>(written) : -1;
  }
};

// A handheld test whose card can be made to run out of room.
class CardRoomTest : public HandheldTest {
 protected:
  void TearDown() override {
    HandheldTest::TearDown();
    card_.reset();
  }

  // From here on the machine's card has room for only so many more bytes.
  CardWithRoom& UseCardWithRoom(size_t bytes) {
    card_ = std::make_unique<CardWithRoom>(Card(""), &Clock(), bytes);
    card_->programPath = Model().programPath;
    UseDevice(card_.get());
    return *card_;
  }

 private:
  std::unique_ptr<CardWithRoom> card_;
};
