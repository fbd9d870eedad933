/*
 * Reads a model file through one 64 KB block. Open allocates the block and opens the file. Refill
 * moves the unread bytes to the front and tops the block up. Read, ReadByte and Take hand bytes
 * out of the block; consumed counts the bytes asked for and delivered_ the bytes handed over.
 * Close releases the file and the block and zeroes every count.
 */
#include "scene3d/model_file_record.h"

#include <cstring>
#include <new>

#include "core/system_files.h"

bool FitsModelPath(const char* name) {
  return name && std::strlen(name) < kModelPathLimit;
}

bool ModelFileRecord::Open(const char* name) {
  // Reopening a record drops its earlier file and block first, so a failed open leaves the record
  // closed.
  Close();
  if (!FitsModelPath(name)) return false;
  block_ = new (std::nothrow) uint8_t[kBlockSize];
  if (!block_) return false;
  file = OpenFileForReading(name);
  if (!file) {
    Close();
    return false;
  }
  const int64_t length = FileLength(file);
  // A negative length is taken as an empty file, so BytesLeft starts at 0.
  size = length > 0 ? length : 0;
  return true;
}

void ModelFileRecord::Close() {
  CloseFile(file);
  file = nullptr;
  delete[] block_;
  block_ = nullptr;
  size = 0;
  consumed = 0;
  position_ = end_ = 0;
  delivered_ = 0;
}

bool ModelFileRecord::Refill(uint32_t want) {
  if (!file || !block_) return false;
  const uint32_t held = end_ - position_;
  if (held >= want) return true;
  // The unread bytes move to the front so the rest of the block lies free after them.
  std::memmove(block_, block_ + position_, held);
  position_ = 0;
  end_ = held;
  while (end_ < want) {
    const uint32_t got = ReadFromFile(file, block_ + end_, kBlockSize - end_);
    // When the file ends before want bytes, the bytes read so far stay held from position 0.
    if (got == 0) return false;
    end_ += got;
  }
  return true;
}

uint32_t ModelFileRecord::Read(void* destination, uint32_t count) {
  // consumed counts every byte asked for, even when the file ends short; delivered_ counts only
  // the bytes copied.
  consumed += count;
  auto* out = static_cast<uint8_t*>(destination);
  uint32_t done = 0;
  while (done < count) {
    if (position_ == end_ && !Refill(1)) break;
    uint32_t n = end_ - position_;
    if (n > count - done) n = count - done;
    std::memcpy(out + done, block_ + position_, n);
    position_ += n;
    done += n;
  }
  delivered_ += done;
  return done;
}

const uint8_t* ModelFileRecord::Take(uint32_t count) {
  consumed += count;
  // A count above the block size can never be held at once, so it fails without reading, though it
  // is still counted as asked for.
  if (count > kBlockSize || !Refill(count)) return nullptr;
  const uint8_t* at = block_ + position_;
  position_ += count;
  delivered_ += count;
  return at;
}

bool ReadFileWord(ModelFileRecord& file, void* destination) {
  const uint8_t* bytes = file.Take(4);
  if (!bytes) return false;
  std::memcpy(destination, bytes, 4);
  return true;
}
