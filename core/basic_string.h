#pragma once
// BasicString: the one string type of every command and of the game.
//
// Empty strings share one static buffer, so creating and destroying them
// never allocates; heap buffers grow in whole steps of 512 bytes and never
// shrink, so a string that is reassigned settles on one buffer.

#include <cstdint>

class BasicString {
 public:
  static constexpr uint32_t kGrowthStep = 512;

  constexpr BasicString() noexcept : buffer_(const_cast<char*>(kSharedEmpty)) {}
  BasicString(const BasicString& other);
  BasicString(BasicString&& other) noexcept;
  BasicString(const char* text);  // NOLINT: texts convert freely, as in BASIC
  explicit BasicString(int32_t value);
  explicit BasicString(float value);
  explicit BasicString(double value);
  ~BasicString();

  BasicString& operator=(const BasicString& other) { return Assign(other); }
  BasicString& operator=(BasicString&& other) noexcept;
  BasicString& operator=(const char* text) { return Assign(text); }

  // Storage and access.
  void Reserve(uint32_t n);
  char* GetBuffer(uint32_t n);
  void UpdateLength();
  const char* GetText() const { return length_ > 0 ? buffer_ : ""; }
  uint32_t Length() const { return length_; }
  uint32_t Capacity() const { return capacity_; }
  int8_t CharAt(uint32_t i) const;
  void SetCharAt(uint32_t i, int32_t c);
  void TruncateAt(uint32_t i);
  void TrimTrailingControl();
  double ToNumber() const;
  int CompareText(const char* text) const;
  int CompareNumber(double x) const;

  // Assignment and appending, in place.
  BasicString& Assign(const char* text);
  BasicString& Assign(const BasicString& other);
  BasicString& Assign(int32_t value);
  BasicString& Assign(float value);
  BasicString& Assign(double value);
  BasicString& AssignExact(const char* text);
  BasicString& Append(const char* text);
  BasicString& Append(const BasicString& other);
  BasicString& Append(int32_t value);
  BasicString& Append(float value);
  BasicString& Append(double value);

  // True while the string holds the shared empty buffer.
  bool UsesSharedEmpty() const { return buffer_ == kSharedEmpty; }

 private:
  static constexpr const char kSharedEmpty[1] = {'\0'};

  void AppendBytes(const char* bytes, uint32_t count);
  void WriteNumber(double value);
  void WriteInteger(int32_t value);
  void Release();

  char* buffer_;
  uint32_t capacity_ = 0;
  uint32_t length_ = 0;
};
