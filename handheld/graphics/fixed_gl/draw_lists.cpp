#include "handheld/graphics/fixed_gl/draw_lists.h"

#include "handheld/graphics/fixed_gl/render_draw_list.h"

namespace swr {
namespace {

DrawList* ListOf(GLContext& context, int64_t list) {
  if (list < 0 || list >= context.drawLists.count) return nullptr;
  DrawList& found = context.drawLists[static_cast<int32_t>(list)];
  return found.deleted ? nullptr : &found;
}

// Where n new lists go: the first run of n deleted lists, or the deleted
// lists that end the table (none: its end), to be extended.
int32_t FindListRun(const GrowBuffer<DrawList>& lists, int32_t n) {
  int32_t run = 0;
  for (int32_t i = 0; i < lists.count; ++i) {
    run = lists[i].deleted ? run + 1 : 0;
    if (run == n) return i - n + 1;
  }
  return lists.count - run;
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

}  // namespace

int32_t GenLists(int32_t n) {
  GLContext& context = Context();
  GrowBuffer<DrawList>& lists = context.drawLists;
  if (n <= 0) return lists.count;
  const int32_t first = FindListRun(lists, n);
  const int64_t end = int64_t{first} + n;
  if (end > INT32_MAX || !lists.Reserve(static_cast<int32_t>(end))) return -1;
  for (int32_t i = first; i < lists.count && i < end; ++i) lists[i].deleted = false;
  if (end > lists.count) lists.count = static_cast<int32_t>(end);
  return first;
}

void DeleteLists(int32_t list, int32_t range) {
  GLContext& context = Context();
  for (int64_t i = list; i < int64_t{list} + range; ++i) {
    if (DrawList* target = ListOf(context, i)) {
      EmptyList(*target);
      target->deleted = true;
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

bool PrepareScratch(DrawList& scratch, int32_t count) {
  // Room for every index any mode makes, so the loop never reallocates.
  if (count < 0 || count > INT32_MAX / 3) return false;
  if (!scratch.indices.Reserve(3 * count) || !scratch.vertices.Reserve(count)) return false;
  scratch.indices.count = 0;
  scratch.vertices.count = count;
  return true;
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

void DrawOrRecordScratch(GLContext& context) {
  const DrawList& scratch = context.scratchList;
  if (context.recordingList < 0) {
    RenderDrawList(&scratch);
    return;
  }
  DrawList* list = ListOf(context, context.recordingList);
  if (list == nullptr) return;
  // The list keeps only the last geometry recorded into it.
  if (!list->vertices.AssignFrom(scratch.vertices) || !list->indices.AssignFrom(scratch.indices))
    list->indices.count = 0;
  list->hasTexCoord = scratch.hasTexCoord;
  list->hasColor = scratch.hasColor;
  list->hasNormal = scratch.hasNormal;
}

}  // namespace swr
