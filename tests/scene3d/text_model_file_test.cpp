#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "scene3d/mesh_object_x.h"
#include "scene3d/model_file_record.h"
#include "scene3d/packed_model_file.h"
#include "scene3d/text_model_file.h"
#include "tests/scene3d/support/address_space_limit.h"
#include "tests/scene3d/support/recording_scene.h"
#include "tests/scene3d/support/scene_test_folder.h"

namespace {

class TextModelFile : public SceneTestFolder {
 protected:
  // Every token of the text, as ReadDddToken gives them.
  std::vector<std::string> Tokens(const std::string& text) {
    WriteFile(Path("tokens.txt"), text);
    ModelFileRecord file;
    EXPECT_TRUE(file.Open(Path("tokens.txt").c_str()));
    std::vector<std::string> tokens;
    char buffer[kTokenBufferSize];
    for (;;) {
      ReadDddToken(buffer, file);
      if (buffer[0] == '\0') break;
      tokens.push_back(buffer);
    }
    return tokens;
  }

  bool Read(const std::string& text, MeshObjectX& mesh) {
    WriteFile(Path("model.ddd"), text);
    return ReadDddFile(mesh, Path("model.ddd").c_str(), false);
  }
};

constexpr const char* kTriangle =
    "DDDA 1.1 0 1 255 0 0 3 0 0 1 0 2 0 1 3 0 0 0 0 0 1 1 0 0 0 0 1 0 1 0 0 0 1";

TEST_F(TextModelFile, ATriangleBecomesAFanOfPackedRecords) {
  MeshObjectX mesh;
  ASSERT_TRUE(Read(kTriangle, mesh));
  ASSERT_EQ(mesh.frames.count, 1);
  const MeshFrame& frame = mesh.frames[0];
  ASSERT_EQ(frame.packed.count, 4);
  ASSERT_EQ(mesh.colours.count, 2);
  EXPECT_EQ(mesh.colours[0], -3);
  EXPECT_EQ(mesh.colours[1], 0x0000FF);
  EXPECT_EQ(mesh.normalsFinal, 0);
  EXPECT_EQ(frame.raw.count, 0);
  const float expected[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  for (int32_t k = 1; k < 4; ++k) {
    MeshVertex v;
    UnpackRecord(mesh, frame, k, v);
    EXPECT_EQ(frame.packed[k].normalIndex, 5);
    EXPECT_EQ(frame.packed[k].colourIndex, 1);
    // One step of 1/255: the top of a range may pack a step below it.
    EXPECT_NEAR(v.x, expected[k - 1][0], 1.0 / 255 + 1e-6);
    EXPECT_NEAR(v.y, expected[k - 1][1], 1.0 / 255 + 1e-6);
    EXPECT_EQ(v.r, 1.0f);
  }
  EXPECT_EQ(mesh.texU.count, 4);
}

TEST_F(TextModelFile, VersionsDecideNormalsOrFailure) {
  MeshObjectX mesh;
  // 1.0: positions only, so the normal (1, 0, 0) of a 1.1 file would be read as x.
  ASSERT_TRUE(Read("DDDA 1.0 0 1 9 9 9 3 0 0 1 0 2 0 1 3 0 0 0 1 0 0 0 1 0", mesh));
  ASSERT_EQ(mesh.frames[0].packed.count, 4);
  EXPECT_EQ(mesh.frames[0].packed[1].normalIndex, 0);  // a zero normal
  MeshVertex v;
  UnpackRecord(mesh, mesh.frames[0], 3, v);
  EXPECT_NEAR(v.y, 1.0f, 1.0 / 255 + 1e-6);
  // 1.1 (its float exceeds the double 1.1) reads normals.
  ASSERT_TRUE(Read("DDDA 1.1 0 1 9 9 9 3 0 0 1 0 2 0 1 3 0 0 0 1 0 0 1 0 0 1 0 0 0 1 0 1 0 0", mesh));
  EXPECT_EQ(mesh.frames[0].packed[1].normalIndex, 52);
  for (const char* bad : {"DDDA 1.2 0 0 0", "DDDAx 1.0 0 0 0", "ddda 1.0", "", "DDD"}) {
    ClearLog();
    EXPECT_FALSE(Read(bad, mesh)) << bad;
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"# read error", Path("model.ddd")})) << bad;
    EXPECT_EQ(mesh.frames.count, 0);
  }
}

TEST_F(TextModelFile, TokensSplitOnBlanksTabsLineEndsAndComments) {
  const std::string comment600 = "#" + std::string(600, 'y') + "\n5";
  const std::string blanks = std::string(2000, ' ') + "7 8";
  const std::string longToken = "1" + std::string(4999, '2') + " 9";
  struct Case {
    std::string text;
    std::vector<std::string> tokens;
  };
  const Case cases[] = {
      {"a\tb\r\nc  \n", {"a", "b", "c"}},
      {"3#x 4\n5", {"3", "5"}},
      {"# whole line\n1 # after a number\n2", {"1", "2"}},
      {comment600, {std::string(88, 'y'), "5"}},
      {blanks, {"7", "8"}},
      {longToken, {"1" + std::string(1022, '2'), "9"}},
      {"", {}},
      {"#no line end", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Tokens(c.text), c.tokens) << c.text.substr(0, 20);

  WriteFile(Path("value.txt"), "  -12.5e1x ");
  ModelFileRecord file;
  ASSERT_TRUE(file.Open(Path("value.txt").c_str()));
  char buffer[kTokenBufferSize];
  EXPECT_EQ(ReadDddToken(buffer, file), -125.0f);
  EXPECT_EQ(ReadDddToken(buffer, file), 0.0f);  // end of file
}

TEST_F(TextModelFile, FaceColoursKeepTheirLowBytes) {
  MeshObjectX mesh;
  ASSERT_TRUE(Read("DDDA 1.0 0 1 300 0 -1 3 0 0 1 0 2 0 1 3 0 0 0 1 0 0 0 1 0", mesh));
  ASSERT_EQ(mesh.colours.count, 2);
  EXPECT_EQ(mesh.colours[1], 0xFF002C);
}

TEST_F(TextModelFile, PairsBelongToCornersWhenThereAreAny) {
  MeshObjectX mesh;
  // Two pairs; corners name pairs 1, 0, 1. With T = 0 the indices are ignored.
  ASSERT_TRUE(Read("DDDA 1.0 2 0.5 0.25 0.75 1 1 1 1 1 3 0 1 1 0 2 1 1 3 0 0 0 1 0 0 0 1 0", mesh));
  EXPECT_EQ(mesh.texU.count, 4);
  EXPECT_EQ(mesh.texU[1], 0.75f);
  EXPECT_EQ(mesh.texV[2], 0.25f);
  ASSERT_TRUE(Read("DDDA 1.0 0 1 1 1 1 3 0 7 1 7 2 7 1 3 0 0 0 1 0 0 0 1 0", mesh));
  EXPECT_EQ(mesh.texU[1], 0.0f);
}

TEST_F(TextModelFile, ShortFilesStopWhereTheyEnd) {
  MeshObjectX mesh;
  ASSERT_TRUE(Read("DDDA", mesh));
  EXPECT_EQ(mesh.frames.count, 0);
  // Counts far beyond what the file holds neither allocate nor loop.
  for (const char* text : {"DDDA 1.0 2000000000 0.5 0.5", "DDDA 1.0 0 2000000000 1 1 1 2000000000 0 0",
                           "DDDA 1.0 0 0 2000000000 2000000000 1 1 1"}) {
    TextModel model;
    WriteFile(Path("short.ddd"), text);
    ASSERT_TRUE(ReadDddTextFile(model, Path("short.ddd").c_str())) << text;
    EXPECT_LE(model.texCoords.count + model.faces.count + model.corners.count + model.vertices.count, 2);
  }
  ASSERT_TRUE(Read("DDDA 1.0 0 0 2000000000 2000000000 1 1 1", mesh));
  EXPECT_EQ(mesh.frames.count, 1);  // the one frame begun, with no faces
  EXPECT_TRUE(LogLines().empty());
}

TEST_F(TextModelFile, CornersOutsideTheirFrameOrPairsFail) {
  MeshObjectX mesh;
  const char* cases[] = {
      // vertex 3 of a frame of three
      "DDDA 1.0 0 1 1 1 1 3 0 0 1 0 3 0 1 3 0 0 0 1 0 0 0 1 0",
      // vertex 2 exists in frame 0 but not in frame 1
      "DDDA 1.0 0 1 1 1 1 3 0 0 1 0 2 0 2 3 0 0 0 1 0 0 0 1 0 2 0 0 0 1 0 0",
      // a negative vertex
      "DDDA 1.0 0 1 1 1 1 3 0 0 -1 0 2 0 1 3 0 0 0 1 0 0 0 1 0",
      // pair 2 of two pairs
      "DDDA 1.0 2 0 0 1 1 1 1 1 1 3 0 0 1 2 2 1 1 3 0 0 0 1 0 0 0 1 0",
  };
  for (const char* text : cases) {
    ClearLog();
    EXPECT_FALSE(Read(text, mesh)) << text;
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"# read error", Path("model.ddd")})) << text;
    EXPECT_EQ(mesh.frames.count, 0);
  }
}

// A closed mesh seen from both sides: 100 vertices of one-digit
// coordinates, 400 triangular faces (each of 200 triangles wound both
// ways), in the given number of frames.
std::string DoubleSidedMesh(int32_t frames) {
  std::string text = "DDDA 1.0 0 400";
  for (int32_t i = 0; i < 200; ++i) {
    const int32_t a = i % 100, b = (i + 1 + i / 100) % 100, c = (i + 2 + 3 * (i / 100)) % 100;
    for (const auto& [p, q] : {std::pair{b, c}, std::pair{c, b}}) {
      text += " 9 9 9 3 " + std::to_string(a) + " 0 " + std::to_string(p) + " 0 " + std::to_string(q) + " 0";
    }
  }
  text += " " + std::to_string(frames);
  for (int32_t f = 0; f < frames; ++f) {
    text += " 100";
    for (int32_t v = 0; v < 100; ++v) {
      text += " " + std::to_string(v % 10) + " " + std::to_string((v / 10 + f) % 10) + " " +
              std::to_string((v * 7) % 10);
    }
  }
  return text;
}

// One fan of the given number of corners over three vertices, in frames.
std::string Fan(int32_t corners, int32_t frames) {
  std::string text = "DDDA 1.0 0 1 1 1 1 " + std::to_string(corners);
  text.reserve(static_cast<size_t>(corners) * 4 + 64);
  for (int32_t i = 0; i < corners; ++i) text += i % 3 == 0 ? " 0 0" : i % 3 == 1 ? " 1 0" : " 2 0";
  text += " " + std::to_string(frames);
  for (int32_t f = 0; f < frames; ++f) text += " 3 0 0 0 1 0 0 0 1 0";
  return text;
}

TEST_F(TextModelFile, AnimatedModelsLoadWithEveryFrameBuilt) {
  // 100 frames in about 70 KB and 300 in about 190 KB: 2.3 and 2.5 records
  // a byte, 160,000 and 480,000 records.
  for (const int32_t frames : {100, 300}) {
    RecordingScene scene;
    WriteFile(Path("animated.ddd"), DoubleSidedMesh(frames));
    ASSERT_TRUE(scene.LoadObject(Path("animated.ddd").c_str(), 1)) << frames;
    EXPECT_EQ(LogLines(), std::vector<std::string>{}) << frames;
    const MeshObjectX& mesh = scene.slots[1].meshes[0];
    ASSERT_EQ(mesh.frames.count, frames);
    for (const MeshFrame& frame : mesh.frames) ASSERT_EQ(frame.triangles.count, 3 * 400);
  }
}

TEST_F(TextModelFile, TheLargestModelOfAMillionRecordsLoads) {
  // 2^20 records, one fan of 2^20 - 1 corners: the most triangles a model
  // of that many records can make.
  RecordingScene scene;
  WriteFile(Path("fan.ddd"), Fan((1 << 20) - 1, 1));
  ASSERT_TRUE(scene.LoadObject(Path("fan.ddd").c_str(), 1));
  EXPECT_EQ(LogLines(), std::vector<std::string>{});
  EXPECT_EQ(scene.slots[1].meshes[0].frames[0].triangles.count, 3 * ((1 << 20) - 3));
}

TEST_F(TextModelFile, ModelsAskingToBuildTooMuchFailBeforeBuilding) {
  // 1 MB: 8 frames of a fan of 250,000 corners, two million triangles; and
  // 3000 faces of 3 corners in 3000 frames, 9 million from 84 KB.
  std::string faces = "DDDA 1.0 0 3000";
  for (int i = 0; i < 3000; ++i) faces += " 1 1 1 3 0 0 0 0 0 0";
  faces += " 3000";
  for (int i = 0; i < 3000; ++i) faces += " 1 0 0 0";
  for (const std::string& text : {Fan(250000, 8), faces}) {
    ClearLog();
    RecordingScene scene;
    WriteFile(Path("model.ddd"), text);
    EXPECT_FALSE(scene.LoadObject(Path("model.ddd").c_str(), 1));
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"# malloc error", Path("model.ddd")}));
    EXPECT_EQ(scene.slots[1].loaded, 0);
    EXPECT_EQ(scene.slots[1].meshes[0].frames.count, 0);
  }
}

TEST_F(TextModelFile, ALoadThatCannotBuildEveryFrameFails) {
  // The address sanitizer keeps terabytes of address space of its own.
  if (kAddressSanitizer) GTEST_SKIP() << "no address space limit under the address sanitizer";
  // 8 frames of a fan of 100,000 corners: 70 MB of records to read, then
  // 26 MB of triangles a frame. With 150 MB to spare the read succeeds and
  // the triangles of some frames, not of all. A world naming the model and a
  // small one keeps the small one.
  WriteFile(Path("fan.ddd"), Fan(100000, 8));
  WriteFile(Path("small.ddd"), kTriangle);
  WriteFile(Path("world.ddw"), ";DDW\r\n[objects]\r\ncount=2\r\n1=fan.ddd\r\n2=small.ddd\r\n");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    RecordingScene scene;
    rlimit limit{};
    getrlimit(RLIMIT_AS, &limit);
    const rlim_t unlimited = limit.rlim_cur;
    limit.rlim_cur = static_cast<rlim_t>(AddressSpace() + (int64_t{150} << 20));
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(100);
    int code = 0;
    if (scene.LoadObject(Path("fan.ddd").c_str(), 1)) code |= 1;
    if (scene.slots[1].loaded != 0 || scene.slots[1].meshes[0].frames.count != 0) code |= 2;
    scene.EmptySlot(scene.slots[1], true);
    scene.LoadObject(Path("world.ddw").c_str(), 2);
    const ObjectSlot& world = scene.slots[2];
    if (world.meshes.count != 2 || world.meshes[0].frames.count != 0) code |= 4;
    if (world.meshes.count != 2 || world.meshes[1].frames[0].triangles.count != 3) code |= 8;
    limit.rlim_cur = unlimited;
    setrlimit(RLIMIT_AS, &limit);
    if (!scene.LoadObject(Path("fan.ddd").c_str(), 1) ||
        scene.slots[1].meshes[0].frames[7].triangles.count != 3 * 99998) {
      code |= 16;
    }
    _exit(code);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  const int code = WEXITSTATUS(status);
  ASSERT_NE(code, 100) << "no address space limit";
  EXPECT_FALSE(code & 1) << "the model loaded";
  EXPECT_FALSE(code & 2) << "the failed load left frames";
  EXPECT_FALSE(code & 4) << "the world kept the model";
  EXPECT_FALSE(code & 8) << "the world lost its small model";
  EXPECT_FALSE(code & 16) << "no load with the memory back";
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"# malloc error", Path("fan.ddd"), "# malloc error",
                                                  Path("fan.ddd")}));
}

TEST_F(TextModelFile, ALargeModelLoads) {
  // 270,000 triangles in 5.4 MB: 1.08 million records, one frame.
  std::string text = "DDDA 1.0 0 270000";
  text.reserve(5500000);
  for (int i = 0; i < 270000; ++i) text += " 1 2 3 3 0 0 1 0 2 0";
  text += " 1 3 0 0 0 1 0 0 0 1 0";
  WriteFile(Path("model.ddd"), text);
  RecordingScene scene;
  ASSERT_TRUE(scene.LoadObject(Path("model.ddd").c_str(), 1));
  EXPECT_EQ(LogLines(), std::vector<std::string>{});
  const MeshObjectX& mesh = scene.slots[1].meshes[0];
  ASSERT_EQ(mesh.frames.count, 1);
  EXPECT_EQ(mesh.frames[0].packed.count, 1080000);
  EXPECT_EQ(mesh.frames[0].triangles.count, 3 * 270000);
  EXPECT_EQ(mesh.colours.count, 2);
}

TEST_F(TextModelFile, MoreColoursThanAnIndexNamesFail) {
  std::string text = "DDDA 1.0 0 256";
  for (int i = 0; i < 256; ++i) text += " " + std::to_string(i) + " 0 0 3 0 0 0 0 0 0";
  text += " 1 1 0 0 0";
  MeshObjectX mesh;
  EXPECT_FALSE(Read(text, mesh));  // 256 colours and the fan marker
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"# read error", Path("model.ddd")}));
  text = "DDDA 1.0 0 255";
  for (int i = 0; i < 255; ++i) text += " " + std::to_string(i) + " 0 0 3 0 0 0 0 0 0";
  text += " 1 1 0 0 0";
  ASSERT_TRUE(Read(text, mesh));
  EXPECT_EQ(mesh.colours.count, 256);
  EXPECT_EQ(mesh.frames[0].packed[255 * 4 - 1].colourIndex, 255);
}

}  // namespace
