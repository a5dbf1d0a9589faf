// The renderer: one frame of a line animation as jittered line strips, with an
// optional reveal and optional point trails. The frame's points and strokes were
// decoded at load; only the jitter offsets change between calls.

#include <algorithm>
#include <cmath>

#include "anim/punkt_rita_ani.h"
#include "platform/gl_api.h"
#include "platform/random.h"

namespace {

constexpr int kTrailPoints = 50;
constexpr double kTrailStep = 0.02;

// Canvas point to world units: the canvas centre lands on the origin, y flips,
// and width and height are normalised separately onto a square of edge Scale.
// The decoded point carries x and Height - y as doubles, formed exactly.
struct CanvasMapping {
  double Scale, Width, Height;

  double X(double x, double dx) const { return Scale * ((x + dx) - Width / 2) / Width; }
  double Y(double flippedY, double dy) const {
    return Scale * ((flippedY - dy) - Height / 2) / Height;
  }
};

}  // namespace

void PunktRitaAni::Draw(std::int32_t FrameIndex, double Scale, std::array<double, 4> Color,
                        double JitterAmplitude, double JitterInterval, double DeltaMs,
                        bool ShowTrails, const Vektor3D* TrailSource, double Progress) {
  const auto frame = static_cast<std::size_t>(FrameIndex);
  std::vector<JitterOffset>& offsets = Jitter.Offsets[frame];

  // Jitter clock: the boil follows show time, not video frames. "Not greater
  // than 0" includes NaN, so a broken countdown restarts instead of sticking.
  if (Jitter.Countdown > 0) {
    Jitter.Countdown -= DeltaMs;
  } else {
    Jitter.Stale.assign(Jitter.Stale.size(), true);
    Jitter.Countdown = JitterInterval;
  }

  // Re-roll only the frame being drawn; other stale frames wait for their turn.
  // The offsets lie in [-A/2, 3A/2): the drawing sits A/2 off its place on average.
  if (Jitter.Stale[frame]) {
    // The draws first, then the scaling in a loop without calls: values held in
    // registers do not survive a call, so one loop doing both reloads them.
    platform::Randomize(platform::ReseedClockValue());
    for (JitterOffset& offset : offsets) {
      offset.DX = platform::Random();
      offset.DY = platform::Random();
    }
    const double a = JitterAmplitude;
    for (JitterOffset& offset : offsets) {
      offset.DX = offset.DX * a * 2 - a / 2;
      offset.DY = offset.DY * a * 2 - a / 2;
    }
    Jitter.Stale[frame] = false;
  }

  // Reveal limit over the frame's C coordinates, two per point; NaN fails
  // "Progress >= 0" and so reveals nothing.
  const DecodedFrame& decoded = Frames[frame];
  if (Progress > 1) Progress = 1;
  if (!(Progress >= 0)) Progress = 0;
  const double limit = (double(decoded.Coordinates) / 2) * Progress;

  const CanvasMapping map{Scale, double(Width), double(Height)};
  const auto red = GLfloat(Color[0]), green = GLfloat(Color[1]), blue = GLfloat(Color[2]);
  const DecodedFrame::Point* points = decoded.Points.data();
  const JitterOffset* jitter = offsets.data();

  // Trail pass. Here u also advances on the marker that closes each run, so a
  // point's trail uses the offset of its index plus the markers before it, and
  // markers count against the reveal limit.
  if (ShowTrails) {
    std::size_t u = 0;
    const DecodedFrame::Point* point = points;
    for (const std::int32_t run : decoded.RunLengths) {
      bool limitPassed = false;
      for (std::int32_t k = 0; k < run && !limitPassed; ++k, ++point) {
        Vektor3D away(map.X(point->X, 0), map.Y(point->FlippedY, 0), 0);
        away.Subtract(*TrailSource);
        const double xj = map.X(point->X, jitter[u].DX);
        const double yj = map.Y(point->FlippedY, jitter[u].DY);
        gl::Begin(GL_POINTS);
        for (int t = 0; t < kTrailPoints; ++t) {
          Vektor3D step(away);
          step.Multiply(t * kTrailStep);
          gl::Color4f(red, green, blue, GLfloat(Color[3] * (1 - (t + 1) * kTrailStep)));
          gl::Vertex3f(GLfloat(xj + step.GetX()), GLfloat(yj + step.GetY()), GLfloat(step.GetZ()));
        }
        gl::End();
        limitPassed = double(++u) > limit;
      }
      if (limitPassed || double(++u) > limit) break;
    }
  }

  // Line pass: one strip per run, empty runs included. The passes over the bytes
  // read one value ahead, so the point read when the limit is passed is not
  // drawn: exactly min(N, floor(L) + 1) points appear, and the strip in which
  // the limit is passed is the last one.
  const auto cut = static_cast<std::int64_t>(std::floor(limit)) + 1;
  const auto alpha = GLfloat(Color[3]);
  std::int64_t u = 0;
  for (const std::int32_t run : decoded.RunLengths) {
    gl::Color4f(red, green, blue, alpha);
    gl::Begin(GL_LINE_STRIP);
    const std::int64_t end = std::min(u + run, cut);
    for (; u < end; ++u) {
      gl::Vertex3f(GLfloat(map.X(points[u].X, jitter[u].DX)),
                   GLfloat(map.Y(points[u].FlippedY, jitter[u].DY)), 0.0f);
    }
    gl::End();
    if (u == cut) break;
  }
}
