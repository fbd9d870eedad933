#pragma once
// Compile-time loops for the per-pixel and per-row code: the slots of a
// variant are fixed, so their loops are written out rather than left to the
// optimiser.

#include <cstdint>
#include <type_traits>
#include <utility>

#include "swr/force_inline.h"

namespace swr::detail {

// fn(0) ... fn(N - 1), each index as a std::integral_constant.
template <int N, class Fn>
SWR_INLINE void Unrolled(Fn&& fn) {
  [&]<int... I>(std::integer_sequence<int, I...>) { (fn(std::integral_constant<int, I>{}), ...); }
  (std::make_integer_sequence<int, N>{});
}

// fn(s) for every slot s below 10 whose bit is set in Mask.
template <uint32_t Mask, class Fn>
SWR_INLINE void ForEachSlot(Fn&& fn) {
  Unrolled<10>([&](auto s) {
    if constexpr (((Mask >> decltype(s)::value) & 1) != 0) fn(s);
  });
}

}  // namespace swr::detail
