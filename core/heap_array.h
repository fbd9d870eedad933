#pragma once
// HeapArray: the scheme of the BASIC arrays whose elements always live on
// the heap (strings and bytes): one to four dimensions, the first index
// varying fastest, capacity in steps of 64 elements.

#include <cstdint>
#include <type_traits>

#include "core/array_shape.h"
#include "core/basic_string.h"

template <typename T>
struct HeapArray : ArrayHeader {
  static constexpr int32_t kCapacityStep = 64;

  T* data = nullptr;

  HeapArray() = default;
  HeapArray(const HeapArray&) = delete;
  HeapArray& operator=(const HeapArray&) = delete;
  ~HeapArray() { delete[] data; }  // strings: the last first

  // New dimensions, every element empty. A block that is big enough is
  // kept (strings keep their buffers). No memory: run-time error 7.
  void Dimension(double d0, double d1 = 0, double d2 = 0, double d3 = 0) {
    const ArrayRequest request = MakeArrayRequest(d0, d1, d2, d3);
    const int32_t wanted = ArrayCapacityFor(request, kCapacityStep);
    if (!ReplaceHeapBlock(*this, wanted, request.reset)) {
      for (int32_t i = 0; i < wanted; ++i) Clear(data[i]);
    }
    SetArrayShape(*this, request);
  }

  // The element (i, j, k, l); a bad index is run-time error 9.
  T& At(int32_t i, int32_t j = 0, int32_t k = 0, int32_t l = 0) {
    return data[ElementOffset(*this, i, j, k, l)];
  }
  const T& At(int32_t i, int32_t j = 0, int32_t k = 0, int32_t l = 0) const {
    return data[ElementOffset(*this, i, j, k, l)];
  }

 private:
  static void Clear(T& element) {
    if constexpr (std::is_same_v<T, BasicString>) {
      // A string on the shared empty buffer is empty already; giving it a
      // buffer of its own would allocate for nothing.
      if (!element.UsesSharedEmpty()) element.Assign("");
    } else {
      element = T();
    }
  }
};
