#pragma once
// GrowArray: the engine's growable array record. Owners embed it by value,
// choose the growth step and the first capacity, append by Ensure(count + 1)
// and then filling items[count++], and remove elements themselves.

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

template <typename T>
struct GrowArray {
  T* items = nullptr;
  int32_t count = 0;
  int32_t capacity = 0;
  int32_t step;
  int32_t initial;

  constexpr GrowArray(int32_t growthStep = 128, int32_t minimumCapacity = 512)
      : step(growthStep), initial(minimumCapacity) {
    assert(growthStep > 0 && "a growth step of 0 cannot grow");
  }
  GrowArray(const GrowArray&) = delete;
  GrowArray& operator=(const GrowArray&) = delete;
  ~GrowArray() { Release(); }

  // Afterwards capacity > need (growth starts once need reaches capacity).
  // False, with nothing changed, when memory cannot be had or the step is
  // not positive.
  bool Ensure(int32_t need) {
    if (need < capacity) return true;
    if (step <= 0) return false;  // refused at construction; never divide by it
    // need == initial already counts as reached, or the array would be full
    // after the first allocation and never hold the element being appended.
    const int64_t grown = need < initial ? initial : int64_t{step} * (need / step + 1);
    if (grown > INT32_MAX) return false;
    T* fresh = new (std::nothrow) T[static_cast<size_t>(grown)]();
    if (!fresh) return false;
    // Moved, not copied: a string's text goes along with it, never shared.
    for (int32_t i = 0; i < count; ++i) fresh[i] = std::move(items[i]);
    delete[] items;
    items = fresh;
    capacity = static_cast<int32_t>(grown);
    return true;
  }

  // Appends a copy of value; false when memory cannot be had.
  bool Push(const T& value) {
    if (!Ensure(count + 1)) return false;
    items[count++] = value;
    return true;
  }
  bool Push(T&& value) {
    if (!Ensure(count + 1)) return false;
    items[count++] = std::move(value);
    return true;
  }

  void Release() {
    delete[] items;
    items = nullptr;
    count = 0;
    capacity = 0;
  }

  T& operator[](int32_t i) { return items[i]; }
  const T& operator[](int32_t i) const { return items[i]; }
  T* begin() { return items; }
  T* end() { return items + count; }
  const T* begin() const { return items; }
  const T* end() const { return items + count; }
};
