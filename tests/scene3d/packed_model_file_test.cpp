/*
 * Tests the packed .ddd model format. PackedModelBytes builds the expected bytes, and FillMesh
 * fills a MeshObjectX to match them. The tests then compare what WriteDddFile writes and what
 * ReadDddFile reads back. TwoFrameModel supplies a 316-byte two-frame file, and the bad-file cases
 * patch its fields at fixed byte offsets, so its layout must not change for those offsets to hold.
 * Each failing read is checked for its log lines and for an empty mesh, and the write tests check
 * that a failed write leaves an existing file as it was.
 */
#include <signal.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include "scene3d/mesh_object_x.h"
#include "scene3d/packed_model_file.h"
#include "tests/scene3d/support/model_bytes.h"
#include "tests/scene3d/support/scene_test_folder.h"

namespace {

using Lines = std::vector<std::string>;

class PackedModelFile : public SceneTestFolder {};

// The mesh of a packed model, as the reader would leave it.
void FillMesh(MeshObject& mesh, const PackedModelBytes& model) {
  // ASSERT_TRUE in a void helper only returns from the helper on failure, leaving the mesh partly
  // filled while the calling test carries on.
  for (int32_t c : model.colours) ASSERT_TRUE(AppendRecord(mesh.colours, c));
  for (const auto& p : model.pairs) {
    ASSERT_TRUE(AppendRecord(mesh.texU, p[0]));
    ASSERT_TRUE(AppendRecord(mesh.texV, p[1]));
  }
  for (const PackedFrameBytes& f : model.frames) {
    // The array is grown to hold one more frame before count is bumped, so the index taken is the
    // new last slot.
    ASSERT_TRUE(GrowFrameArray(mesh.frames, mesh.frames.count + 1));
    MeshFrame& frame = mesh.frames[mesh.frames.count++];
    for (int a = 0; a < 3; ++a) {
      frame.offset[a] = f.offset[a];
      frame.scale[a] = f.scale[a];
    }
    for (const auto& r : f.records) {
      // Tangent and bitangent are set to 9 so a round trip can show they are not written:
      // ExpectSameMesh wants 0 back for both.
      ASSERT_TRUE(AppendRecord(frame.packed, PackedVertex{r[0], r[1], r[2], r[3], 9, 9, r[4]}));
    }
  }
}

// Two frames of 12 records, 5 colours, 12 pairs: markers at 0 and 5.
PackedModelBytes TwoFrameModel() {
  PackedModelBytes model;
  model.colours = {-1, 0xFFFFFF, -2, 0x00FF00, 0x123456};
  for (int k = 0; k < 12; ++k) model.pairs.push_back({k * 0.5f, -k * 0.25f});
  for (int f = 0; f < 2; ++f) {
    PackedFrameBytes frame;
    frame.offset[0] = 1.5f * f;
    frame.scale[2] = 0.125f;
    for (uint8_t k = 0; k < 12; ++k) {
      // Worked through: k=0 gets colour 0 and k=5 colour 2, the two markers; other odd k get 1;
      // even k get 3 when k%4 is non-zero (2, 6, 10) and 4 when it is zero (4, 8).
      const uint8_t colour = k == 0 ? 0 : k == 5 ? 2 : k % 2 ? 1 : (k % 4 ? 3 : 4);
      // x adds the frame number so the two frames' records differ, and the normal byte k*13
      // reaches at most 143.
      frame.records.push_back({uint8_t(k * 20 + f), uint8_t(255 - k), uint8_t(k), uint8_t(k * 13), colour});
    }
    model.frames.push_back(frame);
  }
  return model;
}

void ExpectSameMesh(const MeshObject& read, const PackedModelBytes& model) {
  // Counts are asserted before the loops so an index past a short array is never read.
  ASSERT_EQ(read.frames.count, static_cast<int32_t>(model.frames.size()));
  ASSERT_EQ(read.colours.count, static_cast<int32_t>(model.colours.size()));
  for (size_t i = 0; i < model.colours.size(); ++i) EXPECT_EQ(read.colours[int32_t(i)], model.colours[i]);
  ASSERT_EQ(read.texU.count, static_cast<int32_t>(model.pairs.size()));
  for (size_t k = 0; k < model.pairs.size(); ++k) {
    EXPECT_EQ(read.texU[int32_t(k)], model.pairs[k][0]);
    EXPECT_EQ(read.texV[int32_t(k)], model.pairs[k][1]);
  }
  for (size_t f = 0; f < model.frames.size(); ++f) {
    const MeshFrame& frame = read.frames[int32_t(f)];
    for (int a = 0; a < 3; ++a) {
      EXPECT_EQ(frame.offset[a], model.frames[f].offset[a]);
      EXPECT_EQ(frame.scale[a], model.frames[f].scale[a]);
    }
    ASSERT_EQ(frame.packed.count, static_cast<int32_t>(model.frames[f].records.size()));
    for (int32_t k = 0; k < frame.packed.count; ++k) {
      const auto& r = model.frames[f].records[size_t(k)];
      const PackedVertex& p = frame.packed[k];
      // The last two are expected as 0 because a record holds only position, normal and colour
      // index.
      EXPECT_EQ((std::array<uint8_t, 7>{p.x, p.y, p.z, p.normalIndex, p.colourIndex, p.tangentIndex,
                                        p.bitangentIndex}),
                (std::array<uint8_t, 7>{r[0], r[1], r[2], r[3], r[4], 0, 0}));
    }
  }
}

TEST_F(PackedModelFile, OneTriangleWritesItsExactBytes) {
  PackedModelBytes model;
  model.colours = {-1, 0xFFFFFF};
  model.pairs = {{0, 0}, {0, 0}, {1, 0}, {0, 1}};
  PackedFrameBytes frame;
  frame.records = {{0, 0, 0, 0, 0}, {0, 0, 0, 84, 1}, {255, 0, 0, 84, 1}, {0, 255, 0, 84, 1}};
  model.frames.push_back(frame);
  MeshObjectX mesh;
  FillMesh(mesh, model);

  ASSERT_TRUE(WriteDddFile(mesh, Path("one.ddd").c_str()));
  const std::string bytes = ReadFile(Path("one.ddd"));
  // 112 = 12 header bytes + three 4-byte counts + 2 colours × 4 + 4 pairs × 8 + one frame of a
  // 4-byte count, 12 bytes of offsets and 12 of scales, then 4 records × 5 bytes.
  ASSERT_EQ(bytes.size(), 112u);
  EXPECT_EQ(bytes.substr(0, 12), std::string("\x17\xB3\xC6\x00\x52\xB8\x1E\x85\xEB\x51\xF0\x3F", 12));
  EXPECT_EQ(bytes, model.Bytes());
}

TEST_F(PackedModelFile, TwoFramesWriteAndReadBackEqual) {
  const PackedModelBytes model = TwoFrameModel();
  MeshObjectX mesh;
  FillMesh(mesh, model);  // tangent indices set: they are not stored
  ASSERT_TRUE(WriteDddFile(mesh, Path("two.ddd").c_str()));
  const std::string bytes = ReadFile(Path("two.ddd"));
  // 316 = 24 bytes of header and counts, 20 of colours, 96 of pairs, then two frames of 28 header
  // bytes plus 12 × 5 record bytes.
  EXPECT_EQ(bytes.size(), 316u);
  EXPECT_EQ(bytes, model.Bytes());

  MeshObjectX read;
  ASSERT_TRUE(ReadDddFile(read, Path("two.ddd").c_str(), false));
  ExpectSameMesh(read, model);
  EXPECT_EQ(read.normalsFinal, 1);
  EXPECT_EQ(read.frames[0].triangles.count, 0);  // the reader builds no triangles
  EXPECT_TRUE(LogLines().empty());
}

TEST_F(PackedModelFile, KeptRawRecordsUnpackPositionNormalColourAndPair) {
  PackedModelBytes model;
  model.colours = {-1, 0xFFFFFF, 0x804020};
  model.pairs = {{0, 0}, {0.25f, 0.75f}};
  PackedFrameBytes frame;
  frame.offset[0] = 0.5f;
  frame.scale[0] = 2;
  frame.scale[2] = 0.5f;
  frame.records = {{0, 0, 0, 0, 0}, {10, 0, 255, 7, 2}, {1, 2, 3, 0, 1}};
  model.frames.push_back(frame);
  WriteFile(Path("raw.ddd"), model.Bytes());

  MeshObjectX mesh;
  // Passing true keeps each unpacked record in frames[0].raw, which the checks below read.
  ASSERT_TRUE(ReadDddFile(mesh, Path("raw.ddd").c_str(), true));
  const GrowArray<MeshVertex>& raw = mesh.frames[0].raw;
  ASSERT_EQ(raw.count, 3);
  const MeshVertex& v = raw[1];
  // Record 1 is {10, 0, 255}: z is 255 × 0.5 = 127.5, and the expected x of 19 equals (10 − 0.5) ×
  // 2 with offset 0.5 and scale 2.
  EXPECT_EQ((std::array<float, 3>{v.x, v.y, v.z}), (std::array<float, 3>{19.0f, 0.0f, 127.5f}));
  EXPECT_FLOAT_EQ(v.nx, -0.147621f);  // normal table entry 7
  EXPECT_FLOAT_EQ(v.nz, 0.681718f);
  EXPECT_EQ(v.colour, 0x804020);
  EXPECT_EQ(v.colourIndex, 2);
  // Red comes from the low byte 0x20 and blue from the high byte 0x80 of the colour.
  EXPECT_FLOAT_EQ(v.r, 0x20 / 255.0f);
  EXPECT_FLOAT_EQ(v.b, 0x80 / 255.0f);
  EXPECT_EQ(v.u, 0.25f);
  // The stored V of 0.75 comes back negated.
  EXPECT_EQ(v.v, -0.75f);
  EXPECT_EQ(raw[0].colour, -1);  // markers are records too
  // Colour -1 has every bit set, so its low byte unpacks to 255 / 255 = 1.
  EXPECT_EQ(raw[0].r, 1.0f);
  EXPECT_EQ(raw[2].u, 0.0f);  // beyond the pairs: 0
  EXPECT_EQ(raw[2].v, 0.0f);
}

TEST_F(PackedModelFile, BadFilesFailWithTheirLogLinesAndAnEmptyMesh) {
  const PackedModelBytes good = TwoFrameModel();
  const std::string bytes = good.Bytes();
  // Copies the good bytes and overwrites four of them at the offset with the value encoded the way
  // PackedModelBytes::Int writes it.
  auto withInt = [&](size_t at, int32_t value) {
    std::string b = bytes;
    std::string v;
    PackedModelBytes::Int(v, value);
    b.replace(at, 4, v);
    return b;
  };
  auto withByte = [&](size_t at, uint8_t value) {
    std::string b = bytes;
    b[at] = static_cast<char>(value);
    return b;
  };
  // Offsets: counts 12, 16, 20; colours 24; pairs 44; frame 0 at 140
  // (records from 168), frame 1 at 228 (records from 256).
  PackedModelBytes oldVersion = good;
  oldVersion.version = 1.0;
  PackedModelBytes movedMarker = good;
  // Swapping records 4 and 5 puts frame 1's marker at 4 while frame 0 keeps it at 5.
  std::swap(movedMarker.frames[1].records[4], movedMarker.frames[1].records[5]);
  PackedModelBytes otherMarker = good;
  otherMarker.frames[1].records[5][4] = 0;  // a list where frame 0 has a strip
  PackedModelBytes shorterFrame = good;
  // Frame 1 drops to 11 records against frame 0's 12.
  shorterFrame.frames[1].records.pop_back();

  const std::string readError = "# read error";
  struct Case {
    const char* what;
    std::string file;
    Lines log;
  };
  // The cuts follow the offsets above: 30 lies in the colours (24 to 44), 100 in the pairs, 142 in
  // frame 0's record count, 150 in its offsets, 160 in its scales, 315 one byte short of the end;
  // colour byte 5 is one past the five colours, and byte 269 is the normal of frame 1's record 2.
  const Case cases[] = {
      {"version 1.0", oldVersion.Bytes(), {"Wrong .ddd version.", readError}},
      {"frames beyond the file", withInt(12, 3), {readError}},
      {"frames negative", withInt(12, -1), {readError}},
      {"colours beyond the file", withInt(16, 1000000), {readError}},
      {"colours negative", withInt(16, -5), {readError}},
      {"pairs beyond the file", withInt(20, 2000000000), {readError}},
      {"pairs negative", withInt(20, -12), {readError}},
      {"records beyond the file", withInt(140, 100), {readError}},
      {"records negative", withInt(140, -1), {readError}},
      {"cut in the colours", bytes.substr(0, 30), {readError}},
      {"cut in the pairs", bytes.substr(0, 100), {readError}},
      {"cut in a record count", bytes.substr(0, 142), {readError}},
      {"cut in the offsets", bytes.substr(0, 150), {readError}},
      {"cut in the scales", bytes.substr(0, 160), {readError}},
      {"cut in a record", bytes.substr(0, 315), {readError}},
      {"colour index C", withByte(168 + 5 * 3 + 4, 5), {readError}},
      {"normal index 162", withByte(256 + 5 * 2 + 3, 162), {readError}},
      {"a marker moved", movedMarker.Bytes(), {readError}},
      {"another marker kind", otherMarker.Bytes(), {readError}},
      {"a shorter frame", shorterFrame.Bytes(), {readError}},
      {"three bytes", "abc", {readError}},
  };
  // One path is reused, but each case rewrites it and starts with a cleared log and a fresh mesh,
  // so no case sees another's state.
  for (const Case& c : cases) {
    ClearLog();
    const std::string path = Path("bad.ddd");
    WriteFile(path, c.file);
    MeshObjectX mesh;
    EXPECT_FALSE(ReadDddFile(mesh, path.c_str(), true)) << c.what;
    Lines expected = c.log;
    // Each case expects the failing path as its last log line, after any line of its own.
    expected.push_back(path);
    EXPECT_EQ(LogLines(), expected) << c.what;
    EXPECT_EQ(mesh.frames.count, 0) << c.what;
    EXPECT_EQ(mesh.colours.count, 0) << c.what;
    EXPECT_EQ(mesh.texU.count, 0) << c.what;
  }

  ClearLog();
  MeshObjectX mesh;
  EXPECT_FALSE(ReadDddFile(mesh, Path("missing.ddd").c_str(), false));
  // A missing file and a 1024-character name fail with no log line, unlike the malformed files
  // above.
  EXPECT_FALSE(ReadDddFile(mesh, std::string(1024, 'a').c_str(), false));
  EXPECT_TRUE(LogLines().empty());
}

TEST_F(PackedModelFile, HeaderCountsCutShortReadAsZero) {
  const std::string bytes = TwoFrameModel().Bytes();
  // 12 ends right after the header, and 14 and 15 end inside the four bytes of the frame count;
  // each still reads as success with no frames.
  for (size_t length : {12u, 14u, 15u}) {
    WriteFile(Path("cut.ddd"), bytes.substr(0, length));
    MeshObjectX mesh;
    EXPECT_TRUE(ReadDddFile(mesh, Path("cut.ddd").c_str(), false)) << length;
    EXPECT_EQ(mesh.frames.count, 0);
  }
  EXPECT_TRUE(LogLines().empty());
}

TEST_F(PackedModelFile, AFailedWriteKeepsTheOldFile) {
  MeshObjectX mesh;
  FillMesh(mesh, TwoFrameModel());
  const std::string path = Path("kept.ddd");
  WriteFile(path, "old");
  // Files may not grow past 100 bytes: the 316 bytes cannot be written.
  rlimit saved{};
  // The limit is saved for restoring, and SIGXFSZ is ignored so going past the limit fails the
  // write call instead of ending the test process.
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto previous = signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 100;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool written = WriteDddFile(mesh, path.c_str());
  // Limit and handler are put back before checking, so the rest of the run writes without the cap.
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, previous);
  EXPECT_FALSE(written);
  // The old three bytes survive, so a failed write does not leave a truncated file in place of the
  // old one.
  EXPECT_EQ(ReadFile(path), "old");

  // An absent folder and a 1030-character path fail as well.
  EXPECT_FALSE(WriteDddFile(mesh, Path("no/such/folder/x.ddd").c_str()));
  EXPECT_FALSE(WriteDddFile(mesh, std::string(1030, 'b').c_str()));
}

}  // namespace
