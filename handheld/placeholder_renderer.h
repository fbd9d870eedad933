#pragma once
// PlaceholderRenderer: the handheld renderer until the handheld's own
// drawing exists. It opens the screen (upper memory, the display and
// blitter registers, the two frame buffers), and each frame flips to the
// back buffer at the display's sync, clears the new back buffer with the
// blitter and waits for the frame's due time on the frame clock. It draws
// nothing: every drawing operation is empty and every load fails.

#include <cstdint>

#include "handheld/handheld_renderer.h"

class RegisterBlock;

inline constexpr uint32_t kFrameBufferA = 0x3101000;
inline constexpr uint32_t kFrameBufferB = 0x3381000;
inline constexpr uint32_t kFrameBufferBytes = 320 * 240 * 2;

class PlaceholderRenderer : public HandheldRenderer {
 public:
  PlaceholderRenderer() = default;

  // Opens the screen and takes the first due time; false, after a message,
  // when upper memory or the registers cannot be had.
  bool OpenScreen(int32_t width, int32_t height, int32_t bitsPerPixel, int32_t framesPerSecond,
                  int32_t multisampleCount) override;
  bool CloseScreen() override { return true; }
  bool SwitchToFullscreen() override;
  bool SwitchToWindowed() override;
  bool HideScreenWindow() override { return true; }
  bool ChangeScreenMode(int32_t, int32_t, int32_t, int32_t) override { return true; }

  // Flips, clears and waits; the milliseconds waited plus 1.
  double ShowFrame() override;
  bool PumpMessages() override { return true; }
  bool DispatchOneMessage() override { return false; }
  void SetViewport(int32_t x, int32_t y, int32_t w, int32_t h) override;
  void ClearColourBuffer() override { ClearScreenBuffer(); }

  void ClearScreenBuffer() override;
  void SetBlendLevel(int32_t level) override { blendLevel = level; }
  RegisterBlock* DisplayRegisters() override { return display_; }

  void CreateRenderTarget(int32_t, int32_t, int32_t, int32_t) override {}
  void SelectRenderTarget(int32_t) override {}
  void EndRenderTarget() override {}
  bool LoadSprite(int32_t, const char*, int32_t, bool) override { return false; }
  void FreeSprite(int32_t n) override;
  void BindSpriteTexture(int32_t n, int32_t m, bool, const uint32_t*) override;
  bool LoadFont(int32_t, const char*) override { return false; }
  void LoadDefaultFont(int32_t) override {}
  int32_t DrawText(int32_t, const char*, float, float, float) override { return 0; }
  void DrawSprite(int32_t, float, float) override {}
  void DrawSpriteStretched(int32_t, float, float, float, float) override {}
  void DrawSpriteRotoZoom(int32_t, float, float, float, float) override {}
  void DrawAnimFrame(int32_t, int32_t, float, float) override {}
  void DrawAnimFrameStretched(int32_t, int32_t, float, float, float, float) override {}
  void DrawAnimFrameRotoZoom(int32_t, int32_t, float, float, float, float) override {}
  void DrawTextVertices(PrimitiveMode) override {}
  const uint8_t* CacheSpriteAlpha(int32_t, int32_t* w, int32_t* h) override;
  void SetBlendMode(float) override {}
  void DrawDot(float, float, int32_t) override {}
  void DrawLine(float, float, float, float, int32_t) override {}
  void FillRect(float, float, float, float, int32_t) override {}
  uint32_t ReadPixel(int32_t, int32_t) override { return 0; }
  void DrawPolygon() override {}
  bool LoadBackground(int32_t, const char*) override { return false; }
  void DrawBackground(int32_t) override {}
  void FreeBackground(int32_t) override {}
  void GrabScreenToBackground(int32_t) override {}
  int32_t GrabScreenToSprite(int32_t, int32_t, int32_t, int32_t, int32_t) override { return 0; }
  uint32_t ProbeKeyColor() override;
  bool SaveSprite(int32_t, const char*) override { return false; }
  bool SaveScreen(const char*) override { return false; }
  void DrawBillboardSprite(int32_t, float, float, float, float) override {}
  void DrawText3D(int32_t, const char*, float, float, float, float) override {}

  int32_t blendLevel = 0;
  // The buffers as this program sees them, and the physical addresses the
  // display and the blitter take.
  uint16_t* frontBuffer = nullptr;
  uint16_t* backBuffer = nullptr;
  uint32_t frontPhysical = kFrameBufferA;
  uint32_t backPhysical = kFrameBufferB;

 private:
  bool MapScreen();
  void FlipScreenBuffers();
  void RunBlitter();
  void WaitForBlitter();
  // Polls the display's sync bit until it reads as wanted (bounded, so a
  // display that stopped cannot hang the program).
  void WaitForSync(bool set);

  RegisterBlock* display_ = nullptr;
  RegisterBlock* blitter_ = nullptr;
};
