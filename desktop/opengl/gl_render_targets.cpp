// Render targets: drawing into a sprite, through a framebuffer object when
// the driver has them, else on the back buffer with the hidden screen area
// kept in the scratch sprite.
#include <GL/gl.h>

#include <algorithm>

#include "desktop/image/rgba_image.h"
#include "desktop/image/sprite_texture.h"
#include "desktop/opengl/gl_entry_points.h"
#include "desktop/opengl/gl_renderer.h"

namespace {

// Framebuffer use needs every one of these entry points.
bool HaveFramebufferEntryPoints() {
  const GlEntryPoints& gl = glEntryPoints;
  return gl.glGenFramebuffersEXT && gl.glGenRenderbuffersEXT && gl.glBindRenderbufferEXT &&
         gl.glRenderbufferStorageEXT && gl.glCheckFramebufferStatusEXT && gl.glBindFramebufferEXT &&
         gl.glFramebufferTexture2DEXT && gl.glFramebufferRenderbufferEXT &&
         gl.glDeleteFramebuffersEXT && gl.glDeleteRenderbuffersEXT;
}

// Leaves the target's framebuffer and depth renderbuffer bound, with texture as colour attachment
// and the renderbuffer as depth.
void AttachTo(const RenderTarget& target, uint32_t texture) {
  const GlEntryPoints& gl = glEntryPoints;
  gl.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, target.framebuffer);
  gl.glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, target.depthBuffer);
  gl.glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, texture,
                               0);
  gl.glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
                                  target.depthBuffer);
}

}  // namespace

bool GlRenderer::HasFramebufferObject(const RenderTarget& target) {
  // A target has a framebuffer object exactly when its size is non-zero, which CreateFramebuffer
  // sets only on success.
  return target.width != 0 && target.height != 0 && glEntryPoints.glBindFramebufferEXT;
}

bool GlRenderer::DrawingIntoFramebuffer() const {
  return currentTarget >= 0 && currentTarget < kRenderTargetCount &&
         HasFramebufferObject(renderTargets[currentTarget]);
}

// The framebuffer made here is the one tested for completeness, with its
// attachments in place; whatever was bound before is bound again.
bool GlRenderer::CreateFramebuffer(RenderTarget& target, int32_t w, int32_t h,
                                   uint32_t colourTexture) {
  // An existing framebuffer is freed before a new one is made.
  if (target.width != 0 || target.height != 0) DestroyFramebuffer(target);
  if (!HaveFramebufferEntryPoints()) return false;
  const GlEntryPoints& gl = glEntryPoints;
  GLint previousFramebuffer = 0;
  GLint previousRenderbuffer = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &previousFramebuffer);
  glGetIntegerv(GL_RENDERBUFFER_BINDING_EXT, &previousRenderbuffer);
  gl.glGenFramebuffersEXT(1, &target.framebuffer);
  gl.glGenRenderbuffersEXT(1, &target.depthBuffer);
  gl.glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, target.depthBuffer);
  // Depth storage matches the colour texture's size.
  gl.glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT24, w, h);
  AttachTo(target, colourTexture);
  const GLenum status = gl.glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
  // Previous bindings return before the status is acted on, in both outcomes.
  gl.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, static_cast<GLuint>(previousFramebuffer));
  gl.glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, static_cast<GLuint>(previousRenderbuffer));
  // An incomplete framebuffer is deleted and the size stays zero, so the target falls back to the
  // back buffer.
  if (status != GL_FRAMEBUFFER_COMPLETE_EXT) {
    gl.glDeleteFramebuffersEXT(1, &target.framebuffer);
    gl.glDeleteRenderbuffersEXT(1, &target.depthBuffer);
    target.framebuffer = 0;
    target.depthBuffer = 0;
    return false;
  }
  target.width = w;
  target.height = h;
  return true;
}

bool GlRenderer::AttachFramebufferTexture(RenderTarget& target, uint32_t texture) {
  if (!HasFramebufferObject(target)) return false;
  AttachTo(target, texture);
  return true;
}

bool GlRenderer::UnbindFramebuffer(RenderTarget& target) {
  if (!HasFramebufferObject(target)) return false;
  glEntryPoints.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  glEntryPoints.glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
  return true;
}

void GlRenderer::DestroyFramebuffer(RenderTarget& target) {
  if (target.width == 0 && target.height == 0) return;
  // Without the delete entry points nothing is freed and the target keeps its size.
  if (!glEntryPoints.glDeleteFramebuffersEXT || !glEntryPoints.glDeleteRenderbuffersEXT) return;
  glEntryPoints.glDeleteFramebuffersEXT(1, &target.framebuffer);
  glEntryPoints.glDeleteRenderbuffersEXT(1, &target.depthBuffer);
  target = RenderTarget{};
}

void GlRenderer::CreateRenderTarget(int32_t s, int32_t n, int32_t w, int32_t h) {
  if (s < 0 || s >= kRenderTargetCount || !IsSpriteNumber(n)) return;
  const int32_t largest = MaxTextureSide();
  w = std::clamp(w, 0, largest);
  h = std::clamp(h, 0, largest);
  // Each clamped side is turned into its texture side by TextureSideFor.
  const int32_t tw = TextureSideFor(w);
  const int32_t th = TextureSideFor(h);
  // Sprite n is emptied before a blank tw×th texture is uploaded into it.
  FreeSprite(n);
  RgbaImage blank;
  if (!SizeImage(blank, tw, th)) return;
  if (!UploadSpriteTexture(blank, 0, 0, 0, 0, &spriteTextures[n].texture, nullptr, false, false)) {
    return;
  }
  SpriteRecord& sprite = sprites[n];
  sprite.imageWidth = static_cast<int16_t>(w);
  sprite.imageHeight = static_cast<int16_t>(h);
  sprite.textureWidth = static_cast<int16_t>(tw);
  sprite.textureHeight = static_cast<int16_t>(th);
  RenderTarget& target = renderTargets[s];
  // Without a framebuffer object the target still works, on the back buffer.
  CreateFramebuffer(target, tw, th, spriteTextures[n].texture);
  // Set even when the framebuffer failed, so the target is usable on the back buffer.
  target.sprite = n;
}

void GlRenderer::SelectRenderTarget(int32_t s) {
  if (s < 0 || s >= kRenderTargetCount) return;
  RenderTarget& target = renderTargets[s];
  // A target with no sprite is ignored.
  if (target.sprite < 0) return;
  // An active target is finished first, and drawing goes back to the whole screen.
  if (currentTarget >= 0) {
    FinishRenderTarget();
    SetViewport(0, 0, 0, 0);
  }
  currentTarget = s;
  const int32_t n = target.sprite;
  ForgetSpriteContents(n);  // it is drawn into from here on
  const int32_t w = sprites[n].imageWidth;
  const int32_t h = sprites[n].imageHeight;
  const bool framebuffer = HasFramebufferObject(target);
  if (framebuffer) AttachFramebufferTexture(target, spriteTextures[n].texture);
  // SetViewport places the box at height - h from the screen's height, which is wrong inside the
  // texture; the framebuffer path puts it back at row 0.
  SetViewport(0, 0, w, h);
  if (framebuffer) {
    // The image lies in the texture's first h rows.
    glViewport(0, 0, w, h);
    return;
  }
  // On the back buffer, the screen area is saved in ScratchSprite, cleared to the key colour, and
  // the sprite's present picture drawn there, so drawing continues on it.
  GrabScreenToSprite(ScratchSprite, 0, 0, w, h);
  FillRect(0, 0, static_cast<float>(w), static_cast<float>(h), spriteKeyColor);
  DrawSprite(n, 0, 0);
}

void GlRenderer::FinishRenderTarget() {
  if (currentTarget < 0 || currentTarget >= kRenderTargetCount) return;
  RenderTarget& target = renderTargets[currentTarget];
  if (HasFramebufferObject(target)) {
    UnbindFramebuffer(target);
    ForgetSpriteContents(target.sprite);  // drawn into since it was selected
    return;
  }
  const int32_t n = target.sprite;
  // On the back buffer, the drawn area goes into the target's sprite, then the area is cleared
  // with colour 0 and the saved screen drawn back from ScratchSprite.
  GrabScreenToSprite(n, 0, 0, sprites[n].imageWidth, sprites[n].imageHeight);
  FillRect(0, 0, sprites[n].textureWidth, sprites[n].textureHeight, 0);
  DrawSprite(ScratchSprite, 0, 0);
}

// Always ends with drawing on the whole screen and no target selected.
void GlRenderer::EndRenderTarget() {
  FinishRenderTarget();
  SetViewport(0, 0, 0, 0);
  currentTarget = -1;
}
