/*
 * Multiplies 16.16 matrices: each entry is FixedDot4 of a's row and b's column, written into a
 * local, so a or b may also be the destination.
 */
#include "handheld/graphics/fixed_gl/fixed_matrix.h"

namespace swr {

FixedMatrix MultiplyMatrices(const FixedMatrix& a, const FixedMatrix& b) {
  FixedMatrix product;
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column)
      product.At(row, column) =
          FixedDot4(a.At(row, 0), b.At(0, column), a.At(row, 1), b.At(1, column), a.At(row, 2),
                    b.At(2, column), a.At(row, 3), b.At(3, column));
  return product;
}

}  // namespace swr
