/*
 * Implements every platform hook of ZezaROZaderozi as a no-op or a fixed answer, so tests can
 * drive the shared renderer logic against a VirtualClock without a screen. The few calls that
 * tests inspect are recorded in public members: viewports, sprite binds and the vertices of the
 * last text draw. Message dispatch drains a counter, and ShowFrame does nothing but the shared
 * frame wait, which the using declaration also makes public.
 */
#pragma once
// A renderer that draws nothing and records what the shared logic asked of it.

#include <vector>

#include "desktop/renderer/zeza_ro_zaderozi.h"

class RecordingRenderer : public ZezaROZaderozi {
 public:
  using ZezaROZaderozi::ZezaROZaderozi;
  using ZezaROZaderozi::WaitForNextFrame;

  bool OpenScreen(int32_t, int32_t, int32_t, int32_t, int32_t) override { return true; }
  bool CloseScreen() override { return true; }
  bool SwitchToFullscreen() override {
    fullscreen = 1;
    return true;
  }
  bool SwitchToWindowed() override {
    fullscreen = 0;
    return true;
  }
  bool HideScreenWindow() override { return true; }
  // Returns the shared wait's result, so pacing tests measure only that logic.
  double ShowFrame() override { return WaitForNextFrame(); }
  bool PumpMessages() override { return true; }
  // Reports one message per call until pendingMessages reaches zero, which lets tests see whether
  // the wait dispatches messages.
  bool DispatchOneMessage() override {
    if (pendingMessages == 0) return false;
    --pendingMessages;
    return true;
  }
  void SetViewport(int32_t x, int32_t y, int32_t w, int32_t h) override {
    viewports.push_back({x, y, w, h});
  }
  void ClearColourBuffer() override {}
  void CreateRenderTarget(int32_t, int32_t, int32_t, int32_t) override {}
  void SelectRenderTarget(int32_t) override {}
  void EndRenderTarget() override {}
  // Loads and saves report failure, so tests never touch files.
  bool LoadSprite(int32_t, const char*, int32_t, bool) override { return false; }
  // Freeing goes straight to the shared bookkeeping.
  void FreeSprite(int32_t n) override { MarkSpriteFree(n); }
  void BindSpriteTexture(int32_t n, int32_t, bool, const uint32_t*) override {
    // Sets boundSprite, which vertex building reads for texture coordinates.
    boundSprite = n;
    binds.push_back(n);
  }
  bool LoadFont(int32_t, const char*) override { return false; }
  void LoadDefaultFont(int32_t) override {}
  void DrawSprite(int32_t, float, float) override {}
  void DrawSpriteStretched(int32_t, float, float, float, float) override {}
  void DrawSpriteRotoZoom(int32_t, float, float, float, float) override {}
  void DrawAnimFrame(int32_t, int32_t, float, float) override {}
  void DrawAnimFrameStretched(int32_t, int32_t, float, float, float, float) override {}
  void DrawAnimFrameRotoZoom(int32_t, int32_t, float, float, float, float) override {}
  const uint8_t* CacheSpriteAlpha(int32_t, int32_t*, int32_t*) override { return nullptr; }
  void DrawTextVertices(PrimitiveMode) override {
    // Copies the vertices at draw time so tests can read them after the draw.
    drawnVertices.assign(textVertices.begin(), textVertices.end());
  }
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
  int32_t GrabScreenToSprite(int32_t, int32_t, int32_t, int32_t, int32_t) override { return 1; }
  // Tests set probedKey to choose what the key-colour probe finds.
  uint32_t ProbeKeyColor() override { return probedKey; }
  bool SaveSprite(int32_t, const char*) override { return false; }
  bool SaveScreen(const char*) override { return false; }
  void DrawBillboardSprite(int32_t, float, float, float, float) override {}
  void DrawText3D(int32_t, const char*, float, float, float, float) override {}

  struct Viewport {
    int32_t x, y, w, h;
  };
  std::vector<Viewport> viewports;
  std::vector<int32_t> binds;
  std::vector<TextVertex> drawnVertices;
  int pendingMessages = 0;
  uint32_t probedKey = 0;
};
