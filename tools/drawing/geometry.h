#pragma once

#include <cmath>
#include <vector>

namespace drawing {

struct Point {
  double x = 0.0, y = 0.0;
};

inline Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
inline Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
inline Point operator*(Point a, double s) { return {a.x * s, a.y * s}; }
inline double Length(Point a) { return std::hypot(a.x, a.y); }

// One pen stroke in canvas pixels, before rounding.
using Polyline = std::vector<Point>;

// Where an element's own coordinates land on the canvas: scale and turn about
// the element's origin, widen by `stretch` (for canvases the show squeezes to a
// square), then move.
struct Placement {
  double tx = 0.0, ty = 0.0, scale = 1.0, degrees = 0.0, stretch = 1.0;

  Point Apply(Point p) const {
    const double a = degrees * (3.14159265358979323846 / 180.0);
    const double c = std::cos(a), s = std::sin(a);
    return {tx + stretch * scale * (p.x * c - p.y * s), ty + scale * (p.x * s + p.y * c)};
  }
};

}  // namespace drawing
