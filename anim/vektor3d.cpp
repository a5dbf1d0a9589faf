/*
 * The in-place arithmetic of the small 3-D vector: each operation overwrites the called vector's
 * three components and returns nothing.
 */
#include "anim/vektor3d.h"

Vektor3D::Vektor3D(double AX, double AY, double AZ) { SetXYZ(AX, AY, AZ); }

Vektor3D::Vektor3D(const Vektor3D& Source) { SetXYZ(Source.GetX(), Source.GetY(), Source.GetZ()); }

void Vektor3D::SetXYZ(double AX, double AY, double AZ) {
  X = AX;
  Y = AY;
  Z = AZ;
}

void Vektor3D::Subtract(const Vektor3D& Other) {
  X -= Other.X;
  Y -= Other.Y;
  Z -= Other.Z;
}

// Draw's trail pass scales a copy of the away vector by t * kTrailStep here.
void Vektor3D::Multiply(double Factor) {
  X *= Factor;
  Y *= Factor;
  Z *= Factor;
}
