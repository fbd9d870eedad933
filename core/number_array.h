#pragma once
// NumberArray: the BASIC array of numbers, one to four dimensions, the
// first index varying fastest. Up to 16 elements live inside the record,
// so small arrays never touch the heap.

#include <cstdint>

#include "core/array_shape.h"

struct NumberArray : ArrayHeader {
  static constexpr int32_t kInlineCount = 16;
  static constexpr int32_t kCapacityStep = 8;

  double* data = nullptr;  // inlineElements, a heap block, or null
  double inlineElements[kInlineCount] = {};

  NumberArray() = default;
  NumberArray(const NumberArray&) = delete;  // data may point into the record
  NumberArray& operator=(const NumberArray&) = delete;
  ~NumberArray() { FreeHeapBlock(); }

  // New dimensions, every element 0.0. A first size below 1 empties the
  // array back to its inline storage. No memory: run-time error 7.
  void Dimension(double d0, double d1 = 0, double d2 = 0, double d3 = 0);

  // The element (i, j, k, l); a bad index is run-time error 9.
  double& At(int32_t i, int32_t j = 0, int32_t k = 0, int32_t l = 0);
  const double& At(int32_t i, int32_t j = 0, int32_t k = 0, int32_t l = 0) const;

  // Size of dimension 0..3; 0.0 for any other number.
  double SizeOf(double dimension) const;

  // Dimensions like other's, its elements copied.
  void CopyFrom(const NumberArray& other);

  // New dimensions keeping the elements whose indices exist in both shapes.
  void Resize(double d0, double d1 = 0, double d2 = 0, double d3 = 0);

  // One dimension of n elements holding list[0..n-1].
  void SetFromList(int32_t n, const double* list);

 private:
  bool UsesInline() const { return data == inlineElements; }
  void FreeHeapBlock();
  void CopyElement(const NumberArray& from, int32_t i, int32_t j, int32_t k, int32_t l);
};
