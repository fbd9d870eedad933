#include "handheld/graphics/fixed_gl/draw_lists.h"

#include <algorithm>

#include "handheld/graphics/fixed_gl/render_draw_list.h"

namespace swr {
namespace {

DrawList* ListOf(GLContext& context, int64_t list) {
  if (list < 0 || list >= context.drawLists.count) return nullptr;
  DrawList& found = context.drawLists[static_cast<int32_t>(list)];
  return found.deleted ? nullptr : &found;
}

// Where n new lists go: the first run of n deleted lists, or the deleted
// lists that end the table (none: its end), to be extended. The walk starts
// at the context's lowest free list, below which none is deleted; lowestSeen
// is the first deleted list it met, -1 for none.
int32_t FindListRun(GLContext& context, int32_t n, int32_t& lowestSeen) {
  const GrowBuffer<DrawList>& lists = context.drawLists;
  lowestSeen = -1;
  int32_t run = 0;
  int32_t i = context.lowestFreeList;
  for (; i < lists.count && run < n; ++i) {
    ++context.listsLookedAt;
    run = lists[i].deleted ? run + 1 : 0;
    if (run == 1 && lowestSeen < 0) lowestSeen = i;
  }
  return i - run;
}

// Room for `end` lists: by the engine's rule, yet growing by an eighth of
// the table at least, so a world of many meshes moves its lists a few times
// as the table grows, not once every 128 (the rule holds up to 1,024 lists).
bool RoomForLists(GrowBuffer<DrawList>& lists, int32_t end) {
  if (end <= lists.capacity) return true;
  const int64_t eighthMore = int64_t{lists.capacity} + lists.capacity / 8;
  return lists.Reserve(static_cast<int32_t>(std::clamp<int64_t>(eighthMore, end, INT32_MAX)));
}

void EmptyList(DrawList& list) {
  list.vertices.Release();
  list.indices.Release();
  list.hasTexCoord = 0;
  list.hasColor = 0;
  list.hasNormal = 0;
}

void AppendTriangle(GrowBuffer<int32_t>& indices, int32_t a, int32_t b, int32_t c) {
  int32_t* entry = indices.items + indices.count;
  entry[0] = a;
  entry[1] = b;
  entry[2] = c;
  indices.count += 3;
}

// Indices the mode makes of count vertices (count at most INT32_MAX / 3).
int32_t IndexCount(int32_t mode, int32_t count) {
  switch (mode) {
    case kTriangles:
      return count / 3 * 3;
    case kTriangleStrip:
    case kTriangleFan:
      return count > 2 ? 3 * (count - 2) : 0;
    default:
      return 0;
  }
}

// Storage of exactly n elements, nothing kept (none for none); the caller
// writes every one.
template <typename T>
bool SizeExactly(GrowBuffer<T>& array, int32_t n) {
  array.Release();
  if (n == 0) return true;
  array.items = new (std::nothrow) T[static_cast<size_t>(n)];
  if (array.items == nullptr) return false;
  array.capacity = n;
  return true;
}

}  // namespace

int32_t GenLists(int32_t n) {
  GLContext& context = Context();
  GrowBuffer<DrawList>& lists = context.drawLists;
  if (n <= 0) return lists.count;
  int32_t lowestSeen = -1;
  const int32_t first = FindListRun(context, n, lowestSeen);
  const int64_t end = int64_t{first} + n;
  if (end > INT32_MAX || !RoomForLists(lists, static_cast<int32_t>(end))) return -1;
  for (int32_t i = first; i < lists.count && i < end; ++i) lists[i].deleted = false;
  if (end > lists.count) lists.count = static_cast<int32_t>(end);
  // A deleted list passed over stays the lowest free one; else none is
  // free before the new lists' end.
  context.lowestFreeList = lowestSeen >= 0 && lowestSeen < first ? lowestSeen : static_cast<int32_t>(end);
  return first;
}

void DeleteLists(int32_t list, int32_t range) {
  GLContext& context = Context();
  for (int64_t i = list; i < int64_t{list} + range; ++i) {
    if (DrawList* target = ListOf(context, i)) {
      EmptyList(*target);
      target->deleted = true;
      if (i < context.lowestFreeList) context.lowestFreeList = static_cast<int32_t>(i);
    }
  }
}

void NewList(int32_t list) {
  GLContext& context = Context();
  if (DrawList* target = ListOf(context, list)) {
    target->vertices.count = 0;
    target->indices.count = 0;
  }
  context.recordingList = list;
}

void EndList() { Context().recordingList = -1; }

int32_t ListVertexCount(int32_t list) {
  const DrawList* found = ListOf(Context(), list);
  return found ? found->vertices.count : -1;
}

void CallLists(int32_t first, int32_t count) {
  GLContext& context = Context();
  for (int32_t i = 0; i < count; ++i)
    if (const DrawList* list = ListOf(context, int64_t{first} + i)) RenderDrawList(list);
}

void FreeDrawArraysScratch() {
  DrawList& scratch = Context().scratchList;
  scratch.vertices.Release();
  scratch.indices.Release();
}

DrawList* PrepareTarget(GLContext& context, int32_t mode, int32_t count) {
  if (context.recordingList >= 0) {
    // A recorded list is kept for good: it takes what it holds and no
    // more, converted straight into it. It keeps only the last geometry
    // recorded into it; without the memory for that, nothing.
    DrawList* list = ListOf(context, context.recordingList);
    if (list == nullptr) return nullptr;
    EmptyList(*list);
    if (count < 0 || count > INT32_MAX / 3) return nullptr;
    if (!SizeExactly(list->vertices, count) || !SizeExactly(list->indices, IndexCount(mode, count))) {
      EmptyList(*list);
      return nullptr;
    }
    list->vertices.count = count;
    return list;
  }
  // Room for every index any mode makes, so the loop never reallocates.
  DrawList& scratch = context.scratchList;
  if (count < 0 || count > INT32_MAX / 3) return nullptr;
  if (!scratch.indices.Reserve(3 * count) || !scratch.vertices.Reserve(count)) return nullptr;
  scratch.indices.count = 0;
  scratch.vertices.count = count;
  return &scratch;
}

void AppendCompletedTriangles(GrowBuffer<int32_t>& indices, int32_t mode, int32_t i) {
  switch (mode) {
    case kTriangles:
      if (i % 3 == 2) AppendTriangle(indices, i - 2, i - 1, i);
      break;
    case kTriangleStrip:
      // Every other triangle swaps its first two vertices to keep the winding.
      if (i >= 2 && i % 2 == 0) AppendTriangle(indices, i - 2, i - 1, i);
      if (i >= 2 && i % 2 == 1) AppendTriangle(indices, i - 1, i - 2, i);
      break;
    case kTriangleFan:
      if (i >= 2) AppendTriangle(indices, 0, i - 1, i);
      break;
    default:
      break;
  }
}

void DrawIfNotRecording(GLContext& context) {
  if (context.recordingList < 0) RenderDrawList(&context.scratchList);
}

}  // namespace swr
