// The renderer: one frame of a line animation as jittered line strips, with an
// optional reveal and optional point trails. Every call decodes the frame from
// the raw bytes again; only the jitter offsets survive between calls.

#include <cmath>

#include "anim/punkt_rita_ani.h"
#include "platform/gl_api.h"
#include "platform/random.h"

namespace {

constexpr std::int32_t kFrameEnd = -1;
constexpr std::int32_t kStrokeEnd = -2;
// Values from -16 to -1 are markers (or reserved for them), never coordinates.
constexpr std::uint32_t kFirstMarker = 0xFFFFFFF0u;

constexpr int kTrailPoints = 50;
constexpr double kTrailStep = 0.02;

bool IsMarker(std::int32_t v) { return v == kFrameEnd || v == kStrokeEnd; }

// Canvas point to world units: the canvas centre lands on the origin, y flips,
// and width and height are normalised separately onto a square of edge Scale.
// Coordinates are unsigned on the canvas; Height - y is formed in 64 bits.
struct CanvasMapping {
  double Scale, Width, Height;
  std::int64_t HeightInt;

  double X(std::int32_t x, double dx) const {
    return Scale * ((double(std::uint32_t(x)) + dx) - Width / 2) / Width;
  }
  double Y(std::int32_t y, double dy) const {
    return Scale * ((double(HeightInt - std::int64_t(std::uint32_t(y))) - dy) - Height / 2) /
           Height;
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
    platform::Randomize(platform::ReseedClockValue());
    const double a = JitterAmplitude;
    for (JitterOffset& offset : offsets) {
      const double r1 = platform::Random();
      const double r2 = platform::Random();
      offset.DX = r1 * a * 2 - a / 2;
      offset.DY = r2 * a * 2 - a / 2;
    }
    Jitter.Stale[frame] = false;
  }

  // Count pass: C coordinates, two per point.
  const std::int32_t start = FrameStarts[frame];
  AniStream::Cursor values = Data.CursorAt(start);
  std::int64_t coordinates = 0;
  for (std::int32_t v = 0; v != kFrameEnd;) {
    v = values.ReadInt32();
    if (std::uint32_t(v) < kFirstMarker) ++coordinates;
  }

  // Reveal limit; NaN fails "Progress >= 0" and so reveals nothing.
  if (Progress > 1) Progress = 1;
  if (!(Progress >= 0)) Progress = 0;
  const double limit = (double(coordinates) / 2) * Progress;

  const CanvasMapping map{Scale, double(Width), double(Height), Height};
  const auto red = GLfloat(Color[0]), green = GLfloat(Color[1]), blue = GLfloat(Color[2]);

  // Trail pass. Here u also advances on stroke-end markers, so a point's trail
  // uses the offset of its index plus the markers before it, and markers count
  // against the reveal limit.
  if (ShowTrails) {
    values = Data.CursorAt(start);
    for (std::size_t u = 0;;) {
      const std::int32_t v = values.ReadInt32();
      if (!IsMarker(v)) {
        const std::int32_t y = values.ReadInt32();
        Vektor3D away(map.X(v, 0), map.Y(y, 0), 0);
        away.Subtract(*TrailSource);
        const double xj = map.X(v, offsets[u].DX);
        const double yj = map.Y(y, offsets[u].DY);
        gl::Begin(GL_POINTS);
        for (int k = 0; k < kTrailPoints; ++k) {
          Vektor3D step(away);
          step.Multiply(k * kTrailStep);
          gl::Color4f(red, green, blue, GLfloat(Color[3] * (1 - (k + 1) * kTrailStep)));
          gl::Vertex3f(GLfloat(xj + step.GetX()), GLfloat(yj + step.GetY()), GLfloat(step.GetZ()));
        }
        gl::End();
      }
      ++u;
      if (double(u) > limit || v == kFrameEnd) break;
    }
  }

  // Line pass: one strip per run between markers, empty runs included. Reading
  // runs one value ahead, so the point read when the limit is passed is not
  // drawn: exactly min(N, floor(L) + 1) points appear.
  // A signed counter converts to double in one instruction, and a local pointer
  // to the offsets need not be reloaded after every GL call.
  values = Data.CursorAt(start);
  const auto alpha = GLfloat(Color[3]);
  const JitterOffset* jitter = offsets.data();
  for (std::int64_t u = 0;;) {
    std::int32_t v = values.ReadInt32();
    std::int32_t y = IsMarker(v) ? 0 : values.ReadInt32();
    gl::Color4f(red, green, blue, alpha);
    gl::Begin(GL_LINE_STRIP);
    while (!IsMarker(v)) {
      gl::Vertex3f(GLfloat(map.X(v, jitter[u].DX)), GLfloat(map.Y(y, jitter[u].DY)), 0.0f);
      v = values.ReadInt32();
      if (!IsMarker(v)) y = values.ReadInt32();
      ++u;
      if (double(u) > limit) v = kFrameEnd;
    }
    gl::End();
    if (v == kFrameEnd) break;
  }
  Data.Seek(values.Position());
}
