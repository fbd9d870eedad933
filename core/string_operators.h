#pragma once
// The comparisons of BASIC code: text with text and text with numbers, in
// every pairing of operand kinds. Each answers a BASIC truth value (1.0 or
// 0.0). Joins are BasicString::Concat.
//
// Two texts compare by unsigned byte value up to their NUL; a text compared
// with a number is read as a number first (leading white space, the longest
// decimal prefix, 0 when there is none), so "12abc" equals 12 and "" equals 0.

#include <cstring>
#include <string_view>

#include "core/basic_number.h"
#include "core/basic_string.h"
#include "core/number_text.h"

enum class Relation { kEqual, kUnequal, kLess, kGreater, kAtMost, kAtLeast };

inline const char* TextOf(const BasicString& text) { return text.GetText(); }
inline const char* TextOf(const char* text) { return text ? text : ""; }

inline std::string_view TextView(const BasicString& text) { return text.View(); }
inline std::string_view TextView(const char* text) { return TextOf(text); }

template <BasicOperand T>
double NumberOf(const T& operand) {
  if constexpr (StringOperand<T>) {
    return operand.ToNumber();
  } else if constexpr (TextOperand<T>) {
    return ReadNumberText(operand);
  } else {
    return static_cast<double>(operand);
  }
}

// The relation as a flag, on a three-way order or on two numbers. Numbers
// follow IEEE rules, so a NaN side is unequal and nothing else.
template <Relation R, typename T>
bool Holds(const T& left, const T& right) {
  switch (R) {
    case Relation::kEqual: return left == right;
    case Relation::kUnequal: return left != right;
    case Relation::kLess: return left < right;
    case Relation::kGreater: return left > right;
    case Relation::kAtMost: return left <= right;
    case Relation::kAtLeast: return left >= right;
  }
  return false;
}

// One relation over every pairing; the six relations below are its
// instances, called like functions: IsLess(name, "m"), IsEqual(3, text).
template <Relation R>
struct BasicComparison {
  template <typename Left, typename Right>
    requires MixedOperands<Left, Right>
  double operator()(const Left& left, const Right& right) const {
    if constexpr (TextKind<Left> && TextKind<Right>) {
      // Two strings of different lengths are never equal: no byte compare.
      if constexpr (R == Relation::kEqual && StringOperand<Left> && StringOperand<Right>) {
        if (left.Length() != right.Length()) return 0.0;
      }
      return FromFlag(Holds<R>(std::strcmp(TextOf(left), TextOf(right)), 0));
    } else {
      return FromFlag(Holds<R>(NumberOf(left), NumberOf(right)));
    }
  }
};

inline constexpr BasicComparison<Relation::kEqual> IsEqual{};
inline constexpr BasicComparison<Relation::kUnequal> IsUnequal{};
inline constexpr BasicComparison<Relation::kLess> IsLess{};
inline constexpr BasicComparison<Relation::kGreater> IsGreater{};
inline constexpr BasicComparison<Relation::kAtMost> IsAtMost{};
inline constexpr BasicComparison<Relation::kAtLeast> IsAtLeast{};
