/*
 * Dimensions, resizes, copies and measures a BASIC array of doubles with up to four dimensions.
 * Elements live in inlineElements when the capacity fits kInlineCount and in a heap block
 * otherwise, and FreeHeapBlock frees only the heap block. Dimension gets the capacity through
 * MakeArrayRequest and ArrayCapacityFor, zeroes it and records the shape in the ArrayHeader base;
 * At maps indices through ElementOffset. Resize builds a fresh array and copies the part both
 * shapes share.
 */
#include "core/number_array.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "core/array_shape.h"
#include "core/basic_number.h"
#include "core/runtime_error.h"

void NumberArray::FreeHeapBlock() {
  if (!UsesInline()) delete[] data;
  data = nullptr;
}

void NumberArray::Dimension(double d0, double d1, double d2, double d3) {
  const ArrayRequest request = MakeArrayRequest(d0, d1, d2, d3);
  const int32_t wanted = ArrayCapacityFor(request, kCapacityStep);
  // A smaller request keeps the larger block, so capacity can exceed the shape's element count;
  // fill_n zeroes all of the capacity.
  if (wanted > capacity || request.reset) {
    FreeHeapBlock();
    data = wanted <= kInlineCount ? inlineElements : new (std::nothrow) double[wanted];
    capacity = data ? wanted : 0;
  }
  // A failed heap allocation leaves data null and capacity 0 before the fatal error.
  if (!data) FatalRuntimeError(kErrorOutOfRange);
  std::fill_n(data, capacity, 0.0);
  SetArrayShape(*this, request);
}

double& NumberArray::At(int32_t i, int32_t j, int32_t k, int32_t l) {
  return data[ElementOffset(*this, i, j, k, l)];
}

double NumberArray::SizeOf(double dimension) const {
  const int32_t k = ToInt32(dimension);
  return k >= 0 && k < 4 ? size[k] : 0.0;
}

void NumberArray::CopyFrom(const NumberArray& other) {
  // Dimensioning clears the elements: a copy onto itself would zero them.
  if (&other == this) return;
  Dimension(other.size[0], other.size[1], other.size[2], other.size[3]);
  const int64_t count = ShapeElementCount(*this);
  if (count > 0) std::memmove(data, other.data, static_cast<size_t>(count) * sizeof(double));
}

void NumberArray::Resize(double d0, double d1, double d2, double d3) {
  NumberArray fresh;
  fresh.Dimension(d0, d1, d2, d3);
  if (dimensionCount >= 1) {
    const double wanted[4] = {d0, d1, d2, d3};
    int32_t bound[4];
    // Each bound is the smaller of the new and old extent: going from old 5x3 to new 2x8 copies i
    // below 2 and j below 3. A zero bound marks an absent dimension, whose index stays 0.
    for (int n = 0; n < 4; ++n) bound[n] = ToInt32(std::min(wanted[n], static_cast<double>(size[n])));
    for (int32_t i = 0; i < bound[0]; ++i) {
      if (bound[1] == 0) { fresh.CopyElement(*this, i, 0, 0, 0); continue; }
      for (int32_t j = 0; j < bound[1]; ++j) {
        if (bound[2] == 0) { fresh.CopyElement(*this, i, j, 0, 0); continue; }
        for (int32_t k = 0; k < bound[2]; ++k) {
          if (bound[3] == 0) { fresh.CopyElement(*this, i, j, k, 0); continue; }
          for (int32_t l = 0; l < bound[3]; ++l) fresh.CopyElement(*this, i, j, k, l);
        }
      }
    }
  }
  if (UsesInline() || fresh.UsesInline()) {
    Dimension(fresh.size[0], fresh.size[1], fresh.size[2], fresh.size[3]);
    const int64_t count = ShapeElementCount(*this);
    if (count > 0) std::memcpy(data, fresh.data, static_cast<size_t>(count) * sizeof(double));
    return;
  }
  // Both on the heap: trade blocks and headers; fresh frees the old block.
  std::swap(data, fresh.data);
  std::swap(static_cast<ArrayHeader&>(*this), static_cast<ArrayHeader&>(fresh));
}

const double& NumberArray::At(int32_t i, int32_t j, int32_t k, int32_t l) const {
  return data[ElementOffset(*this, i, j, k, l)];
}

void NumberArray::CopyElement(const NumberArray& from, int32_t i, int32_t j, int32_t k,
                              int32_t l) {
  At(i, j, k, l) = from.At(i, j, k, l);
}

void NumberArray::SetFromList(int32_t n, const double* list) {
  Dimension(n, 0, 0, 0);
  for (int32_t i = 0; i < n; ++i) At(i, 0, 0, 0) = list[i];
}
