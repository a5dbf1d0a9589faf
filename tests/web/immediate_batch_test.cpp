#include "platform/web/immediate_batch.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using platform::web::BatchMode;
using platform::web::ImmediateBatch;

constexpr double kPixel = 2.0 / 100;  // one pixel in device coordinates on a 100 x 100 viewport

ImmediateBatch Flat() {
  ImmediateBatch batch;
  batch.Viewport(0, 0, 100, 100);
  return batch;
}

void Strip(ImmediateBatch& batch, std::initializer_list<std::array<double, 3>> points) {
  batch.Begin(ImmediateBatch::kLineStrip);
  for (const auto& p : points) batch.Vertex(p[0], p[1], p[2]);
  batch.End();
}

TEST(ImmediateBatch, ThinLinesStayLines) {
  for (float width : {1.0f, 1.4f}) {
    ImmediateBatch batch = Flat();
    batch.LineWidth(width);
    batch.Color(1, 0.5f, 0, 0.25f);
    Strip(batch, {{-0.5, 0, 0}, {0.5, 0, 0}, {0.5, 0.5, 0}});
    ASSERT_EQ(batch.Runs().size(), 1u);
    EXPECT_EQ(batch.Runs()[0].mode, BatchMode::Lines);
    ASSERT_EQ(batch.Vertices().size(), 4u);
    EXPECT_FLOAT_EQ(batch.Vertices()[1].x, 0.5f);
    EXPECT_FLOAT_EQ(batch.Vertices()[3].y, 0.5f);
    EXPECT_FLOAT_EQ(batch.Vertices()[3].a, 0.25f);
  }
}

// Wide lines: whole pixels, widened across the minor axis (vertically for a
// mostly horizontal line, sideways for a mostly vertical one).
TEST(ImmediateBatch, WideLinesAreWholePixelQuads) {
  struct Case {
    float width;
    double across;  // half the drawn width in pixels
  };
  for (const Case c : {Case{1.6f, 1.0}, Case{3.0f, 1.5}}) {
    ImmediateBatch batch = Flat();
    batch.LineWidth(c.width);
    Strip(batch, {{-0.5, 0, 0}, {0.5, 0.1, 0}, {0.6, 0.9, 0}});
    ASSERT_EQ(batch.Runs().size(), 1u);
    EXPECT_EQ(batch.Runs()[0].mode, BatchMode::Triangles);
    ASSERT_EQ(batch.Vertices().size(), 12u);
    double minY = 1, maxY = -1, minX = 1, maxX = -1;
    for (int i = 0; i < 6; ++i) {  // the mostly horizontal segment
      const auto& v = batch.Vertices()[i];
      if (std::abs(v.x + 0.5) < 1e-6)
        minY = std::min(minY, double(v.y)), maxY = std::max(maxY, double(v.y));
    }
    EXPECT_NEAR(maxY - minY, 2 * c.across * kPixel, 1e-6) << c.width;
    for (int i = 6; i < 12; ++i) {  // the mostly vertical one
      const auto& v = batch.Vertices()[i];
      if (std::abs(v.y - 0.9) < 1e-6)
        minX = std::min(minX, double(v.x)), maxX = std::max(maxX, double(v.x));
    }
    EXPECT_NEAR(maxX - minX, 2 * c.across * kPixel, 1e-6) << c.width;
  }
}

// glRotate's sense: a quarter turn about z takes x to y.
TEST(ImmediateBatch, TransformsAsGLDoes) {
  ImmediateBatch batch = Flat();
  batch.MatrixMode(ImmediateBatch::kModelView);
  batch.LoadIdentity();
  batch.Translate(0.25, 0, 0);
  batch.Rotate(90, 0, 0, 1);
  batch.Begin(ImmediateBatch::kPoints);
  batch.Vertex(0.5, 0, 0);
  batch.End();
  ASSERT_EQ(batch.Vertices().size(), 1u);
  EXPECT_NEAR(batch.Vertices()[0].x, 0.25, 1e-6);
  EXPECT_NEAR(batch.Vertices()[0].y, 0.5, 1e-6);
}

// With a perspective projection, what lies behind the near plane is cut off,
// not projected through the eye.
TEST(ImmediateBatch, ClipsToTheViewVolume) {
  ImmediateBatch batch = Flat();
  batch.MatrixMode(ImmediateBatch::kProjection);
  batch.Frustum(-1, 1, -1, 1, 1, 100);
  batch.MatrixMode(ImmediateBatch::kModelView);
  Strip(batch, {{0, 0, 5}, {0, 0, 4}});  // behind the eye
  EXPECT_TRUE(batch.Empty());
  Strip(batch, {{0.5, 0.5, -2}, {0.5, 0.5, 2}});  // from in front to behind
  ASSERT_EQ(batch.Vertices().size(), 2u);
  for (const auto& v : batch.Vertices()) {
    EXPECT_LE(std::abs(v.x), 1.0f + 1e-5f);
    EXPECT_LE(std::abs(v.y), 1.0f + 1e-5f);
  }
  EXPECT_NEAR(batch.Vertices()[0].x, 0.25, 1e-6);  // the near end is where it was
  batch.Begin(ImmediateBatch::kPoints);
  batch.Vertex(0, 0, -200);  // past the far plane
  batch.End();
  EXPECT_EQ(batch.Vertices().size(), 2u);
}

}  // namespace
