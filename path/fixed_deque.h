#pragma once
// FixedDeque: a ring buffer of fixed capacity with pushes and pops at both
// ends and insertion and erasure anywhere. A middle insertion or erasure
// leaves the ring starting at slot 0 (head 0), its elements in order.

#include <cassert>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

template <typename T>
class FixedDeque {
  static_assert(std::is_trivially_copyable_v<T>, "elements move as bytes");

 public:
  T* items = nullptr;
  T* scratch = nullptr;  // the second array a wrapped ring is rebuilt into
  uint32_t capacity = 0;
  int32_t head = 0;  // slot of the front element
  int32_t tail = 0;  // slot one past the back element
  uint8_t empty = 1;  // with head == tail: 1 empty, 0 full

  explicit FixedDeque(uint32_t count = 0) { Reserve(count); }
  FixedDeque(const FixedDeque&) = delete;
  FixedDeque& operator=(const FixedDeque&) = delete;
  virtual ~FixedDeque() { FreeArrays(); }

  // Drops every element and makes room for count. False, with capacity 0,
  // when memory cannot be had or count is beyond the int32 range.
  bool Reserve(uint32_t count) {
    FreeArrays();
    Clear();
    if (count == 0) return true;
    if (count > static_cast<uint32_t>(INT32_MAX)) return false;
    items = new (std::nothrow) T[count];
    scratch = new (std::nothrow) T[count];
    if (!items || !scratch) {
      FreeArrays();
      return false;
    }
    capacity = count;
    return true;
  }

  void Clear() {
    head = 0;
    tail = 0;
    empty = 1;
  }

  int32_t Size() const {
    if (empty) return 0;
    if (head < tail) return tail - head;
    return static_cast<int32_t>(capacity) + tail - head;
  }
  bool IsEmpty() const { return empty != 0; }
  bool IsFull() const { return head == tail && !empty; }

  T& At(int32_t i) {
    assert(i >= 0 && i < Size() && "no element there");
    return items[Slot(i)];
  }
  const T& At(int32_t i) const {
    assert(i >= 0 && i < Size() && "no element there");
    return items[Slot(i)];
  }
  T& Back() {
    assert(!empty && "an empty ring has no back");
    return items[BackSlot()];
  }

  bool PushBack(const T& value) {
    if (capacity == 0 || IsFull()) return false;
    items[tail] = value;
    tail = Advance(tail);
    empty = 0;
    return true;
  }
  bool PushFront(const T& value) {
    if (capacity == 0 || IsFull()) return false;
    head = StepBack(head);
    items[head] = value;
    empty = 0;
    return true;
  }
  bool PopBack() {
    if (empty) return false;
    tail = StepBack(tail);
    empty = tail == head;
    return true;
  }
  bool PopFront() {
    if (empty) return false;
    head = Advance(head);
    empty = head == tail;
    return true;
  }

  // Puts value in front of element i (i == Size() appends). False when
  // full or i is no position of the ring.
  bool InsertAt(int32_t i, const T& value) {
    if (head == 0 && i > 0 && i < tail) {
      // The usual case once any middle insertion has happened: the ring
      // starts at slot 0 with room behind its back, so only the elements
      // from i on move.
      const T back = items[tail - 1];
      Move(i + 1, i, tail - i);
      RestoreBack(tail, back);
      items[i] = value;
      tail = tail + 1 == static_cast<int32_t>(capacity) ? 0 : tail + 1;
      return true;
    }
    return InsertAnywhere(i, value);
  }

  // Removes element i. False when empty or i is no element.
  bool EraseAt(int32_t i) {
    if (head == 0 && i > 0 && i < tail - 1) {
      // As for insertions: a ring from slot 0, an element inside it.
      const T back = items[tail - 1];
      Move(i, i + 1, tail - 1 - i);
      RestoreBack(tail - 2, back);
      --tail;
      return true;
    }
    if (capacity == 0 || empty) return false;
    const int32_t size = Size();
    if (i < 0 || i >= size) return false;
    const int32_t p = static_cast<int32_t>(Slot(i));
    if (p == BackSlot()) return PopBack();
    if (p == head) return PopFront();
    const T back = Back();
    if (Contiguous(size)) {
      Move(0, head, i);
      Move(i, head + i + 1, size - i - 1);
    } else {
      CopyOut(0, i, scratch);
      CopyOut(i + 1, size - i - 1, scratch + i);
      std::swap(items, scratch);
    }
    RestoreBack(size - 2, back);
    head = 0;
    tail = size - 1;
    empty = size - 1 == 0;
    return true;
  }

 private:
  // Kept out of line so that the short way stays small enough to inline.
  [[gnu::noinline]] bool InsertAnywhere(int32_t i, const T& value) {
    if (capacity == 0) return false;
    const int32_t size = Size();
    if (i < 0 || i > size) return false;
    const int32_t p = static_cast<int32_t>(Slot(i));
    if (p == tail) return PushBack(value);
    if (p == head) return PushFront(value);
    if (IsFull()) return false;
    const T back = Back();
    if (Contiguous(size)) {
      // Same final state as rebuilding in order from slot 0: the front
      // stretch slides down to 0, the rest lands one further on.
      Move(0, head, i);
      Move(i + 1, head + i, size - i);
    } else {
      CopyOut(0, i, scratch);
      CopyOut(i, size - i, scratch + i + 1);
      std::swap(items, scratch);
    }
    RestoreBack(size, back);
    items[i] = value;
    head = 0;
    tail = size + 1 == static_cast<int32_t>(capacity) ? 0 : size + 1;
    empty = 0;
    return true;
  }

  // Writes the back element once more on its own after a block move: the
  // back is read next, and a read of part of a wide store that has not
  // reached the cache yet waits for it.
  void RestoreBack(int32_t slot, const T& back) { items[slot] = back; }

  // Physical slot of element i; head + i stays below 2^32.
  uint32_t Slot(int32_t i) const {
    uint32_t s = static_cast<uint32_t>(head) + static_cast<uint32_t>(i);
    return s >= capacity ? s - capacity : s;
  }
  int32_t BackSlot() const { return tail == 0 ? static_cast<int32_t>(capacity) - 1 : tail - 1; }
  int32_t Advance(int32_t s) const { return s + 1 == static_cast<int32_t>(capacity) ? 0 : s + 1; }
  int32_t StepBack(int32_t s) const { return s == 0 ? static_cast<int32_t>(capacity) - 1 : s - 1; }
  bool Contiguous(int32_t size) const {
    return static_cast<int64_t>(head) + size <= static_cast<int64_t>(capacity);
  }
  void Move(int32_t to, int32_t from, int32_t count) {
    if (count > 0 && to != from) std::memmove(items + to, items + from, sizeof(T) * static_cast<uint32_t>(count));
  }
  // Elements first..first+count-1 into out, in one or two pieces.
  void CopyOut(int32_t first, int32_t count, T* out) const {
    if (count <= 0) return;
    const uint32_t start = Slot(first);
    const uint32_t run = capacity - start < static_cast<uint32_t>(count)
                             ? capacity - start
                             : static_cast<uint32_t>(count);
    std::memcpy(out, items + start, sizeof(T) * run);
    std::memcpy(out + run, items, sizeof(T) * (count - run));
  }
  void FreeArrays() {
    delete[] items;
    delete[] scratch;
    items = nullptr;
    scratch = nullptr;
    capacity = 0;
  }
};
