#pragma once
// The front end's growable array: the engine's growth rule (first 512
// elements, then steps of 128), storage it owns, and a failed allocation
// reported instead of thrown.

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

namespace swr {

template <typename T>
class GrowBuffer {
 public:
  static constexpr int32_t kStep = 128;
  static constexpr int32_t kMinimum = 512;

  GrowBuffer() = default;
  GrowBuffer(const GrowBuffer&) = delete;
  GrowBuffer& operator=(const GrowBuffer&) = delete;
  GrowBuffer(GrowBuffer&& other) noexcept { Take(other); }
  GrowBuffer& operator=(GrowBuffer&& other) noexcept {
    if (this != &other) {
      Release();
      Take(other);
    }
    return *this;
  }
  ~GrowBuffer() { Release(); }

  // Room for `need` elements: when it is more than the capacity, new
  // storage of 512 elements, or 128 * (need / 128 + 1) beyond that, takes
  // the elements over (moved, the rest value-initialised). False, with
  // nothing changed, when the memory cannot be had.
  bool Reserve(int32_t need) {
    if (need <= capacity) return true;
    const int64_t grown = need <= kMinimum ? kMinimum : int64_t{kStep} * (need / kStep + 1);
    if (grown > INT32_MAX) return false;
    T* fresh = new (std::nothrow) T[static_cast<std::size_t>(grown)]();
    if (fresh == nullptr) return false;
    for (int32_t i = 0; i < count; ++i) fresh[i] = std::move(items[i]);
    delete[] items;
    items = fresh;
    capacity = static_cast<int32_t>(grown);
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

  T* items = nullptr;
  int32_t count = 0;
  int32_t capacity = 0;

 private:
  void Take(GrowBuffer& other) {
    items = std::exchange(other.items, nullptr);
    count = std::exchange(other.count, 0);
    capacity = std::exchange(other.capacity, 0);
  }
};

}  // namespace swr
