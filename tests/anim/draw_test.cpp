// The renderer's exact call sequences, read back through the recording GL seam.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "anim/punkt_rita_ani.h"
#include "platform/fake/gl_recorder.h"
#include "platform/random.h"
#include "tests/anim/ani_bytes.h"

using namespace anitest;

namespace {

const std::array<double, 4> kWhite = {1, 1, 1, 1};
const double kNaN = std::numeric_limits<double>::quiet_NaN();

std::uint32_t FixedClock() { return 1234; }

// Deterministic re-rolls for every test in this file.
class DrawTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::SetReseedClock(&FixedClock); }
  void TearDown() override { platform::SetReseedClock(nullptr); }
  gl::Recorder gl_;
};

// The call sequence as text: c Color4f, [ Begin(GL_LINE_STRIP), { Begin(GL_POINTS),
// v Vertex3f, ] End. An empty strip reads "c[]".
std::string Sequence(const gl::Recorder& recorder) {
  std::string out;
  for (const gl::RecordedCall& call : recorder.Calls()) {
    if (call.name == "Color4f")
      out += 'c';
    else if (call.name == "Vertex3f")
      out += 'v';
    else if (call.name == "End")
      out += ']';
    else if (call.name == "Begin")
      out += call.args[0] == GL_LINE_STRIP ? '[' : call.args[0] == GL_POINTS ? '{' : '?';
    else
      out += "<" + call.name + ">";
  }
  return out;
}

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

std::vector<std::int32_t> Concat(std::vector<std::int32_t> a, const std::vector<std::int32_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

void DrawLines(PunktRitaAni& ani, double progress) {
  ani.Draw(0, 2, kWhite, 0, 40, 16, false, nullptr, progress);
}

}  // namespace

TEST_F(DrawTest, LinePassOpensOneStripPerRunAndRevealsPointByPoint) {
  const std::vector<std::int32_t> twoStrokes = {10, 20, 30, 40, -2, 50, 60, 70, 80, -1, -1};
  const struct {
    const char* name;
    std::vector<std::int32_t> body;
    double progress;
    std::string calls;
  } cases[] = {
      {"everything", twoStrokes, 1, "c[vv]c[vv]"},
      {"progress 2 clamps to everything", twoStrokes, 2, "c[vv]c[vv]"},
      {"progress 0 issues exactly one vertex", twoStrokes, 0, "c[v]"},
      {"NaN acts as 0", twoStrokes, kNaN, "c[v]"},
      {"negative acts as 0", twoStrokes, -0.5, "c[v]"},
      // C = 8, L = 2: floor(L) + 1 = 3 points, the cut falls inside the second stroke.
      {"half", twoStrokes, 0.5, "c[vv]c[v]"},
      {"L just under 1", twoStrokes, 0.2499, "c[v]"},
      {"L exactly 1", twoStrokes, 0.25, "c[vv]"},
      {"marker first starts with one empty strip", {-2, 10, 20, 30, 40, -1, -1}, 1, "c[]c[vv]"},
      {"marker first, progress 0: the vertex is in the first strip with a point",
       {-2, 10, 20, 30, 40, -1, -1},
       0,
       "c[]c[v]"},
      {"two markers in a row", {10, 20, -2, -2, 30, 40, -1, -1}, 1, "c[v]c[]c[v]"},
      {"single-point stroke issues one vertex",
       {10, 20, -2, 30, 40, 50, 60, -1, -1},
       1,
       "c[v]c[vv]"},
      {"18 markers before the frame end give 18 empty strips",
       Concat({10, 20, 30, 40}, Concat(std::vector<std::int32_t>(18, -2), {-1, -1})), 2,
       "c[vv]" + Repeat("c[]", 18)},
      {"empty frame", {-1, -1}, 1, "c[]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PunktRitaAni ani = PunktRitaAni::FromBytes(Ani(100, 100, c.body));
    gl_.Clear();
    DrawLines(ani, c.progress);
    EXPECT_EQ(Sequence(gl_), c.calls);
  }
}

TEST_F(DrawTest, HalfOfSeventyOnePointsDrawsThirtySix) {
  // 71 points in 12 strokes (11 markers), as the sheep drawing is made.
  std::vector<std::int32_t> body;
  for (int point = 0; point < 71; ++point) {
    if (point > 0 && point % 6 == 0) body.push_back(-2);
    body.push_back(60 + point);
    body.push_back(100 + point % 7);
  }
  body.push_back(-1);
  body.push_back(-1);
  PunktRitaAni ani = PunktRitaAni::FromBytes(Ani(256, 256, body));
  const struct {
    double progress;
    std::size_t vertices, strips;  // strips of six points each; the reveal stops opening new ones
  } cases[] = {{0.5, 36, 6}, {1, 71, 12},         {2, 71, 12},
               {0, 1, 1},    {70.0 / 71, 71, 12}, {69.5 / 71, 70, 12}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.progress);
    gl_.Clear();
    DrawLines(ani, c.progress);
    EXPECT_EQ(gl_.Count("Vertex3f"), c.vertices);
    EXPECT_EQ(gl_.Count("Begin"), c.strips);
  }
}

TEST_F(DrawTest, ColourIsTheCallersForEveryStrip) {
  PunktRitaAni ani = PunktRitaAni::FromBytes(Ani(100, 100, {-2, 10, 20, 30, 40, -1, -1}));
  ani.Draw(0, 2, {0.25, 0.5, 0.75, 0}, 0, 40, 16, false, nullptr, 1);
  for (const auto& call : gl_.Named("Color4f")) {
    EXPECT_EQ(call.args, (std::vector<double>{0.25, 0.5, 0.75, 0}));
  }
  EXPECT_EQ(gl_.Count("Color4f"), 2u);  // alpha 0 still issues every call
}

TEST_F(DrawTest, TrailsGiveFiftyFadingPointsPerRevealedPoint) {
  PunktRitaAni ani = PunktRitaAni::FromBytes(Ani(100, 100, {10, 20, 30, 40, -1, -1}));
  const Vektor3D source(0.5, -0.25, 2);
  ani.Draw(0, 2, {1, 0.5, 0.25, 0.8}, 0, 40, 16, true, &source, 1);
  const std::string trail = "{" + Repeat("cv", 50) + "]";
  ASSERT_EQ(Sequence(gl_), trail + trail + "c[vv]");

  const auto colours = gl_.Named("Color4f");
  const auto vertices = gl_.Named("Vertex3f");
  for (int k = 0; k < 50; ++k) {
    SCOPED_TRACE(k);
    const auto& colour = colours[std::size_t(k)].args;
    EXPECT_FLOAT_EQ(float(colour[0]), 1);
    EXPECT_FLOAT_EQ(float(colour[2]), 0.25f);
    EXPECT_NEAR(colour[3], 0.8 * (1 - (k + 1) * 0.02), 1e-6);
    // The first point's trail: from (10, 20) at world (-0.8, 0.6), straight away from the source.
    const auto& v = vertices[std::size_t(k)].args;
    const double t = k * 0.02;
    EXPECT_NEAR(v[0], -0.8 + (-0.8 - 0.5) * t, 1e-6);
    EXPECT_NEAR(v[1], 0.6 + (0.6 + 0.25) * t, 1e-6);
    EXPECT_NEAR(v[2], (0 - 2) * t, 1e-6);
  }
  EXPECT_NEAR(colours[0].args[3], 0.8 * 0.98, 1e-6);
  EXPECT_EQ(colours[49].args[3], 0.0);
  // After the call the current colour is the full colour.
  EXPECT_NEAR(colours.back().args[3], 0.8, 1e-6);
}

TEST_F(DrawTest, TrailPassCountsMarkersAgainstTheRevealLimit) {
  const std::vector<std::int32_t> body = {-2, 10, 20, -2, 30, 40, 50, 60, -1, -1};
  const std::string trail = "{" + Repeat("cv", 50) + "]";
  const struct {
    const char* name;
    double progress;
    std::string calls;
  } cases[] = {
      // C = 6; L = 2: the lines reach all 3 points, the trails only the first
      // point, since the leading marker and the point used up u 1 and 2.
      {"L 2", 2.0 / 3, trail + "c[]c[v]c[vv]"},
      // L 3: the second marker uses up u 3, so the last point gets no trail.
      {"everything", 1, trail + trail + "c[]c[v]c[vv]"},
      // Progress 0: the marker first ends the trail pass before any point.
      {"progress 0", 0, "c[]c[v]"},
  };
  const Vektor3D source(0, 0, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PunktRitaAni ani = PunktRitaAni::FromBytes(Ani(100, 100, body));
    gl_.Clear();
    ani.Draw(0, 2, kWhite, 0, 40, 16, true, &source, c.progress);
    EXPECT_EQ(Sequence(gl_), c.calls);
  }
  // A frame that starts with a point still shows that point's trail at progress 0.
  PunktRitaAni ani = PunktRitaAni::FromBytes(Ani(100, 100, {10, 20, 30, 40, -1, -1}));
  gl_.Clear();
  ani.Draw(0, 2, kWhite, 0, 40, 16, true, &source, 0);
  EXPECT_EQ(Sequence(gl_), trail + "c[v]");
}

TEST_F(DrawTest, TrailUsesTheOffsetOfItsIndexPlusTheMarkersBeforeIt) {
  PunktRitaAni ani = PunktRitaAni::FromBytes(Ani(100, 100, {-2, 10, 20, -1, -1}));
  ani.Draw(0, 2, kWhite, 1, 1e9, 0, false, nullptr, 1);  // rolls the offsets once
  ani.Jitter.Offsets[0] = {{4, 8}, {-2, 6}, {0, 0}};
  const Vektor3D source(-0.8, 0.6, 0);  // the point's own unjittered place: the trail collapses
  gl_.Clear();
  ani.Draw(0, 2, kWhite, 1, 1e9, 16, true, &source, 1);
  const auto vertices = gl_.Named("Vertex3f");
  ASSERT_EQ(vertices.size(), 51u);
  for (int k = 0; k < 50; ++k) {  // entry 1: the marker before the point counts
    EXPECT_NEAR(vertices[std::size_t(k)].args[0], 2 * ((10 - 2) / 100.0 - 0.5), 1e-6);
    EXPECT_NEAR(vertices[std::size_t(k)].args[1], 2 * (0.5 - (20 + 6) / 100.0), 1e-6);
  }
  EXPECT_NEAR(vertices[50].args[0], 2 * ((10 + 4) / 100.0 - 0.5), 1e-6);  // line: entry 0
  EXPECT_NEAR(vertices[50].args[1], 2 * (0.5 - (20 + 8) / 100.0), 1e-6);
}

TEST_F(DrawTest, MapsTheCanvasOntoASquareOfEdgeScaleWithYUp) {
  const struct {
    const char* name;
    std::int32_t width, height, x, y;
    double scale, wantX, wantY;
  } cases[] = {
      {"centre to the origin", 100, 100, 50, 50, 2, 0, 0},
      {"top left", 100, 100, 0, 0, 2, -1, 1},
      {"bottom right", 100, 100, 100, 100, 2, 1, -1},
      {"400 x 300 top left", 400, 300, 0, 0, 3, -1.5, 1.5},
      {"400 x 300 bottom right", 400, 300, 400, 300, 3, 1.5, -1.5},
      {"400 x 300 centre", 400, 300, 200, 150, 3, 0, 0},
      {"outside the canvas", 400, 300, 486, 0, 11, 11 * (486 / 400.0 - 0.5), 5.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PunktRitaAni ani = PunktRitaAni::FromBytes(Ani(c.width, c.height, {c.x, c.y, -1, -1}));
    gl_.Clear();
    ani.Draw(0, c.scale, kWhite, 0, 40, 16, false, nullptr, 1);
    const auto vertices = gl_.Named("Vertex3f");
    ASSERT_EQ(vertices.size(), 1u);
    EXPECT_NEAR(vertices[0].args[0], c.wantX, 1e-6);
    EXPECT_NEAR(vertices[0].args[1], c.wantY, 1e-6);
    EXPECT_EQ(vertices[0].args[2], 0.0);
  }
}

TEST_F(DrawTest, JitterMovesRightAndDownOnTheCanvas) {
  PunktRitaAni ani = PunktRitaAni::FromBytes(Ani(400, 300, {100, 60, -1, -1}));
  ani.Draw(0, 3, kWhite, 1, 1e9, 0, false, nullptr, 1);
  ani.Jitter.Offsets[0][0] = {4, 6};
  gl_.Clear();
  ani.Draw(0, 3, kWhite, 1, 1e9, 0, false, nullptr, 1);
  const auto v = gl_.Named("Vertex3f").at(0).args;
  EXPECT_NEAR(v[0], 3 * ((100 + 4) / 400.0 - 0.5), 1e-6);
  EXPECT_NEAR(v[1], 3 * (0.5 - (60 + 6) / 300.0), 1e-6);
}

// Every vertex is its point's canvas mapping with its own offset, rounded once to
// float, for any number of points and wherever the reveal cuts them off.
TEST_F(DrawTest, VerticesAreTheMappingOfTheirPointsToTheLastBit) {
  for (int points = 1; points <= 9; ++points) {
    std::vector<std::int32_t> body;
    for (int k = 0; k < points; ++k) {
      body.insert(body.end(), {17 * k + 3, 299 - 23 * k});
      if (k % 3 == 1) body.push_back(-2);  // runs of two and three points
    }
    body.insert(body.end(), {-1, -1});
    for (const double progress : {1.0, 0.5, 0.2}) {
      SCOPED_TRACE(testing::Message() << points << " points, progress " << progress);
      PunktRitaAni ani = PunktRitaAni::FromBytes(Ani(300, 200, body));
      gl_.Clear();
      ani.Draw(0, 2.5, kWhite, 1.5, 40, 16, false, nullptr, progress);
      const auto vertices = gl_.Named("Vertex3f");
      const auto expected = std::min<std::size_t>(std::size_t(points),
                                                  std::size_t(std::floor(points * progress)) + 1);
      ASSERT_EQ(vertices.size(), expected);
      for (std::size_t u = 0; u < vertices.size(); ++u) {
        const auto& offset = ani.Jitter.Offsets[0][u];
        const double x = 17.0 * double(u) + 3, y = 299 - 23.0 * double(u);
        EXPECT_EQ(vertices[u].args[0], double(GLfloat(2.5 * ((x + offset.DX) - 150) / 300)));
        EXPECT_EQ(vertices[u].args[1],
                  double(GLfloat(2.5 * (((200 - y) - offset.DY) - 100) / 200)));
        EXPECT_EQ(vertices[u].args[2], 0.0);
      }
    }
  }
}
