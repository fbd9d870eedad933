// The desktop's 3D back end on the offscreen context: the textures of a
// world are GL textures, and the slot deletes them when it is loaded anew.

#include <GL/gl.h>

#include <fstream>

#include "core/engine_settings.h"
#include "scene3d/object_commands.h"
#include "scene3d/opengl/gl_zuvazede3z.h"
#include "tests/desktop/engine_fixture.h"
#include "tests/image/support/bmp_builder.h"
#include "tests/scene3d/support/model_bytes.h"

namespace {

// Runs against a running engine so that LOADOBJECT reaches its 3D scene, with input files written
// into the fixture's folder.
class Scene3dBackEndTest : public RunningEngineFixture {
 protected:
  void Write(const std::string& name, const std::string& bytes) const {
    // Binary mode keeps the world file's CR LF line ends byte for byte.
    std::ofstream(folder + "/" + name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
};

TEST_F(Scene3dBackEndTest, WorldTexturesAreGlTexturesTheSlotDeletes) {
  BmpPicture picture;
  picture.width = 3;
  picture.height = 2;
  picture.colours.assign(6, Rgb{200, 10, 10});
  const std::vector<uint8_t> bmp = BuildBmp(picture);
  Write("wall.bmp", std::string(bmp.begin(), bmp.end()));
  Write("box.ddd", ListModel(7, 1).Bytes());
  Write("w.ddw", ";DDW\r\n[textures]\r\ncount=1\r\n1=wall.bmp\r\n[objects]\r\ncount=1\r\n1=box.ddd\r\n");

  // The world file names one texture and one model, and loading it into slot 3 uploads the BMP as
  // a GL texture.
  ASSERT_EQ(LOADOBJECT((folder + "/w.ddw").c_str(), 3), 1.0);
  auto& scene = static_cast<GlZuvazede3Z&>(*engineSettings.scene3d);
  ASSERT_EQ(scene.slots[3].textures.count, 1);
  const GLuint texture = scene.slots[3].textures[0];
  EXPECT_TRUE(glIsTexture(texture));
  EXPECT_EQ(scene.slots[3].meshes[0].frames[0].triangles.count, 6);

  // Loading another file into slot 3 must delete the world's texture, so the old name is no longer
  // a texture.
  ASSERT_EQ(LOADOBJECT((folder + "/box.ddd").c_str(), 3), 1.0);
  EXPECT_FALSE(glIsTexture(texture));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
