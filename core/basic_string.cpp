/*
 * Implements BasicString's storage. An empty string points at the static shared buffer with
 * capacity 0, and Reserve swaps it for a malloc'd block whose size is the request rounded up past
 * itself to a multiple of 512. Assign, Append and the number writers all go through Reserve, then
 * write the NUL and length_ themselves. GetBuffer hands out raw room, after which UpdateLength
 * counts the text up to the first NUL. Running out of memory prints a line and aborts rather than
 * returning.
 */
#include "core/basic_string.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/number_text.h"

namespace {

uint32_t TextLength(const char* text) {
  return text ? static_cast<uint32_t>(std::strlen(text)) : 0;
}

[[noreturn]] void OutOfMemory() {
  std::fputs("BasicString: out of memory\n", stderr);
  std::abort();
}

}  // namespace

// Starts on the shared buffer, so Reserve always allocates a fresh block, even for an empty
// source.
BasicString::BasicString(const BasicString& other) : BasicString() {
  Reserve(other.length_);
  std::memcpy(buffer_, other.buffer_, other.length_);
  buffer_[other.length_] = '\0';
  length_ = other.length_;
}

// Leaves the source on the shared buffer, so its destructor frees nothing.
BasicString::BasicString(BasicString&& other) noexcept
    : buffer_(other.buffer_), capacity_(other.capacity_), length_(other.length_) {
  other.buffer_ = const_cast<char*>(kSharedEmpty);
  other.capacity_ = 0;
  other.length_ = 0;
}

BasicString::BasicString(const char* text) : BasicString() { Assign(text); }

BasicString::BasicString(int32_t value) : BasicString() { WriteInteger(value); }

BasicString::BasicString(float value) : BasicString() { WriteNumber(value); }

BasicString::BasicString(double value) : BasicString() { WriteNumber(value); }

BasicString::~BasicString() {
  Release();
  buffer_ = nullptr;
}

BasicString& BasicString::operator=(BasicString&& other) noexcept {
  if (this != &other) {
    Release();
    buffer_ = other.buffer_;
    capacity_ = other.capacity_;
    length_ = other.length_;
    other.buffer_ = const_cast<char*>(kSharedEmpty);
    other.capacity_ = 0;
    other.length_ = 0;
  }
  return *this;
}

// The static shared buffer must never reach free.
void BasicString::Release() {
  if (buffer_ && buffer_ != kSharedEmpty) std::free(buffer_);
  buffer_ = const_cast<char*>(kSharedEmpty);
  capacity_ = 0;
  length_ = 0;
}

// Rounds to the next step strictly above n, leaving room for the NUL: n = 0 gives 512 and n = 512
// gives 1024. Only n below the capacity keeps the block.
void BasicString::Reserve(uint32_t n) {
  if (n < capacity_) return;
  if (n >= kMaxCapacity) OutOfMemory();
  const uint32_t capacity = n / kGrowthStep * kGrowthStep + kGrowthStep;
  char* grown = static_cast<char*>(std::malloc(capacity));
  if (!grown) OutOfMemory();
  if (capacity_ > 0) {
    // The old text up to its NUL; a raw write may have left none.
    const void* nul = std::memchr(buffer_, '\0', capacity_);
    const size_t kept = nul ? static_cast<const char*>(nul) - buffer_ : capacity_;
    std::memcpy(grown, buffer_, kept);
    grown[kept] = '\0';
    std::free(buffer_);
  } else {
    grown[0] = '\0';
  }
  buffer_ = grown;
  capacity_ = capacity;
}

// The caller may write n bytes plus a NUL; length_ stays as it was until UpdateLength.
char* BasicString::GetBuffer(uint32_t n) {
  Reserve(n);
  return buffer_;
}

void BasicString::UpdateLength() {
  if (capacity_ == 0) {
    length_ = 0;
    return;
  }
  // With no NUL anywhere in the block, the whole capacity counts as text.
  const void* nul = std::memchr(buffer_, '\0', capacity_);
  length_ = nul ? static_cast<uint32_t>(static_cast<const char*>(nul) - buffer_) : capacity_;
}

// Reads out of range give 0; bytes from 0x80 up come back negative.
int8_t BasicString::CharAt(uint32_t i) const {
  if (length_ == 0 || i >= length_) return 0;
  return static_cast<int8_t>(buffer_[i]);
}

void BasicString::SetCharAt(uint32_t i, int32_t c) {
  if (i >= length_) return;  // never into the shared buffer or past the text
  buffer_[i] = static_cast<char>(c & 0xFF);
}

void BasicString::TruncateAt(uint32_t i) {
  // After a raw write without a NUL the length equals the capacity.
  if (i > length_ || i >= capacity_) return;
  buffer_[i] = '\0';
  UpdateLength();
}

// Bytes from 0x80 up are text (UTF-8 among others) and stay.
void BasicString::TrimTrailingControl() {
  while (length_ > 0 && static_cast<uint8_t>(buffer_[length_ - 1]) < 0x20) {
    buffer_[--length_] = '\0';
  }
}

double BasicString::ToNumber() const { return ReadNumberText(GetText()); }

int BasicString::CompareText(const char* text) const {
  return std::strcmp(GetText(), text ? text : "");
}

// A NaN on either side compares neither less nor greater, giving 0.
int BasicString::CompareNumber(double x) const {
  const double value = ToNumber();
  if (value < x) return -1;
  if (value > x) return 1;
  return 0;
}

BasicString& BasicString::Assign(const char* text) {
  const uint32_t n = TextLength(text);
  // When text lies inside the block it already fits, so Reserve is skipped; memmove copes with the
  // overlap.
  if (n > 0 && text >= buffer_ && text < buffer_ + capacity_) {
    std::memmove(buffer_, text, n);  // a tail of the string's own text
  } else {
    Reserve(n);
    if (n > 0) std::memcpy(buffer_, text, n);
  }
  buffer_[n] = '\0';
  length_ = n;
  return *this;
}

BasicString& BasicString::Assign(const BasicString& other) {
  // A string assigned to itself keeps its text, though an empty one still gets a heap block.
  if (this == &other) {
    Reserve(length_);
    return *this;
  }
  Reserve(other.length_);
  std::memcpy(buffer_, other.buffer_, other.length_);
  buffer_[other.length_] = '\0';
  length_ = other.length_;
  return *this;
}

BasicString& BasicString::Assign(int32_t value) {
  WriteInteger(value);
  return *this;
}

BasicString& BasicString::Assign(float value) {
  WriteNumber(value);
  return *this;
}

BasicString& BasicString::Assign(double value) {
  WriteNumber(value);
  return *this;
}

// Takes exactly n+1 bytes instead of a 512-byte step. It builds the copy before Release, so text
// may lie in this string.
BasicString& BasicString::AssignExact(const char* text) {
  const uint32_t n = TextLength(text);
  if (n + 1 >= kMaxCapacity) OutOfMemory();
  char* exact = static_cast<char*>(std::malloc(n + 1));
  if (!exact) OutOfMemory();
  if (n > 0) std::memcpy(exact, text, n);
  exact[n] = '\0';
  Release();
  buffer_ = exact;
  capacity_ = n + 1;
  length_ = n;
  return *this;
}

BasicString& BasicString::Append(const char* text) {
  AppendBytes(text, TextLength(text));
  return *this;
}

BasicString& BasicString::Append(const BasicString& other) {
  AppendBytes(other.buffer_, other.length_);
  return *this;
}

BasicString& BasicString::Append(int32_t value) { return Append(BasicString(value)); }

BasicString& BasicString::Append(float value) { return Append(BasicString(value)); }

BasicString& BasicString::Append(double value) { return Append(BasicString(value)); }

void BasicString::AppendBytes(const char* bytes, uint32_t count) {
  // Summed in 64 bits: a length of 10 plus a count of 0xFFFFFFF8 would wrap to 2 in 32 bits.
  if (length_ + static_cast<uint64_t>(count) >= kMaxCapacity) OutOfMemory();
  const uint32_t total = length_ + count;
  // The bytes may lie in this string's own buffer, which Reserve can move.
  const bool own = count > 0 && bytes >= buffer_ && bytes < buffer_ + capacity_;
  const size_t offset = own ? static_cast<size_t>(bytes - buffer_) : 0;
  Reserve(total);
  if (own) bytes = buffer_ + offset;
  if (count > 0) std::memmove(buffer_ + length_, bytes, count);
  buffer_[total] = '\0';
  length_ = total;
}

void BasicString::WriteNumber(double value) {
  // The length is counted up to the first NUL in the reserved block.
  Reserve(kNumberTextSize);
  WriteNumberText(value, buffer_);
  length_ = TextLength(buffer_);
}

void BasicString::WriteInteger(int32_t value) {
  Reserve(kNumberTextSize);
  std::snprintf(buffer_, kNumberTextSize, "%d", value);
  length_ = TextLength(buffer_);
}
