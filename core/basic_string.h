#pragma once
// BasicString: the one string type of every command and of the game.
//
// Empty strings share one static buffer, so creating and destroying them
// never allocates; heap buffers grow in whole steps of 512 bytes and never
// shrink, so a string that is reassigned settles on one buffer.

#include <concepts>
#include <cstdint>
#include <string_view>
#include <type_traits>

class BasicString;

// The operand kinds that BASIC joins and compares: text (a NUL-terminated
// literal or pointer), string, and the numbers int, float and double.
template <typename T>
concept TextOperand = std::same_as<std::decay_t<T>, const char*> || std::same_as<std::decay_t<T>, char*>;
template <typename T>
concept StringOperand = std::same_as<std::remove_cvref_t<T>, BasicString>;
template <typename T>
concept NumberOperand = std::same_as<std::remove_cvref_t<T>, int32_t> ||
                        std::same_as<std::remove_cvref_t<T>, float> ||
                        std::same_as<std::remove_cvref_t<T>, double>;
template <typename T>
concept TextKind = TextOperand<T> || StringOperand<T>;
template <typename T>
concept BasicOperand = TextKind<T> || NumberOperand<T>;
// Every pairing with text or a string on at least one side.
template <typename Left, typename Right>
concept MixedOperands = BasicOperand<Left> && BasicOperand<Right> && (TextKind<Left> || TextKind<Right>);

class BasicString {
 public:
  static constexpr uint32_t kGrowthStep = 512;
  // Largest capacity a string may ask for; beyond it the 512-byte rounding
  // would wrap. Asking for it means memory is exhausted.
  static constexpr uint32_t kMaxCapacity = 0x7FFFFE00u;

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
  std::string_view View() const { return {GetText(), length_}; }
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
  // Appends count raw bytes, which may lie in this string's own buffer.
  void AppendBytes(const char* bytes, uint32_t count);

  // A new string: the left operand as a string with the right one appended.
  template <typename Left, typename Right>
    requires MixedOperands<Left, Right>
  static BasicString Concat(const Left& left, const Right& right) {
    BasicString result(left);
    result.Append(right);
    return result;
  }

  // True while the string holds the shared empty buffer.
  bool UsesSharedEmpty() const { return buffer_ == kSharedEmpty; }

 private:
  static constexpr const char kSharedEmpty[1] = {'\0'};

  void WriteNumber(double value);
  void WriteInteger(int32_t value);
  void Release();

  char* buffer_;
  uint32_t capacity_ = 0;
  uint32_t length_ = 0;
};
