#pragma once
// The handheld renderer with its screen open on a device model of the
// test's own, and what its tests look at: the back buffer, the blitter's
// log, registers recorded as they are accessed, pictures on the card.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "desktop/image/png_writer.h"
#include "handheld/device/register_block.h"
#include "handheld/graphics/pixel_writers.h"
#include "handheld/graphics/screen_device.h"
#include "handheld/graphics/soft_renderer.h"
#include "tests/handheld/handheld_fixture.h"

// One register access.
struct RegisterAccess {
  bool write;
  uint32_t offset;
  uint32_t value;
  bool operator==(const RegisterAccess&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const RegisterAccess& a) {
  return out << (a.write ? "write " : "read ") << std::hex << a.offset << " " << a.value;
}

// Passes every access on to the block it stands before and records it.
// statusScript, when set, answers the display status register's reads.
class RecordingBlock : public RegisterBlock {
 public:
  explicit RecordingBlock(RegisterBlock* inner) : inner_(inner) {}

  uint16_t Read16(uint32_t offset) override {
    uint16_t v = inner_->Read16(offset);
    if (statusScript && offset == statusOffset) v = statusScript();
    accesses.push_back({false, offset, v});
    return v;
  }
  void Write16(uint32_t offset, uint16_t value) override {
    accesses.push_back({true, offset, value});
    inner_->Write16(offset, value);
  }
  uint32_t Read32(uint32_t offset) override {
    const uint32_t v = inner_->Read32(offset);
    accesses.push_back({false, offset, v});
    return v;
  }
  void Write32(uint32_t offset, uint32_t value) override {
    accesses.push_back({true, offset, value});
    inner_->Write32(offset, value);
  }

  std::vector<RegisterAccess> accesses;
  std::function<uint16_t()> statusScript;
  uint32_t statusOffset = 0x1182;

 private:
  RegisterBlock* inner_;
};

class GraphicsTest : public HandheldTest {
 protected:
  void SetUp() override {
    HandheldTest::SetUp();
    renderer_ = static_cast<SoftRenderer*>(&OpenScreen());
    Model().Blitter().log.clear();
  }

  SoftRenderer& R() { return *renderer_; }
  ScreenDevice& D() { return renderer_->screen; }
  uint16_t* Back() { return D().backBuffer; }
  uint16_t& Pixel(int32_t x, int32_t y) { return Back()[y * 320 + x]; }
  void FillBack(uint16_t colour) {
    for (int32_t i = 0; i < 320 * 240; ++i) Back()[i] = colour;
  }

  // Writes a picture (RGBA, rows from the top) as a PNG file in the current
  // folder of the card.
  void WritePicture(const std::string& name, int32_t w, int32_t h,
                    const std::function<uint32_t(int32_t, int32_t)>& rgba) {
    std::vector<uint8_t> bgra(static_cast<size_t>(w) * h * 4);
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) {
        const uint32_t c = rgba(x, y);  // 0xAABBGGRR
        uint8_t* p = &bgra[(static_cast<size_t>(y) * w + x) * 4];
        p[0] = static_cast<uint8_t>(c >> 16);
        p[1] = static_cast<uint8_t>(c >> 8);
        p[2] = static_cast<uint8_t>(c);
        p[3] = static_cast<uint8_t>(c >> 24);
      }
    }
    ASSERT_TRUE(WritePngFile(name.c_str(), bgra.data(), w, h));
  }

  // A sprite from a picture; true when it loaded.
  bool LoadPicture(int32_t n, int32_t w, int32_t h,
                   const std::function<uint32_t(int32_t, int32_t)>& rgba) {
    const std::string name = "sprite" + std::to_string(n) + ".png";
    WritePicture(name, w, h, rgba);
    return R().LoadSprite(n, name.c_str(), R().spriteKeyColor, false);
  }

 private:
  SoftRenderer* renderer_ = nullptr;
};

inline constexpr uint32_t kOpaque = 0xFF000000;
