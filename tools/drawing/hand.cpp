/*
 * Turns clean polylines into hand-drawn ones. Densify adds points so that long segments can bend,
 * ApplyWobble shifts each point by two separate smooth noise curves (one for x, one for y) sampled
 * by arc length, and Simplify prunes points again by Douglas-Peucker recursion. Each wobbled call
 * takes draws from the shared Rng, so the order of calls fixes every later result.
 */
#include "tools/drawing/hand.h"

#include <algorithm>
#include <vector>

namespace drawing {
namespace {

// Value noise over arc length: random values at evenly spaced knots, joined by
// a Catmull-Rom spline so the pen's drift has no corners.
class SmoothNoise {
 public:
  SmoothNoise(double length, double wavelength, Rng& rng)
      : wavelength_(wavelength), phase_(rng.Unit()) {
    // The knots must cover u up to length / wavelength plus a phase below 1, and At reads three
    // knots past i; five extra is enough. Example: length 130 and wavelength 60 give 2 + 5 = 7
    // knots.
    const std::size_t knots = static_cast<std::size_t>(length / wavelength) + 5;
    values_.reserve(knots);
    for (std::size_t i = 0; i < knots; ++i) values_.push_back(rng.Signed());
  }

  double At(double s) const {
    // The random phase shifts where the knots fall along the stroke. The spline runs between p1
    // and p2, with t in [0, 1) between them.
    const double u = s / wavelength_ + phase_;
    const std::size_t i = static_cast<std::size_t>(u);
    const double t = u - static_cast<double>(i);
    const double p0 = values_[i], p1 = values_[i + 1], p2 = values_[i + 2], p3 = values_[i + 3];
    return 0.5 * ((2.0 * p1) + (-p0 + p2) * t + (2.0 * p0 - 5.0 * p1 + 4.0 * p2 - p3) * t * t +
                  (-p0 + 3.0 * p1 - 3.0 * p2 + p3) * t * t * t);
  }

 private:
  double wavelength_, phase_;
  std::vector<double> values_;
};

double SegmentDistance(Point p, Point a, Point b) {
  const Point d = b - a;
  const double len2 = d.x * d.x + d.y * d.y;
  if (len2 < 1e-18) return Length(p - a);
  // Projects p onto the segment and clamps the parameter, so a point beyond either end is measured
  // to that end.
  const double t = std::clamp(((p.x - a.x) * d.x + (p.y - a.y) * d.y) / len2, 0.0, 1.0);
  return Length(p - (a + d * t));
}

void SimplifyRange(const Polyline& line, std::size_t first, std::size_t last, double tolerance,
                   std::vector<bool>& keep) {
  double worst = -1.0;
  std::size_t index = first;
  for (std::size_t i = first + 1; i < last; ++i) {
    const double d = SegmentDistance(line[i], line[first], line[last]);
    if (d > worst) {
      worst = d;
      index = i;
    }
  }
  // Only the farthest point past tolerance is kept, and both halves are then split at it. With no
  // interior points, worst stays -1 and nothing recurses.
  if (worst > tolerance) {
    keep[index] = true;
    SimplifyRange(line, first, index, tolerance, keep);
    SimplifyRange(line, index, last, tolerance, keep);
  }
}

}  // namespace

Polyline Densify(const Polyline& line, double step) {
  if (line.size() < 2 || step <= 0.0) return line;
  Polyline out{line.front()};
  for (std::size_t i = 1; i < line.size(); ++i) {
    const Point a = line[i - 1], b = line[i];
    // Each segment is cut into ceil(length / step) equal pieces, at least one. For example, a
    // 25-pixel segment with step 10 gives 3 pieces of about 8.33 pixels. A zero-length segment
    // still adds a repeated point.
    const int pieces = std::max(1, static_cast<int>(std::ceil(Length(b - a) / step)));
    for (int k = 1; k <= pieces; ++k)
      out.push_back(a + (b - a) * (static_cast<double>(k) / pieces));
  }
  return out;
}

Polyline ApplyWobble(const Polyline& line, const Wobble& wobble, Rng& rng) {
  // A zero amplitude or wavelength returns the line without touching rng, so the stream of draws
  // differs from a call that wobbles.
  if (line.empty() || wobble.amplitude <= 0.0 || wobble.wavelength <= 0.0) return line;
  double length = 0.0;
  for (std::size_t i = 1; i < line.size(); ++i) length += Length(line[i] - line[i - 1]);
  const SmoothNoise nx(length, wobble.wavelength, rng), ny(length, wobble.wavelength, rng);
  Polyline out;
  out.reserve(line.size());
  double s = 0.0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (i > 0) s += Length(line[i] - line[i - 1]);
    // The x and y offsets come from separate curves, so the drift wanders in two dimensions rather
    // than along one line.
    out.push_back(line[i] + Point{nx.At(s), ny.At(s)} * wobble.amplitude);
  }
  return out;
}

Polyline Simplify(const Polyline& line, double tolerance) {
  if (line.size() < 3) return line;
  std::vector<bool> keep(line.size(), false);
  keep.front() = keep.back() = true;
  SimplifyRange(line, 0, line.size() - 1, tolerance, keep);
  Polyline out;
  for (std::size_t i = 0; i < line.size(); ++i)
    if (keep[i]) out.push_back(line[i]);
  return out;
}

}  // namespace drawing
