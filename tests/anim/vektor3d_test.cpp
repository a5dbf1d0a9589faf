/*
 * Checks that Vektor3D takes x, y, z in argument order, that Multiply and Subtract change only the
 * vector they are called on, and that a copy-constructed vector keeps its own coordinates when
 * either side is later set.
 */
#include "anim/vektor3d.h"

#include <gtest/gtest.h>

namespace {
void ExpectXYZ(const Vektor3D& v, double x, double y, double z) {
  EXPECT_EQ(v.GetX(), x);
  EXPECT_EQ(v.GetY(), y);
  EXPECT_EQ(v.GetZ(), z);
}
}  // namespace

TEST(Vektor3D, InPlaceArithmeticAndIndependentCopies) {
  Vektor3D v(1, 2, 3);
  ExpectXYZ(v, 1, 2, 3);
  ExpectXYZ(Vektor3D(0, -2.5, -10), 0, -2.5, -10);  // the first argument is always x
  v.Multiply(2);
  ExpectXYZ(v, 2, 4, 6);
  v.Multiply(0);
  ExpectXYZ(v, 0, 0, 0);

  Vektor3D a(5, 5, 5);
  const Vektor3D b(1, 2, 3);
  a.Subtract(b);
  ExpectXYZ(a, 4, 3, 2);
  ExpectXYZ(b, 1, 2, 3);

  Vektor3D copy(a);
  a.SetXYZ(9, 9, 9);
  ExpectXYZ(copy, 4, 3, 2);
  copy.SetX(-1);
  copy.SetY(-2);
  copy.SetZ(-3);
  ExpectXYZ(copy, -1, -2, -3);
  ExpectXYZ(a, 9, 9, 9);
}
