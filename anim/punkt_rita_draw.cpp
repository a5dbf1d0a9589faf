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

// Each offset is Random() * A * 2 - A / 2, drawn DX then DY, entry by entry.
void RollOffsets(std::vector<PunktRitaAni::JitterOffset>& offsets, double a) {
  const double half = a / 2;
  platform::RandomRun run;
  // Random() * A * 2 is Bits * 2^-32 * A * 2; while A * 2^-31 and the products
  // stay in the normal range, Bits * (A * 2^-31) rounds to the same double in
  // one multiply instead of three. Other amplitudes take the long way.
  const double magnitude = std::fabs(a);
  if (a == 0 || (magnitude >= 0x1p-900 && magnitude <= 0x1p900)) {
    const double step = a * 0x1p-31;
    for (PunktRitaAni::JitterOffset& offset : offsets) {
      offset.DX = double(run.Bits()) * step - half;
      offset.DY = double(run.Bits()) * step - half;
    }
  } else {
    for (PunktRitaAni::JitterOffset& offset : offsets) {
      offset.DX = run.Next() * a * 2 - half;
      offset.DY = run.Next() * a * 2 - half;
    }
  }
}

// The line pass maps the points it will draw first, then issues them: a call
// clobbers every SSE register, so mapping between calls reloaded the constants
// for each vertex. A point and its offset are each an (x, y) pair of doubles,
// so both coordinates go through one packed operation at each step; packed
// operations round exactly as their scalar forms, and y - dy is y + (-1 * dy).
// Both tables come from std::vector, whose storage is aligned for 16 bytes.
using DoublePair = double __attribute__((vector_size(16)));
using DoubleQuad = double __attribute__((vector_size(32), aligned(16), may_alias));  // two points
using FloatQuad = float __attribute__((vector_size(16), aligned(8), may_alias));
using Mapped = PunktRitaAni::MappedVertex;
static_assert(sizeof(PunktRitaAni::DecodedFrame::Point) == sizeof(DoublePair));
static_assert(sizeof(PunktRitaAni::JitterOffset) == sizeof(DoublePair));
static_assert(2 * sizeof(Mapped) == sizeof(FloatQuad));
#ifndef __EMSCRIPTEN__  // WebAssembly loads and stores at any alignment
static_assert(__STDCPP_DEFAULT_NEW_ALIGNMENT__ >= alignof(DoublePair));
#endif

void MapPoints(const CanvasMapping& map, const PunktRitaAni::DecodedFrame::Point* points,
               const PunktRitaAni::JitterOffset* jitter, std::size_t count, Mapped* out) {
  const DoubleQuad flip = {1.0, -1.0, 1.0, -1.0};
  const DoubleQuad centre = {map.Width / 2, map.Height / 2, map.Width / 2, map.Height / 2};
  const DoubleQuad scale = {map.Scale, map.Scale, map.Scale, map.Scale};
  const DoubleQuad size = {map.Width, map.Height, map.Width, map.Height};
  auto two = [&](const DoubleQuad& point, const DoubleQuad& offset) {
    return __builtin_convertvector(scale * ((point + offset * flip) - centre) / size, FloatQuad);
  };
  const auto* point = reinterpret_cast<const DoubleQuad*>(points);
  const auto* offset = reinterpret_cast<const DoubleQuad*>(jitter);
  auto* pair = reinterpret_cast<FloatQuad*>(out);
  for (std::size_t n = count / 4; n > 0; --n, point += 2, offset += 2, pair += 2) {
    pair[0] = two(point[0], offset[0]);
    pair[1] = two(point[1], offset[1]);
  }
  if (count % 4 >= 2) *pair = two(*point, *offset);
  const std::size_t i = count - count % 2;
  if (i < count) {  // the last point alone, its pair's second half zero
    const DoubleQuad lonePoint = {points[i].X, points[i].FlippedY, 0, 0};
    const DoubleQuad loneOffset = {jitter[i].DX, jitter[i].DY, 0, 0};
    const FloatQuad last = two(lonePoint, loneOffset);
    out[i] = {last[0], last[1]};
  }
}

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
    RollOffsets(offsets, JitterAmplitude);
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
  const auto drawn = std::size_t(std::min(cut, std::int64_t(decoded.Points.size())));
  if (Mapped.size() < drawn) Mapped.resize(drawn);
  MapPoints(map, points, jitter, drawn, Mapped.data());
  const MappedVertex* const mapped = Mapped.data();
  std::int64_t u = 0;
  for (const std::int32_t run : decoded.RunLengths) {
    gl::Color4f(red, green, blue, alpha);
    gl::Begin(GL_LINE_STRIP);
    const std::int64_t end = std::min(u + run, cut);
    for (; u < end; ++u) gl::Vertex3f(mapped[u].X, mapped[u].Y, 0.0f);
    gl::End();
    if (u == cut) break;
  }
}
