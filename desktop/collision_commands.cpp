/*
 * Collision commands pass sprite, frame and position numbers, converted by ToInt32, to the
 * renderer's pixel tests. Rectangles are tested here, one axis at a time. Without a renderer the
 * pixel tests give 0.
 */
#include "desktop/collision_commands.h"

#include <algorithm>

#include "core/basic_number.h"
#include "core/engine_settings.h"
#include "desktop/renderer/zeza_ro_zaderozi.h"

namespace {

// One side of a rectangle as [low, high].
struct Span {
  double low, high;
};

// A negative size reaches back from start: start 10 with size -4 gives [6, 10].
Span SpanOf(double start, double size) {
  return {std::min(start, start + size), std::max(start, start + size)};
}

// The intervals are closed, so touching edges meet: [0, 10] and [10, 20] share 10.
bool SpansMeet(Span a, Span b) { return std::max(a.low, b.low) <= std::min(a.high, b.high); }

}  // namespace

double SPRITESCOLLIDE(double sprite1, double x1, double y1, double sprite2, double x2, double y2) {
  ZezaROZaderozi* renderer = engineSettings.renderer;
  return FromFlag(renderer && renderer->SpritesCollide(ToInt32(sprite1), ToInt32(x1), ToInt32(y1),
                                                       ToInt32(sprite2), ToInt32(x2), ToInt32(y2)));
}

double FRAMESCOLLIDE(double sprite1, double frame1, double x1, double y1, double sprite2,
                     double frame2, double x2, double y2) {
  ZezaROZaderozi* renderer = engineSettings.renderer;
  return FromFlag(renderer &&
                  renderer->AnimFramesCollide(ToInt32(sprite1), ToInt32(frame1), ToInt32(x1),
                                              ToInt32(y1), ToInt32(sprite2), ToInt32(frame2),
                                              ToInt32(x2), ToInt32(y2)));
}

double RECTSOVERLAP(double x1, double y1, double w1, double h1, double x2, double y2, double w2,
                    double h2) {
  // Rectangles overlap only when both their x spans and their y spans meet.
  return FromFlag(SpansMeet(SpanOf(x1, w1), SpanOf(x2, w2)) &&
                  SpansMeet(SpanOf(y1, h1), SpanOf(y2, h2)));
}
