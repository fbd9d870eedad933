/*
 * Reads the generated media the way the engine does and checks collisions on the engine's own
 * renderer. MediaImage reads each file once with the engine's image reader and caches it, handing
 * out MediaPicture views that point into that cache. One GameRenderer, made on first use and
 * registered as a gtest global environment, opens an offscreen GL screen lazily, loads each named
 * file as a sprite once and answers the collide calls. gtest calls its TearDown when the program
 * ends.
 */
#include "tests/mediagen/media_reading.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>

#include "desktop/image/read_image_file.h"
#include "desktop/opengl/gl_renderer.h"
#include "desktop/platform/offscreen_platform.h"
#include "tools/mediagen/media_files.h"

namespace {

// The key colour packed with red in the low byte, then green, then blue, the form passed as the
// key to ReadImageFile and LoadSprite.
constexpr int32_t kGameKey = kKeyColour.r | kKeyColour.g << 8 | kKeyColour.b << 16;
constexpr int32_t kFontKey = 0;
constexpr int kFrameSide = 48;

bool IsBmpName(const std::string& name) {
  return name.size() > 4 && name.substr(name.size() - 4) == ".bmp";
}

bool IsStripName(const std::string& name) {
  // Character strips and the defend strip are cut into 48 x 48 animation frames; other files load
  // whole.
  return name.rfind("chars/", 0) == 0 || name == "misc/defend.png";
}

// One GL renderer for the whole test program, its screen in an offscreen
// context; the error log it may write goes to a folder of its own.
class GameRenderer : public ::testing::Environment {
 public:
  static GameRenderer& Get() {
    // Registered on the first call. gtest takes ownership of the environment and calls TearDown
    // after all tests, so the pointer stays valid until then.
    static GameRenderer* instance =
        static_cast<GameRenderer*>(::testing::AddGlobalTestEnvironment(new GameRenderer));
    return *instance;
  }

  bool Ready() {
    // Opens at most once: after a failed Open, tried_ stays true and later calls return false
    // without trying again.
    if (!tried_) Open();
    return renderer_ != nullptr;
  }

  // The sprite of a media file, loaded on first use; -1 when it cannot be.
  int32_t SpriteOf(const std::string& name) {
    const auto found = sprites_.find(name);
    if (found != sprites_.end()) return found->second;
    // Sprite numbers follow load order, starting at 0. A failed load is not stored, so the next
    // load reuses its number and the failed name is tried again on its next use.
    const int32_t n = static_cast<int32_t>(sprites_.size());
    if (!Ready() || !renderer_->LoadSprite(n, MediaPath(name).c_str(), kGameKey, false)) {
      ADD_FAILURE() << "cannot load " << MediaPath(name);
      return -1;
    }
    // Strips get 48 x 48 frames, so frame numbers here match FrameOf's layout.
    if (IsStripName(name)) renderer_->SetAnimFrameSize(n, kFrameSide, kFrameSide);
    sprites_[name] = n;
    return n;
  }

  // Valid only after Ready returned true; the collide functions reach it only when both sprite
  // numbers are non-negative.
  ZezaROZaderozi& Renderer() { return *renderer_; }

  void TearDown() override {
    // The renderer goes before the platform it was built on, then the temporary folder is removed.
    renderer_.reset();
    platform_.reset();
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }

 private:
  void Open() {
    tried_ = true;
    char pattern[] = "/tmp/quorral-mediagen-XXXXXX";
    if (!mkdtemp(pattern)) return;
    folder_ = pattern;
    // Sends whatever the renderer writes to the temporary directory into this folder, which
    // TearDown removes.
    setenv("TMPDIR", folder_.c_str(), 1);
    platform_ = std::make_unique<OffscreenPlatform>();
    if (!platform_->Ready()) return;
    auto renderer = std::make_unique<GlRenderer>(*platform_);
    // renderer_ stays null unless the 320 x 240 screen opens, and that is what Ready reports.
    if (renderer->OpenScreen(320, 240, 0, 60, 0)) renderer_ = std::move(renderer);
  }

  bool tried_ = false;
  std::string folder_;
  std::unique_ptr<OffscreenPlatform> platform_;
  std::unique_ptr<GlRenderer> renderer_;
  std::map<std::string, int32_t> sprites_;
};

}  // namespace

MediaPicture::MediaPicture(const RgbaImage& image, int x, int y, int w, int h)
    : width(w), height(h), image_(&image), x_(x), y_(y) {}

std::string MediaPath(const std::string& name) { return std::string(QUORRAL_MEDIA_DIR) + "/" + name; }

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

MediaPicture MediaImage(const std::string& name) {
  static std::map<std::string, std::unique_ptr<RgbaImage>> cache;
  // Each entry is a unique_ptr, so the image a MediaPicture points to keeps its address as the map
  // grows. A failed read still leaves an image cached, so the failure is reported only on the
  // first call for that name.
  std::unique_ptr<RgbaImage>& image = cache[name];
  if (!image) {
    image = std::make_unique<RgbaImage>();
    if (!ReadImageFile(*image, MediaPath(name).c_str(), IsBmpName(name) ? kFontKey : kGameKey)) {
      ADD_FAILURE() << "cannot read " << MediaPath(name);
    }
  }
  return MediaPicture(*image, 0, 0, image->width, image->height);
}

MediaPicture FrameOf(const MediaPicture& strip, int frame) {
  const int perRow = strip.width / kFrameSide;
  // Frames run left to right, then down. On a 288-wide strip perRow is 6, so frame 49 starts at
  // (48, 384).
  return strip.Part((frame % perRow) * kFrameSide, (frame / perRow) * kFrameSide, kFrameSide,
                    kFrameSide);
}

bool GameRendererReady() { return GameRenderer::Get().Ready(); }

bool MediaSpritesCollide(const std::string& a, int xa, int ya, const std::string& b, int xb, int yb) {
  GameRenderer& game = GameRenderer::Get();
  const int32_t first = game.SpriteOf(a);
  const int32_t second = game.SpriteOf(b);
  // Short-circuiting keeps Renderer from being used when either load failed.
  return first >= 0 && second >= 0 && game.Renderer().SpritesCollide(first, xa, ya, second, xb, yb);
}

bool MediaFramesCollide(const std::string& a, int frameA, int xa, int ya, const std::string& b,
                        int frameB, int xb, int yb) {
  GameRenderer& game = GameRenderer::Get();
  const int32_t first = game.SpriteOf(a);
  const int32_t second = game.SpriteOf(b);
  return first >= 0 && second >= 0 &&
         game.Renderer().AnimFramesCollide(first, frameA, xa, ya, second, frameB, xb, yb);
}
