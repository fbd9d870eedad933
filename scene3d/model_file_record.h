#pragma once
// A model file open for reading: the file, its size in bytes and a running
// count of the bytes asked for. It is read in blocks, whatever the callers
// take at a time.

#include <cstdint>

struct SystemFile;

// Model and world paths are held in 1024-byte buffers: longer names fail.
inline constexpr uint32_t kModelPathLimit = 1024;

bool FitsModelPath(const char* name);

class ModelFileRecord {
 public:
  static constexpr uint32_t kBlockSize = 64 * 1024;

  ModelFileRecord() = default;
  ~ModelFileRecord() { Close(); }
  ModelFileRecord(const ModelFileRecord&) = delete;
  ModelFileRecord& operator=(const ModelFileRecord&) = delete;

  // Opens an existing file for reading; false for a name that does not
  // fit the path buffer or a file that does not open.
  bool Open(const char* name);
  void Close();

  // Copies up to count bytes; the bytes actually read.
  uint32_t Read(void* destination, uint32_t count);
  // The next byte, -1 at the end of the file.
  int32_t ReadByte() {
    ++consumed;
    if (position_ == end_ && !Refill(1)) return -1;
    ++delivered_;
    return block_[position_++];
  }
  // Points at the next count bytes (count at most kBlockSize) and steps
  // over them; null, with nothing taken, when the file holds fewer.
  const uint8_t* Take(uint32_t count);
  // Bytes of the file not yet read.
  int64_t BytesLeft() const { return size - delivered_; }

  SystemFile* file = nullptr;
  int64_t size = 0;
  int64_t consumed = 0;  // bytes asked for

 private:
  // Makes at least want bytes available from position_ (want <= kBlockSize);
  // false when the file ends first.
  bool Refill(uint32_t want);

  uint8_t* block_ = nullptr;
  uint32_t position_ = 0;
  uint32_t end_ = 0;
  int64_t delivered_ = 0;  // bytes handed to the callers
};

// Reads the next four bytes into destination (four bytes of room) and counts
// four bytes asked for; false when fewer than four were left, destination
// then unchanged.
bool ReadFileWord(ModelFileRecord& file, void* destination);
