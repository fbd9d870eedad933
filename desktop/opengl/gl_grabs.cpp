// Grabbing the screen into sprites, the key colour probe, saving images.
#include <GL/gl.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "desktop/image/image_saving.h"
#include "desktop/image/rgba_image.h"
#include "desktop/opengl/gl_entry_points.h"
#include "desktop/opengl/gl_renderer.h"

namespace {

// Smallest texture side a grab ever gets.
constexpr int32_t kSmallestGrabSide = 32;
constexpr int32_t kProbeAt = 4;

// Doubles from 32 until the side covers pixels or reaches largest; e.g. 100 pixels gives 128, 20
// gives 32.
int32_t GrabSideFor(int32_t pixels, int32_t largest) {
  int32_t side = kSmallestGrabSide;
  while (side < pixels && side < largest) side *= 2;
  return side;
}

// Saturates, so a 64-bit row computed from extreme y or h still fits a GLint.
GLint ClampToGlInt(int64_t value) {
  return static_cast<GLint>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// Leaves the texture binding of unit 0 as it was found.
class TextureBindingKeeper {
 public:
  // Records the binding on construction; the destructor binds it again.
  TextureBindingKeeper() { glGetIntegerv(GL_TEXTURE_BINDING_2D, &name_); }
  ~TextureBindingKeeper() { glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(name_)); }
  TextureBindingKeeper(const TextureBindingKeeper&) = delete;
  TextureBindingKeeper& operator=(const TextureBindingKeeper&) = delete;

 private:
  GLint name_ = 0;
};

// Writes one pixel exactly, alpha included, whatever the blend mode: a
// one-pixel scissored clear.
void PutPixelBack(GLint x, GLint y, const uint8_t rgba[4]) {
  GLfloat clearColour[4];
  GLint box[4];
  // Clear colour, scissor box and scissor enable are saved first so the clear changes only that
  // one pixel and nothing else is left altered.
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
  glGetIntegerv(GL_SCISSOR_BOX, box);
  const GLboolean scissored = glIsEnabled(GL_SCISSOR_TEST);
  glEnable(GL_SCISSOR_TEST);
  glScissor(x, y, 1, 1);
  glClearColor(rgba[0] / 255.0f, rgba[1] / 255.0f, rgba[2] / 255.0f, rgba[3] / 255.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
  glScissor(box[0], box[1], box[2], box[3]);
  if (!scissored) glDisable(GL_SCISSOR_TEST);
}

}  // namespace

int32_t GlRenderer::GrabScreenToSprite(int32_t n, int32_t x, int32_t y, int32_t w, int32_t h) {
  // Every path, this one included, returns 1.
  if (!IsSpriteNumber(n)) return 1;
  const int32_t largest = MaxTextureSide();
  w = std::clamp(w, 0, largest);
  h = std::clamp(h, 0, largest);
  const int32_t tw = GrabSideFor(w, largest);
  const int32_t th = GrabSideFor(h, largest);
  SpriteRecord& sprite = sprites[n];
  GlSpriteTextures& names = spriteTextures[n];
  ForgetSpriteContents(n);  // the texture gets another picture
  // A texture of the same size is reused; otherwise both names are deleted and a new texture
  // without data is made.
  if (sprite.textureWidth == tw && sprite.textureHeight == th && names.texture != 0) {
    glBindTexture(GL_TEXTURE_2D, names.texture);
  } else {
    if (names.texture) glDeleteTextures(1, &names.texture);
    if (names.mipTexture) glDeleteTextures(1, &names.mipTexture);
    names.mipTexture = 0;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glGenTextures(1, &names.texture);
    glBindTexture(GL_TEXTURE_2D, names.texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tw, th, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
  }
  // Alpha bits are queried once and cached; a surface without alpha keeps the value 0, so it is
  // queried again on every grab.
  if (frameBufferAlphaBits == 0) glGetIntegerv(GL_ALPHA_BITS, &frameBufferAlphaBits);
  const GLint sourceX = x;
  // Screen rows count from the bottom, so the grab's lowest row is height - y - h; e.g. height
  // 480, y 10, h 100 gives 370.
  const GLint sourceY = ClampToGlInt(int64_t{height} - y - h);
  if (frameBufferAlphaBits != 0) {
    // With an alpha channel the screen copies straight into the texture; only its w×h corner is
    // written.
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, sourceX, sourceY, w, h);
  } else {
    // Without one, the whole tw×th area is read back and every pixel matching the stored key gets
    // alpha 0, turning it transparent.
    const size_t bytes = static_cast<size_t>(tw) * static_cast<size_t>(th) * 4;
    // The buffer only grows; if allocation fails the old buffer stays, and if it is too small the
    // texture keeps its former contents.
    if (bytes > grabBufferBytes) {
      uint8_t* grown = new (std::nothrow) uint8_t[bytes];
      if (grown) {
        delete[] grabBuffer;
        grabBuffer = grown;
        grabBufferBytes = bytes;
      }
    }
    if (bytes <= grabBufferBytes) {
      std::memset(grabBuffer, 0, bytes);
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
      glReadPixels(sourceX, sourceY, tw, th, GL_BGRA, GL_UNSIGNED_BYTE, grabBuffer);
      const uint32_t key = ProbeKeyColor();
      for (uint8_t* p = grabBuffer; p < grabBuffer + bytes; p += 4) {
        // BGRA order: p[2] is red, p[1] green, p[0] blue.
        if (MatchesStoredKey(key, p[2], p[1], p[0])) p[3] = 0;
      }
      glBindTexture(GL_TEXTURE_2D, names.texture);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tw, th, 0, GL_BGRA, GL_UNSIGNED_BYTE, grabBuffer);
    }
  }
  sprite.textureWidth = static_cast<int16_t>(tw);
  sprite.textureHeight = static_cast<int16_t>(th);
  // The image size is the grabbed part; the texture may be larger.
  sprite.imageWidth = static_cast<int16_t>(w);
  sprite.imageHeight = static_cast<int16_t>(h);
  return 1;
}

void GlRenderer::FreeGrabBuffer() {
  // Pointer null and size zero, so the next grab allocates afresh.
  delete[] grabBuffer;
  grabBuffer = nullptr;
  grabBufferBytes = 0;
}

// Draws the key colour at (4, 4) of the drawing area and reads back what
// the surface stored, at the very pixel the dot went to; then puts the
// pixel back as it was. Blending is off meanwhile, so the answer is the
// key's stored form in every blend mode.
uint32_t GlRenderer::ProbeKeyColor() {
  // Key 0 gives 0 and kNoColorKey gives kNoStoredKey without touching the surface.
  if (spriteKeyColor == 0) return 0;
  if (spriteKeyColor == kNoColorKey) return kNoStoredKey;
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  // With an empty viewport nothing can be drawn, so the key is split into bytes directly: low byte
  // red, then green, then blue.
  if (viewport[2] < 1 || viewport[3] < 1) {
    return StoredKeyFromColor(static_cast<uint8_t>(spriteKeyColor & 0xFF),
                              static_cast<uint8_t>((spriteKeyColor >> 8) & 0xFF),
                              static_cast<uint8_t>((spriteKeyColor >> 16) & 0xFF));
  }
  // The probe sits at (4, 4), pulled inside a viewport narrower or shorter than 5.
  const int32_t px = std::min(kProbeAt, viewport[2] - 1);
  const int32_t py = std::min(kProbeAt, viewport[3] - 1);
  const GLint wx = viewport[0] + px;
  // Viewport rows count upward, so row py from the top is viewport[1] + viewport[3] - 1 - py; e.g.
  // y 0, height 480, py 4 gives 475.
  const GLint wy = viewport[1] + viewport[3] - 1 - py;
  const bool inFramebuffer = DrawingIntoFramebuffer();
  glReadBuffer(inFramebuffer ? GL_COLOR_ATTACHMENT0_EXT : GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  uint8_t saved[4] = {};
  // The pixel's former value is read before the dot overwrites it.
  glReadPixels(wx, wy, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, saved);
  const GLboolean blending = glIsEnabled(GL_BLEND);
  glDisable(GL_BLEND);
  DrawDot(static_cast<float>(px), static_cast<float>(py), spriteKeyColor);
  uint8_t stored[4] = {};
  glReadPixels(wx, wy, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, stored);
  PutPixelBack(wx, wy, saved);
  if (blending) glEnable(GL_BLEND);
  return StoredKeyFromColor(stored[0], stored[1], stored[2]);
}

bool GlRenderer::SaveSprite(int32_t n, const char* path) {
  if (!IsSpriteNumber(n)) return false;
  const SpriteRecord& sprite = sprites[n];
  // A sprite without a texture or size saves nothing.
  if (spriteTextures[n].texture == 0 || sprite.textureWidth < 1 || sprite.textureHeight < 1) {
    return false;
  }
  const size_t bytes =
      static_cast<size_t>(sprite.textureWidth) * static_cast<size_t>(sprite.textureHeight) * 3;
  std::unique_ptr<uint8_t[]> pixels(new (std::nothrow) uint8_t[bytes]);
  if (!pixels) return false;
  {
    TextureBindingKeeper keeper;
    glBindTexture(GL_TEXTURE_2D, spriteTextures[n].texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // The whole texture is read as BGR; SaveImage gets both the image and the texture sizes.
    glGetTexImage(GL_TEXTURE_2D, 0, GL_BGR, GL_UNSIGNED_BYTE, pixels.get());
  }
  return SaveImage(path, pixels.get(), sprite.imageWidth, sprite.imageHeight, sprite.textureWidth,
                   sprite.textureHeight);
}

bool GlRenderer::SaveScreen(const char* path) {
  if (width < 1 || height < 1) return false;
  const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 3;
  std::unique_ptr<uint8_t[]> pixels(new (std::nothrow) uint8_t[bytes]);
  if (!pixels) return false;
  // Inside a framebuffer object the screen is read, not the target.
  const bool inFramebuffer = DrawingIntoFramebuffer();
  if (inFramebuffer) glEntryPoints.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // Reads width×height pixels, three bytes each, with no row padding.
  glReadPixels(0, 0, width, height, GL_BGR, GL_UNSIGNED_BYTE, pixels.get());
  if (inFramebuffer) {
    // The current target's framebuffer is bound again so later drawing still goes into it.
    glEntryPoints.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT,
                                       renderTargets[currentTarget].framebuffer);
  }
  return SaveImage(path, pixels.get(), width, height, width, height);
}
