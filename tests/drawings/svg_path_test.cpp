// SVG path data as an artist's editor writes it.

#include "tools/drawing/svg_path.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using drawing::FlattenSvgPath;
using drawing::Point;
using drawing::Polyline;

void ExpectPoints(const Polyline& line, std::initializer_list<Point> want) {
  ASSERT_EQ(line.size(), want.size());
  std::size_t i = 0;
  for (Point p : want) {
    EXPECT_NEAR(line[i].x, p.x, 1e-9) << "point " << i;
    EXPECT_NEAR(line[i].y, p.y, 1e-9) << "point " << i;
    ++i;
  }
}

TEST(SvgPath, StraightCommandsAbsoluteAndRelative) {
  // Pairs after M are linetos; H and V keep the other coordinate; Z returns.
  const auto lines = FlattenSvgPath("M 10,10 20 10 h 5 V 30 l -5 -5 z m 1 1 L 2 2", 0.1);
  ASSERT_EQ(lines.size(), 2u);
  ExpectPoints(lines[0], {{10, 10}, {20, 10}, {25, 10}, {25, 30}, {20, 25}, {10, 10}});
  // A relative moveto after Z starts from the closed subpath's end point.
  ExpectPoints(lines[1], {{11, 11}, {2, 2}});
}

TEST(SvgPath, CubicStaysWithinFlatnessOfTheCurve) {
  const Point p0{0, 0}, c1{0, 100}, c2{100, 100}, p3{100, 0};
  const double flatness = 0.25;
  const auto lines = FlattenSvgPath("M 0 0 C 0 100 100 100 100 0", flatness);
  ASSERT_EQ(lines.size(), 1u);
  const Polyline& line = lines[0];
  EXPECT_GT(line.size(), 8u);
  EXPECT_NEAR(line.back().x, 100, 1e-9);
  // Every point of the true curve lies close to the polyline.
  for (int i = 0; i <= 200; ++i) {
    const double t = i / 200.0, u = 1 - t;
    const Point c{
        u * u * u * p0.x + 3 * u * u * t * c1.x + 3 * u * t * t * c2.x + t * t * t * p3.x,
        u * u * u * p0.y + 3 * u * u * t * c1.y + 3 * u * t * t * c2.y + t * t * t * p3.y};
    double best = 1e9;
    for (std::size_t k = 1; k < line.size(); ++k) {
      const Point a = line[k - 1], b = line[k], d = b - a;
      const double len2 = d.x * d.x + d.y * d.y;
      const double s =
          len2 > 0 ? std::clamp(((c.x - a.x) * d.x + (c.y - a.y) * d.y) / len2, 0.0, 1.0) : 0.0;
      best = std::min(best, drawing::Length(c - (a + d * s)));
    }
    EXPECT_LE(best, 2 * flatness) << "t = " << t;
  }
}

TEST(SvgPath, SmoothCurvesReflectTheLastControlPoint) {
  // S after C mirrors C's second control point; the curve through the
  // mirrored point bulges the other way, below y = 0.
  const auto lines = FlattenSvgPath("M 0 0 C 0 -20 20 -20 20 0 S 40 20 40 0", 0.05);
  ASSERT_EQ(lines.size(), 1u);
  double lowest = 0;
  for (Point p : lines[0])
    if (p.x > 20) lowest = std::max(lowest, p.y);
  EXPECT_NEAR(lowest, 15.0, 0.2);
  // T after Q likewise: a wave that ends where it should.
  const auto wave = FlattenSvgPath("M 0 0 q 5 -5 10 0 t 10 0", 0.05);
  EXPECT_NEAR(wave[0].back().x, 20, 1e-9);
  EXPECT_NEAR(wave[0].back().y, 0, 1e-9);
}

TEST(SvgPath, RefusesWhatItCannotDraw) {
  EXPECT_THROW(FlattenSvgPath("L 1 1", 0.1), drawing::PathError);
  EXPECT_THROW(FlattenSvgPath("M 0 0 A 5 5 0 0 1 10 0", 0.1), drawing::PathError);
  EXPECT_THROW(FlattenSvgPath("M 0 0 L 1", 0.1), drawing::PathError);
}

}  // namespace
