#pragma once
// The dimensioning and index rules the three BASIC arrays share: each is an
// ArrayHeader with a `data` pointer, and these helpers work on any of them.

#include <cstdint>
#include <new>
#include <type_traits>

#include "core/basic_number.h"
#include "core/runtime_error.h"

// The header every BASIC array kind shares besides its `data` pointer.
struct ArrayHeader {
  int32_t stride1 = 0;  // size0
  int32_t stride2 = 0;  // size0 * size1
  int32_t stride3 = 0;  // size0 * size1 * size2
  int32_t size[4] = {};  // 0 for a dimension the array does not have
  int32_t dimensionCount = 0;
  int32_t capacity = 0;  // elements `data` has room for
};

// The sizes asked for, after a first size below 1 (or NaN) became 0.
struct ArrayRequest {
  double d[4];
  bool reset;
};

inline ArrayRequest MakeArrayRequest(double d0, double d1, double d2, double d3) {
  const bool reset = !(d0 >= 1.0);
  return {{reset ? 0.0 : d0, d1, d2, d3}, reset};
}

// Elements the request holds (sizes below 1 count as 1 beyond the first)
// and the capacity for it in steps of `step`; an amount that does not fit
// in 32 bits is memory that cannot be had: run-time error 7.
inline int32_t ArrayCapacityFor(const ArrayRequest& request, int32_t step) {
  double product = request.d[0];
  for (int k = 1; k < 4; ++k) product *= request.d[k] >= 1.0 ? request.d[k] : 1.0;
  if (!(product < 2147483648.0)) FatalRuntimeError(kErrorOutOfRange);
  const int64_t count = static_cast<int64_t>(product);
  const int64_t capacity = count / step * step + step;
  if (capacity > INT32_MAX) FatalRuntimeError(kErrorOutOfRange);
  return static_cast<int32_t>(capacity);
}

// Sizes, strides and the dimension count of the request. The strides wrap
// (unsigned) where sizes are negative or huge; no index passes the checks
// of ElementOffset then, so they are never used.
inline void SetArrayShape(ArrayHeader& array, const ArrayRequest& request) {
  const double* d = request.d;
  array.dimensionCount = d[3] != 0 ? 4 : d[2] != 0 ? 3 : d[1] != 0 ? 2 : d[0] != 0 ? 1 : 0;
  for (int k = 0; k < 4; ++k) array.size[k] = ToInt32(d[k]);
  const uint32_t s0 = static_cast<uint32_t>(array.size[0]);
  const uint32_t s1 = static_cast<uint32_t>(array.size[1]);
  const uint32_t s2 = static_cast<uint32_t>(array.size[2]);
  array.stride1 = static_cast<int32_t>(s0);
  array.stride2 = static_cast<int32_t>(s0 * s1);
  array.stride3 = static_cast<int32_t>(s0 * s1 * s2);
}

// Elements in storage order that the array's shape addresses: size0 times
// each further size that is at least 1.
inline int64_t ShapeElementCount(const ArrayHeader& array) {
  int64_t count = array.size[0] > 0 ? array.size[0] : 0;
  for (int k = 1; k < 4; ++k) count *= array.size[k] >= 1 ? array.size[k] : 1;
  return count;
}

// The offset of element (i, j, k, l), the first index varying fastest.
// A bad index is run-time error 9 and ends the program. An index other
// than 0 in a dimension of size 0 is bad too: it would lie outside the
// elements.
template <typename Array>
int64_t ElementOffset(const Array& array, int32_t i, int32_t j, int32_t k, int32_t l) {
  if (i < 0 || j < 0 || k < 0 || l < 0) FatalRuntimeError(kErrorBadIndex);
  if (array.data == nullptr) FatalRuntimeError(kErrorBadIndex);
  if (i >= array.size[0]) FatalRuntimeError(kErrorBadIndex);
  const int32_t rest[3] = {j, k, l};
  for (int n = 0; n < 3; ++n) {
    const int32_t size = array.size[n + 1];
    if (size != 0 ? rest[n] >= size : rest[n] != 0) FatalRuntimeError(kErrorBadIndex);
  }
  return i + int64_t{j} * array.stride1 + int64_t{k} * array.stride2 + int64_t{l} * array.stride3;
}

// Storage of the arrays that always allocate: a fresh block of `wanted`
// empty elements when the capacity must grow or the array is reset, else
// the block is kept. No memory: run-time error 7. True when replaced.
template <typename Array>
bool ReplaceHeapBlock(Array& array, int32_t wanted, bool reset) {
  if (wanted <= array.capacity && !reset) return false;
  using Element = std::remove_pointer_t<decltype(array.data)>;
  delete[] array.data;
  array.data = new (std::nothrow) Element[static_cast<size_t>(wanted)]();
  array.capacity = array.data ? wanted : 0;
  if (!array.data) FatalRuntimeError(kErrorOutOfRange);
  return true;
}
