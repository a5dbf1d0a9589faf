#pragma once
// The small 3-D vector of the show: scenes keep the place of a drawing in one,
// the renderer computes its point trails with one. Deliberately minimal: only
// the operations the show uses, all in place.

class Vektor3D {
 public:
  Vektor3D(double AX, double AY, double AZ);
  // CreateCopy: an independent copy, read through the source's accessors.
  Vektor3D(const Vektor3D& Source);
  Vektor3D& operator=(const Vektor3D& Source) = default;

  void SetXYZ(double AX, double AY, double AZ);
  void Subtract(const Vektor3D& Other);
  void Multiply(double Factor);

  double GetX() const { return X; }
  double GetY() const { return Y; }
  double GetZ() const { return Z; }
  void SetX(double Value) { X = Value; }
  void SetY(double Value) { Y = Value; }
  void SetZ(double Value) { Z = Value; }

 private:
  double X, Y, Z;
};
