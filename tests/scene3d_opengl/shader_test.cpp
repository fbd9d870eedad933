// Shader slots on the offscreen context: a uniform read back as a colour,
// the stages and their files, the compiler's messages, no shader support.
#include <gtest/gtest.h>

#include <fstream>

#include "desktop/opengl/gl_entry_points.h"
#include "desktop/primitive_commands.h"
#include "scene3d/scene3d_commands.h"
#include "scene3d/shader_commands.h"
#include "tests/scene3d_opengl/scene_fixture.h"

namespace {

constexpr const char* kLevelIntoRed = "uniform float level;\nvoid main() { gl_FragColor = vec4(level, 0.0, 0.0, 1.0); }\n";
constexpr const char* kBroken = "void main() { gl_FragColor = nothing; }\n";

std::vector<std::string> messages;
void Collect(const char* text) { messages.emplace_back(text); }

class ShaderTest : public SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    messages.clear();
  }
  std::string Source(const std::string& name, const char* text) {
    const std::string path = Path(name);
    std::ofstream(path) << text;
    return path;
  }
};

TEST_F(ShaderTest, AFragmentStageAloneLinksAndTakesItsUniform) {
  ASSERT_EQ(LOADSHADER(4, "", Source("red.frag", kLevelIntoRed).c_str()), 1.0);
  EXPECT_EQ(Scene().shaders[4].vertexShader, 0u);
  USESHADER(4);
  SETSHADERFLOAT("level", 0.5);
  SETSHADERFLOAT("no such name", 0.25);  // ignored
  FILLRECTANGLE(10, 10, 20, 20, 0xFFFFFF);
  const uint32_t red = Pixel(15, 15) & 0xFF;
  EXPECT_NEAR(static_cast<int>(red), 128, 1);
  EXPECT_EQ(Pixel(15, 15) >> 8, 0u);
  // Slot 300 is the fixed pipeline; a float then goes nowhere.
  USESHADER(300);
  SETSHADERFLOAT("level", 1.0);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  FILLRECTANGLE(40, 10, 20, 20, 0xFF00FF);
  EXPECT_EQ(Pixel(45, 15), 0xFF00FFu);
  EXPECT_TRUE(LogLines().empty());
}

TEST_F(ShaderTest, LoadingASlotAgainDeletesWhatItHeld) {
  const std::string frag = Source("red.frag", kLevelIntoRed);
  ASSERT_EQ(LOADSHADER(2, "", frag.c_str()), 1.0);
  const uint32_t first = Scene().shaders[2].program;
  ASSERT_EQ(LOADSHADER(2, "", frag.c_str()), 1.0);
  EXPECT_NE(Scene().shaders[2].program, first);
  while (glGetError() != GL_NO_ERROR) {
  }
  GLint status = 0;
  glEntryPoints.glGetObjectParameterivARB(first, GL_OBJECT_DELETE_STATUS_ARB, &status);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_INVALID_VALUE));  // no such object any more
  Scene().DeleteShader(2);
  EXPECT_EQ(Scene().shaders[2].program, 0u);
  EXPECT_EQ(Scene().shaders[2].fragmentShader, 0u);
  Scene().DeleteShader(255);  // nothing
}

TEST_F(ShaderTest, MissingFilesLoadNothingAndSayNothing) {
  EXPECT_EQ(LOADSHADER(1, Path("none.vert").c_str(), Path("none.frag").c_str()), 0.0);
  EXPECT_EQ(Scene().shaders[1].program, 0u);
  EXPECT_EQ(Scene().shaders[1].vertexShader, 0u);
  EXPECT_TRUE(LogLines().empty());
  EXPECT_EQ(LOADSHADER(255, "", Source("red.frag", kLevelIntoRed).c_str()), 0.0);
}

TEST_F(ShaderTest, ACompileErrorLogsTheDriversTextUnchanged) {
  // The driver's own words for this source.
  const GLhandleARB probe = glEntryPoints.glCreateShaderObjectARB(GL_FRAGMENT_SHADER_ARB);
  const GLcharARB* source = kBroken;
  glEntryPoints.glShaderSourceARB(probe, 1, &source, nullptr);
  glEntryPoints.glCompileShaderARB(probe);
  char expected[4096] = {};
  glEntryPoints.glGetInfoLogARB(probe, sizeof expected, nullptr, expected);
  glEntryPoints.glDeleteObjectARB(probe);
  ASSERT_NE(expected[0], '\0');

  EXPECT_EQ(LOADSHADER(3, "", Source("broken.frag", kBroken).c_str()), 0.0);
  // The compile's text exactly as the driver gave it (its own line end
  // included) and the log's CR LF; then the failed link's own.
  const std::vector<std::string> lines = LogLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], expected);
}

TEST_F(ShaderTest, AnEmptyInfoLogReachesTheSinkAsAnEmptyText) {
  // A shader never compiled fails its status and has no log at all.
  const GLhandleARB fresh = glEntryPoints.glCreateShaderObjectARB(GL_FRAGMENT_SHADER_ARB);
  EXPECT_FALSE(Scene().CheckShaderStatus(fresh, true, Collect));
  EXPECT_EQ(messages, (std::vector<std::string>{""}));
  EXPECT_FALSE(Scene().CheckShaderStatus(fresh, true, nullptr));
  glEntryPoints.glDeleteObjectARB(fresh);
}

class NoShaderSupport : public ShaderTest {
 protected:
  void SetUp() override {
    deniedEntryPoints = {"glCreateShaderObjectARB"};
    ShaderTest::SetUp();
  }
};

TEST_F(NoShaderSupport, TwoLoadsLogTheMissingSupportOnce) {
  const std::string frag = Source("red.frag", kLevelIntoRed);
  EXPECT_EQ(LOADSHADER(1, "", frag.c_str()), 0.0);
  EXPECT_EQ(LOADSHADER(1, "", frag.c_str()), 0.0);
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"No OpenGL 2.0 Shader Support"}));
  USESHADER(1);
  SETSHADERFLOAT("level", 1);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
