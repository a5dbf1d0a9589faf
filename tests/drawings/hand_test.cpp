// The hand: a smooth wobble that stays within its amplitude, and a
// simplification that keeps the line within its tolerance.

#include "tools/drawing/hand.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace drawing;

TEST(Hand, DensifyBoundsEverySegment) {
  const Polyline line = Densify({{0, 0}, {10, 0}, {10, 3}}, 2.0);
  ASSERT_EQ(line.size(), 1u + 5u + 2u);
  for (std::size_t i = 1; i < line.size(); ++i)
    EXPECT_LE(Length(line[i] - line[i - 1]), 2.0 + 1e-9);
  EXPECT_DOUBLE_EQ(line.back().y, 3.0);
}

TEST(Hand, WobbleIsSmoothBoundedAndSeeded) {
  const Polyline straight = Densify({{0, 0}, {300, 0}}, 1.0);
  const Wobble wobble{3.0, 40.0};
  Rng a(5), b(5), c(6);
  const Polyline one = ApplyWobble(straight, wobble, a), again = ApplyWobble(straight, wobble, b),
                 other = ApplyWobble(straight, wobble, c);
  ASSERT_EQ(one.size(), straight.size());
  double moved = 0, otherDiff = 0;
  for (std::size_t i = 0; i < one.size(); ++i) {
    const Point d = one[i] - straight[i];
    // Catmull-Rom through values in [-1, 1] overshoots by at most a quarter.
    EXPECT_LE(std::fabs(d.x), 1.25 * wobble.amplitude);
    EXPECT_LE(std::fabs(d.y), 1.25 * wobble.amplitude);
    EXPECT_EQ(one[i].x, again[i].x);
    EXPECT_EQ(one[i].y, again[i].y);
    moved = std::max(moved, Length(d));
    otherDiff = std::max(otherDiff, Length(other[i] - one[i]));
    // Smooth, not shaky: neighbours one pixel apart move nearly alike.
    if (i > 0) {
      EXPECT_LE(Length(d - (one[i - 1] - straight[i - 1])), 0.5);
    }
  }
  EXPECT_GT(moved, 0.5);
  EXPECT_GT(otherDiff, 0.5);
}

TEST(Hand, SimplifyKeepsEndsAndStaysWithinTolerance) {
  Polyline line;
  for (int i = 0; i <= 100; ++i) line.push_back({double(i), 10 * std::sin(i / 10.0)});
  const double tolerance = 0.5;
  const Polyline simple = Simplify(line, tolerance);
  EXPECT_LT(simple.size(), 30u);
  EXPECT_EQ(simple.front().x, 0);
  EXPECT_EQ(simple.back().x, 100);
  for (Point p : line) {
    double best = 1e9;
    for (std::size_t k = 1; k < simple.size(); ++k) {
      const Point a = simple[k - 1], d = simple[k] - a;
      const double s =
          std::clamp(((p.x - a.x) * d.x + (p.y - a.y) * d.y) / (d.x * d.x + d.y * d.y), 0.0, 1.0);
      best = std::min(best, Length(p - (a + d * s)));
    }
    EXPECT_LE(best, tolerance + 1e-9);
  }
  // A straight run loses its inner points; a closed loop keeps its shape.
  EXPECT_EQ(Simplify({{0, 0}, {1, 0}, {2, 0}, {3, 0}}, 0.1).size(), 2u);
  EXPECT_GE(Simplify({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, 0.1).size(), 5u);
}

}  // namespace
