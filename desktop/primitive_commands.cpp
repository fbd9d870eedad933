/*
 * Forwards the script's drawing commands, whose numbers arrive as doubles, to the renderer held in
 * engineSettings. Coordinates become float or int32 and colours pass through ToColor. Every
 * command does nothing while no renderer is set, and READPIXEL then answers 0. A polygon takes
 * three calls in order: BEGINPOLYGON, one ADDPOLYVERTEX per vertex, then FINISHPOLYGON.
 */
#include "desktop/primitive_commands.h"

#include "core/basic_number.h"
#include "core/engine_settings.h"
#include "desktop/renderer/zeza_ro_zaderozi.h"

void DRAWDOT(double x, double y, double color) {
  if (!engineSettings.renderer) return;
  engineSettings.renderer->DrawDot(ToFloat(x), ToFloat(y), ToColor(color));
}

void PLOTLINE(double x1, double y1, double x2, double y2, double color) {
  if (!engineSettings.renderer) return;
  engineSettings.renderer->DrawLine(ToFloat(x1), ToFloat(y1),
                                    ToFloat(x2), ToFloat(y2), ToColor(color));
}

void FILLRECTANGLE(double x, double y, double w, double h, double color) {
  if (!engineSettings.renderer) return;
  engineSettings.renderer->FillRect(ToFloat(x), ToFloat(y),
                                    ToFloat(w), ToFloat(h), ToColor(color));
}

double READPIXEL(double x, double y) {
  if (!engineSettings.renderer) return 0;
  return engineSettings.renderer->ReadPixel(ToInt32(x), ToInt32(y));
}

void BEGINPOLYGON(double n) {
  const int32_t sprite = ToInt32(n);
  // Numbers at or past kSpriteCount begin no polygon at all, so the vertices and FINISHPOLYGON
  // that follow act on whatever state the renderer already has.
  if (!engineSettings.renderer || sprite >= kSpriteCount) return;
  // Every negative number collapses to -1: -5 arrives as -1, while 3 passes through unchanged.
  engineSettings.renderer->BeginPolygon(sprite < 0 ? -1 : sprite);
}

void ADDPOLYVERTEX(double x, double y, double tx, double ty, double color) {
  if (!engineSettings.renderer) return;
  engineSettings.renderer->AddPolygonVertex(ToInt32(x), ToInt32(y), ToFloat(tx),
                                            ToFloat(ty), ToColor(color));
}

void FINISHPOLYGON() {
  if (engineSettings.renderer) engineSettings.renderer->DrawPolygon();
}
