// Vertex arrays and draw lists: the triangles each primitive mode makes, the
// source layouts and their conversion, recording, replay and the table.
#include "handheld/graphics/fixed_gl/draw_lists.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/fixed_gl/front_end_rig.h"

namespace fixed_gl_test {
namespace {

using swr::Context;

// Records `count` vertices of x, y, u, v into a new list and returns it.
const swr::DrawList& Record(int32_t mode, int32_t count) {
  std::vector<float> data;
  for (int32_t i = 0; i < count; ++i) data.insert(data.end(), {float(i), float(-i), 0.25f, 0.5f});
  const int32_t list = swr::GenLists(1);
  swr::NewList(list);
  swr::DrawArrays(mode, count, data.data(), 0, 0, 1, 0, 0);
  swr::EndList();
  return Context().drawLists[list];
}

std::vector<int32_t> Indices(const swr::DrawList& list) {
  return {list.indices.items, list.indices.items + list.indices.count};
}

TEST(DrawArrays, BuildsTheTrianglesOfEachMode) {
  FrontEndRig rig;
  struct Case {
    int32_t mode;
    int32_t count;
    std::vector<int32_t> indices;
  };
  const Case cases[] = {
      {swr::kTriangles, 5, {0, 1, 2}},
      {swr::kTriangles, 6, {0, 1, 2, 3, 4, 5}},
      {swr::kTriangleFan, 4, {0, 1, 2, 0, 2, 3}},
      {swr::kTriangleFan, 2, {}},
      {swr::kTriangleStrip, 5, {0, 1, 2, 2, 1, 3, 2, 3, 4}},
      {7, 4, {}},
      {swr::kTriangles, 0, {}},
  };
  for (const Case& c : cases) {
    const swr::DrawList& list = Record(c.mode, c.count);
    EXPECT_EQ(Indices(list), c.indices) << "mode " << c.mode << ", " << c.count << " vertices";
    // Vertices belonging to no triangle are converted all the same. A
    // recorded list is kept for good: it takes what it holds, no more.
    ASSERT_EQ(list.vertices.count, c.count);
    EXPECT_EQ(list.vertices.capacity, c.count);
    EXPECT_EQ(list.indices.capacity, list.indices.count);
    if (c.count > 0) {
      EXPECT_EQ(list.vertices[c.count - 1].x, (c.count - 1) * kOne);
    }
  }
}

TEST(DrawArrays, ReadsEachSourceLayout) {
  FrontEndRig rig;
  struct Case {
    const char* name;
    int32_t hasZ, hasNormal, hasTexCoord, hasColor, colorSlot;
    std::vector<float> source;  // one vertex and a float beyond it
    swr::InputVertex expected;
  };
  const int32_t w = kOne, h = kOne / 2;
  const Case cases[] = {
      {"2D, texture",
       0,
       0,
       1,
       0,
       0,
       {1, 2, 0.5f, 0.25f, 9},
       {w, 2 * w, 0, 0, 0, 0, w, w, w, h, h / 2}},
      {"2D, texture floats skipped",
       0,
       0,
       0,
       0,
       0,
       {1, 2, 0.5f, 0.25f, 9},
       {w, 2 * w, 0, 0, 0, 0, w, w, w, 0, 0}},
      {"colour slot, white",
       0,
       0,
       1,
       0,
       1,
       {1, 2, 0, 0, 0.1f, 0.2f, 0.3f, 0.4f, 9},
       {w, 2 * w, 0, 0, 0, 0, w, w, w, 0, 0}},
      {"colour",
       0,
       0,
       0,
       1,
       1,
       {1, 2, 0, 0, 0.5f, 0.25f, 0, 1, 9},
       {w, 2 * w, 0, 0, 0, 0, h, h / 2, 0, 0, 0}},
      {"mesh",
       1,
       1,
       1,
       1,
       1,
       {1, 2, 3, 0, 1, -1, 0.5f, 0.5f, 1, 0.5f, 0, 1, 9},
       {w, 2 * w, 3 * w, 0, w, -w, w, h, 0, h, h}},
      {"normal without z",
       0,
       1,
       0,
       0,
       0,
       {1, 2, 0.5f, -0.5f, 0, 0, 9},
       {w, 2 * w, 0, h, -h, 0, w, w, w, 0, 0}},
  };
  for (const Case& c : cases) {
    // The vertex without the float beyond, then the vertex again: read one
    // float short or long, the second vertex would not start with x = 1.
    std::vector<float> twice(c.source.begin(), c.source.end() - 1);
    twice.insert(twice.end(), c.source.begin(), c.source.end());
    const int32_t list = swr::GenLists(1);
    swr::NewList(list);
    swr::DrawArrays(swr::kTriangles, 2, twice.data(), c.hasZ, c.hasNormal, c.hasTexCoord,
                    c.hasColor, c.colorSlot);
    swr::EndList();
    const swr::DrawList& recorded = Context().drawLists[list];
    ASSERT_EQ(recorded.vertices.count, 2) << c.name;
    const swr::InputVertex& v = recorded.vertices[0];
    const int32_t got[11] = {v.x, v.y, v.z, v.nx, v.ny, v.nz, v.r, v.g, v.b, v.u, v.v};
    const swr::InputVertex& e = c.expected;
    const int32_t want[11] = {e.x, e.y, e.z, e.nx, e.ny, e.nz, e.r, e.g, e.b, e.u, e.v};
    for (int i = 0; i < 11; ++i) EXPECT_EQ(got[i], want[i]) << c.name << " field " << i;
    EXPECT_EQ(recorded.vertices[1].x, kOne) << c.name;
    EXPECT_EQ(recorded.hasTexCoord, c.hasTexCoord) << c.name;
    EXPECT_EQ(recorded.hasColor, c.hasColor) << c.name;
    EXPECT_EQ(recorded.hasNormal, c.hasNormal) << c.name;
  }
}

TEST(DrawArrays, ConvertsFloatsAsTheOneHelperDoes) {
  FrontEndRig rig;
  const float source[] = {0.5f, -1.0f, 0.00001f, -0.00001f, 0.1f, 1e9f};
  const int32_t list = swr::GenLists(1);
  swr::NewList(list);
  swr::DrawArrays(swr::kTriangles, 1, source, 1, 0, 1, 0, 0);
  swr::EndList();
  const swr::InputVertex& v = Context().drawLists[list].vertices[0];
  EXPECT_EQ(v.x, 0x8000);
  EXPECT_EQ(v.y, -65536);
  EXPECT_EQ(v.z, 0);
  EXPECT_EQ(v.u, 0);
  EXPECT_EQ(v.v, 6553);
  swr::NewList(list);
  const float huge[] = {1e9f, -1e9f, 0, 0};
  swr::DrawArrays(swr::kTriangles, 1, huge, 0, 0, 0, 0, 0);
  EXPECT_EQ(Context().drawLists[list].vertices[0].x, INT32_MAX);
  EXPECT_EQ(Context().drawLists[list].vertices[0].y, INT32_MIN);
  swr::EndList();
}

TEST(DrawLists, KeepOnlyTheLastArrayRecordedAndReplay) {
  FrontEndRig rig(16, 16);
  swr::Ortho(0, 16, 16, 0, -1.0f, 1.0f);
  const int32_t list = swr::GenLists(2);
  ASSERT_EQ(list, 0);
  // A fan square over pixels (0..7, 0..7), then one over (8..15, 8..15).
  const float first[] = {0, 0, 0, 0, 0, 8, 0, 0, 8, 8, 0, 0, 8, 0, 0, 0};
  const float second[] = {8, 8, 0, 0, 8, 16, 0, 0, 16, 16, 0, 0, 16, 8, 0, 0};
  swr::NewList(list);
  swr::DrawArrays(swr::kTriangleFan, 4, first, 0, 0, 0, 0, 0);
  swr::DrawArrays(swr::kTriangleFan, 4, second, 0, 0, 0, 0, 0);
  swr::EndList();
  // Recording drew nothing.
  EXPECT_EQ(rig.canvas.Color(10, 10), 0);
  EXPECT_EQ(Context().drawLists[list].indices.count, 6);

  swr::CallLists(list, 0);
  EXPECT_EQ(rig.canvas.Color(10, 10), 0);
  swr::CallLists(list + 1, 1);  // never recorded: draws nothing
  EXPECT_EQ(rig.canvas.Color(10, 10), 0);
  swr::CallLists(list, 2);
  EXPECT_EQ(rig.canvas.Color(10, 10), 0xFFFF);  // white: the plain kind
  EXPECT_EQ(rig.canvas.Color(3, 3), 0);
  // Identifiers past the table are passed over.
  swr::CallLists(5, 3);
  swr::CallLists(-3, 2);
  EXPECT_TRUE(rig.canvas.GuardsIntact());
}

TEST(DrawLists, DrawAtOnceWhenNotRecording) {
  FrontEndRig rig(16, 16);
  swr::Ortho(0, 16, 16, 0, -1.0f, 1.0f);
  const float square[] = {0, 0, 0, 0, 1, 0, 0, 1, 0, 8, 0, 0, 1, 0, 0, 1,
                          8, 8, 0, 0, 1, 0, 0, 1, 8, 0, 0, 0, 1, 0, 0, 1};
  swr::DrawArrays(swr::kTriangleFan, 4, square, 0, 0, 0, 1, 1);
  EXPECT_EQ(rig.canvas.Color(3, 3), 0xF800);  // red
  EXPECT_EQ(rig.canvas.Color(9, 9), 0);
  EXPECT_EQ(Context().drawLists.count, 0);
  // Recording into an identifier that names no list neither draws nor stores.
  rig.canvas.Clear(0, 0xFFFF);
  swr::NewList(40);
  swr::DrawArrays(swr::kTriangleFan, 4, square, 0, 0, 0, 1, 1);
  swr::EndList();
  EXPECT_EQ(rig.canvas.Color(3, 3), 0);
}

TEST(DeleteLists, FreesTheStorageAndHandsTheNumbersOutAgain) {
  FrontEndRig rig(16, 16);
  swr::Ortho(0, 16, 16, 0, -1.0f, 1.0f);
  swr::GrowBuffer<swr::DrawList>& table = Context().drawLists;
  const float square[] = {0, 0, 0, 0, 0, 8, 0, 0, 8, 8, 0, 0, 8, 0, 0, 0};
  ASSERT_EQ(swr::GenLists(6), 0);
  for (int32_t list = 0; list < 6; ++list) {
    swr::NewList(list);
    swr::DrawArrays(swr::kTriangleFan, 4, square, 0, 0, 1, 0, 0);
    swr::EndList();
  }
  swr::DeleteLists(1, 3);
  for (int32_t list : {1, 2, 3}) {
    EXPECT_EQ(table[list].vertices.items, nullptr) << list;
    EXPECT_EQ(table[list].indices.items, nullptr) << list;
  }
  EXPECT_EQ(table[4].indices.count, 6);
  // A deleted list draws nothing and records nothing.
  swr::CallLists(1, 3);
  EXPECT_EQ(rig.canvas.Color(3, 3), 0);
  swr::NewList(2);
  swr::DrawArrays(swr::kTriangleFan, 4, square, 0, 0, 1, 0, 0);
  swr::EndList();
  EXPECT_EQ(table[2].vertices.items, nullptr);
  // Numbers outside the table are passed over; a list deleted twice stays
  // deleted.
  swr::DeleteLists(-2, 2);
  swr::DeleteLists(5, 4);
  swr::DeleteLists(1, 1);
  EXPECT_EQ(table[0].indices.count, 6);
  EXPECT_EQ(table[5].vertices.items, nullptr);

  // The first run of freed numbers long enough is handed out again, empty;
  // a run too short for the request is passed over, one that reaches the
  // end of the table is extended.
  EXPECT_EQ(swr::GenLists(2), 1);
  EXPECT_EQ(table[1].indices.count, 0);
  EXPECT_EQ(table[1].hasTexCoord, 0);
  swr::CallLists(0, 1);
  EXPECT_EQ(rig.canvas.Color(3, 3), 0xFFFF);
  EXPECT_EQ(swr::GenLists(2), 5);
  EXPECT_EQ(table.count, 7);
  EXPECT_EQ(swr::GenLists(1), 3);
  EXPECT_EQ(table.count, 7);
  EXPECT_TRUE(rig.canvas.GuardsIntact());
}

// Free numbers are found without walking the lists in use: a world of many
// meshes, loaded and loaded again, makes each mesh's list at the cost of
// one look, however many lists there are.
TEST(GenLists, FindsFreeNumbersWithoutWalkingTheListsInUse) {
  FrontEndRig rig;
  const swr::GrowBuffer<swr::DrawList>& table = Context().drawLists;
  constexpr int32_t kLists = 20000;
  int64_t& lookedAt = Context().listsLookedAt;
  lookedAt = 0;
  for (int32_t i = 0; i < kLists; ++i) ASSERT_EQ(swr::GenLists(1), i);
  EXPECT_LE(lookedAt, 2 * kLists) << "making the lists";
  // Loaded again: every list let go, then made anew in the same order.
  lookedAt = 0;
  for (int32_t i = 0; i < kLists; ++i) swr::DeleteLists(i, 1);
  for (int32_t i = 0; i < kLists; ++i) ASSERT_EQ(swr::GenLists(1), i);
  EXPECT_LE(lookedAt, 2 * kLists) << "making them again";
  EXPECT_EQ(table.count, kLists);
  // Holes let go among lists in use are found first, the lowest first, a
  // run as long as asked for or else the table's end.
  swr::DeleteLists(9000, 2);
  swr::DeleteLists(100, 1);
  swr::DeleteLists(5000, 3);
  EXPECT_EQ(swr::GenLists(3), 5000);
  EXPECT_EQ(swr::GenLists(1), 100);
  EXPECT_EQ(swr::GenLists(3), kLists);
  EXPECT_EQ(swr::GenLists(1), 9000);
  EXPECT_EQ(swr::GenLists(1), 9001);
  EXPECT_EQ(swr::GenLists(1), kLists + 3);
}

TEST(GenLists, GrowsTheTableByTheEngineRule) {
  FrontEndRig rig;
  swr::GrowBuffer<swr::DrawList>& table = Context().drawLists;
  EXPECT_EQ(swr::GenLists(0), 0);
  EXPECT_EQ(table.capacity, 0);
  EXPECT_EQ(swr::GenLists(1), 0);
  EXPECT_EQ(table.capacity, 512);
  // Lists keep their contents when the table moves.
  const float one[] = {1, 2, 0, 0, 3, 4, 0, 0, 5, 6, 0, 0};
  swr::NewList(0);
  swr::DrawArrays(swr::kTriangles, 3, one, 0, 0, 0, 0, 0);
  swr::EndList();
  EXPECT_EQ(swr::GenLists(511), 1);
  EXPECT_EQ(table.count, 512);
  EXPECT_EQ(table.capacity, 512);
  EXPECT_EQ(swr::GenLists(1), 512);
  EXPECT_EQ(table.capacity, 640);
  EXPECT_EQ(swr::GenLists(200), 513);
  EXPECT_EQ(table.capacity, 768);
  ASSERT_EQ(table[0].vertices.count, 3);
  EXPECT_EQ(table[0].vertices[2].y, 6 * kOne);
  EXPECT_EQ(table[0].indices.count, 3);
  EXPECT_EQ(table[600].indices.count, 0);
  // A count the 32-bit identifiers cannot reach appends nothing.
  EXPECT_EQ(swr::GenLists(INT32_MAX), -1);
  EXPECT_EQ(table.count, 713);
  // Past 1,024 lists the table grows by an eighth at least: a world of
  // 100,000 meshes moves its lists a few dozen times, not once every 128.
  int32_t moves = 0;
  while (table.count < 100000) {
    const int32_t capacity = table.capacity;
    const int32_t made = swr::GenLists(1);
    ASSERT_EQ(made, table.count - 1);
    if (table.capacity != capacity) ++moves;
  }
  EXPECT_LE(moves, 50);
  EXPECT_EQ(table[0].vertices.count, 3);
}

}  // namespace
}  // namespace fixed_gl_test
