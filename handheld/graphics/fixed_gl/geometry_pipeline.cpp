/*
 * Carries batches of shaded vertices through clipping, projection and culling to the rasterizer. A
 * draw call sets the primitive mode and runs the vertex processor chosen by UseShader. The
 * processor fills slots with AllocVertex and appends slot numbers with AddIndex, which flushes
 * once the mode's threshold is reached. Each flush clips the whole index list in place, projects
 * every slot the list uses once, hands the survivors over, then empties the slots and the list.
 * SetViewport and SetDepthRange should run before drawing, since projection reads what they store.
 */
#include "handheld/graphics/fixed_gl/geometry_pipeline.h"

#include "handheld/graphics/fixed_gl/vertex_processors.h"
#include "swr/fixed_division.h"
#include "swr/wrap_arithmetic.h"

namespace swr {
namespace {

// Twice the signed area of (a, b, c) on the screen, 32-bit: positive when
// the triangle runs counter-clockwise as seen (y grows downward).
int32_t ScreenWinding(const Vertex& a, const Vertex& b, const Vertex& c) {
  // The cross product of the edges from b to a and from b to c in 28.4 units: a (0,0), b (16,0), c
  // (0,16) gives 16 * -16 - 0 = -256, so the triangle is reversed before drawing.
  return WrapSub(WrapMul(WrapSub(c.y, b.y), WrapSub(a.x, b.x)),
                 WrapMul(WrapSub(a.y, b.y), WrapSub(c.x, b.x)));
}

}  // namespace

GeometryPipeline::GeometryPipeline(IRasterizer* rasterizer, const FixedMatrix* combined,
                                   const int32_t* lightDirection)
    : rasterizer(rasterizer), combined(combined), lightDirection(lightDirection) {}

void GeometryPipeline::SetDepthRange(int32_t nearDepth, int32_t farDepth) {
  // Halving truncates toward zero: near 0 and far 65536 give centre and half range 32768, so nz
  // -1.0 maps to depth 0 and +1.0 to 65536.
  depthCentre = WrapAdd(nearDepth, farDepth) / 2;
  depthHalfRange = WrapSub(farDepth, nearDepth) / 2;
}

void GeometryPipeline::SetViewport(int32_t x, int32_t y, int32_t width, int32_t height) {
  halfWidth = width / 2;
  halfHeight = height / 2;
  // The centre is kept in 16.16 so that ProjectVertices can add halfWidth * nx to it directly:
  // Viewport(0, 0, 320, 240) gives halfWidth 160 and centreX 160 << 16.
  centreX = static_cast<int32_t>(static_cast<uint32_t>(WrapAdd(x, halfWidth)) << 16);
  centreY = static_cast<int32_t>(static_cast<uint32_t>(WrapAdd(y, halfHeight)) << 16);
}

void GeometryPipeline::SetArray(int32_t index, int32_t stride, const void* data) {
  if (index < 0 || index >= 8) return;
  arrays[index] = {stride, data};
}

void GeometryPipeline::UseShader(ShaderKind kind) { vertexProcessor = VertexProcessorOf(kind); }

void GeometryPipeline::DrawTriangles(int32_t count, const int32_t* indices) {
  primitiveMode = kTriangleMode;
  if (vertexProcessor != nullptr) vertexProcessor(*this, count, indices);
}

void GeometryPipeline::DrawLines(int32_t count, const int32_t* indices) {
  primitiveMode = kLineMode;
  if (vertexProcessor != nullptr) vertexProcessor(*this, count, indices);
}

void GeometryPipeline::DrawPoints(int32_t count, const int32_t* indices) {
  primitiveMode = kPointMode;
  if (vertexProcessor != nullptr) vertexProcessor(*this, count, indices);
}

bool GeometryPipeline::AddIndex(int32_t slot) {
  // Every mode flushes long before the list is full; a mode the pipeline
  // does not know never flushes here and stops growing instead.
  if (indexCount < kIndexCapacity) indexList[indexCount++] = slot;
  // 96, 64 and 32 are multiples of 3, 2 and 1, so a batch that grows one whole primitive at a time
  // flushes exactly at its 32nd primitive.
  switch (primitiveMode) {
    case kTriangleMode:
      if (indexCount < kTriangleThreshold) return false;
      FlushTriangles();
      return true;
    case kLineMode:
      if (indexCount < kLineThreshold) return false;
      FlushLines();
      return true;
    case kPointMode:
      if (indexCount < kPointThreshold) return false;
      FlushPoints();
      return true;
    default:
      return false;
  }
}

void GeometryPipeline::Flush() {
  switch (primitiveMode) {
    case kTriangleMode:
      FlushTriangles();
      break;
    case kLineMode:
      FlushLines();
      break;
    case kPointMode:
      FlushPoints();
      break;
    default:
      break;
  }
}

void GeometryPipeline::ProjectVertices() {
  bool done[kSlotCapacity];
  // Only flags below slotCount are set; the range test comes before done[slot] is read, and -1
  // entries left by clipping fail it.
  for (int32_t i = 0; i < slotCount; ++i) done[i] = false;
  for (int32_t k = 0; k < indexCount; ++k) {
    const int32_t slot = indexList[k];
    if (slot < 0 || slot >= slotCount || done[slot]) continue;
    done[slot] = true;
    Vertex& v = slots[slot];
    const int32_t reciprocal = FixedReciprocal(v.w);
    const int32_t nx = MulShift(v.x, reciprocal, 16);
    const int32_t ny = MulShift(v.y, reciprocal, 16);
    const int32_t nz = MulShift(static_cast<int32_t>(v.z), reciprocal, 16);
    // With nx 1.0, halfWidth 160 and centre 160: (160 + 160) << 16 >> 12 = 5120, which is 320.0 in
    // 28.4. y is subtracted, so clip-space y up becomes screen y down.
    v.x = WrapAdd(centreX, WrapMul(halfWidth, nx)) >> 12;
    v.y = WrapSub(centreY, WrapMul(halfHeight, ny)) >> 12;
    v.z = static_cast<uint32_t>(WrapAdd(depthCentre, MulShift(nz, depthHalfRange, 16)));
  }
}

void GeometryPipeline::FlushTriangles() {
  ClipTriangles();
  ProjectVertices();
  for (int32_t start = 0; start + 3 <= indexCount; start += 3) {
    // Clipping marks a dropped triangle with -1 in its first entry.
    if (indexList[start] < 0) continue;
    const Vertex& a = slots[indexList[start]];
    const Vertex& b = slots[indexList[start + 1]];
    const Vertex& c = slots[indexList[start + 2]];
    // The rasterizer takes triangles counter-clockwise on the screen.
    if (ScreenWinding(a, b, c) > 0) {
      // Positive winding is drawn as given unless mode 1 culls it. Zero or negative winding is
      // reversed to counter-clockwise, and mode 2 drops it, degenerate ones included.
      if (cullMode != 1) rasterizer->DrawTriangle(a, b, c);
    } else if (cullMode != 2) {
      rasterizer->DrawTriangle(c, b, a);
    }
  }
  // Emptying the batch voids every slot number, which is why AddIndex tells the processor when it
  // flushed.
  slotCount = 0;
  indexCount = 0;
}

void GeometryPipeline::FlushLines() {
  ClipLines();
  ProjectVertices();
  for (int32_t start = 0; start + 2 <= indexCount; start += 2) {
    if (indexList[start] < 0) continue;
    rasterizer->DrawLine(slots[indexList[start]], slots[indexList[start + 1]]);
  }
  slotCount = 0;
  indexCount = 0;
}

void GeometryPipeline::FlushPoints() {
  ClipPoints();
  ProjectVertices();
  for (int32_t k = 0; k < indexCount; ++k)
    if (indexList[k] >= 0) rasterizer->DrawPoint(slots[indexList[k]]);
  slotCount = 0;
  indexCount = 0;
}

}  // namespace swr
