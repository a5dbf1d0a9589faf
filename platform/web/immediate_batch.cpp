/*
 * Keeps GL-like modelview and projection matrices and transforms each vertex to clip space as it
 * arrives. At End, the pending points or line strip become clipped device-space vertices appended
 * to one growing list. Consecutive vertices of the same mode share a run, so the caller draws the
 * batch run by run in the order it was built and then calls Clear. Matrix calls post-multiply the
 * current matrix, so the last one applied is the first to act on a vertex.
 */
#include "platform/web/immediate_batch.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform::web {

namespace {

Matrix4 Identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

// a * b, both column-major.
Matrix4 Multiply(const Matrix4& a, const Matrix4& b) {
  Matrix4 out{};
  for (int column = 0; column < 4; ++column) {
    for (int row = 0; row < 4; ++row) {
      double sum = 0;
      // Element (row, column) sits at column*4 + row, so this sums a(row, k) times b(k, column).
      for (int k = 0; k < 4; ++k) sum += a[k * 4 + row] * b[column * 4 + k];
      out[column * 4 + row] = sum;
    }
  }
  return out;
}

std::array<double, 4> Transform(const Matrix4& m, const std::array<double, 4>& v) {
  std::array<double, 4> out{};
  for (int row = 0; row < 4; ++row) {
    // Reads m's row across its four columns at stride 4.
    out[row] = m[row] * v[0] + m[4 + row] * v[1] + m[8 + row] * v[2] + m[12 + row] * v[3];
  }
  return out;
}

// Signed distances of a clip-space point to the six planes of the view volume:
// inside where all are 0 or more.
std::array<double, 6> PlaneDistances(const std::array<double, 4>& c) {
  // The pairs are w±x, w±y, w±z. For example, x = 2 and w = 1 give w - x = -1, outside the right
  // plane.
  return {c[3] + c[0], c[3] - c[0], c[3] + c[1], c[3] - c[1], c[3] + c[2], c[3] - c[2]};
}

}  // namespace

ImmediateBatch::ImmediateBatch() : modelView_(Identity()), projection_(Identity()) {}

void ImmediateBatch::Viewport(int x, int y, int width, int height) {
  viewport_[0] = x;
  viewport_[1] = y;
  // A zero or negative size becomes 1, so Device never divides by zero.
  viewport_[2] = width > 0 ? width : 1;
  viewport_[3] = height > 0 ? height : 1;
}

void ImmediateBatch::MatrixMode(std::uint32_t mode) {
  // Any mode other than kProjection selects the modelview matrix.
  current_ = mode == kProjection ? &projection_ : &modelView_;
}

void ImmediateBatch::LoadIdentity() { *current_ = Identity(); }

void ImmediateBatch::Translate(double x, double y, double z) {
  Matrix4 t = Identity();
  t[12] = x;
  t[13] = y;
  t[14] = z;
  *current_ = Multiply(*current_, t);
}

// The rotation glRotate describes: about (x, y, z), normalised, counter-clockwise.
void ImmediateBatch::Rotate(double degrees, double x, double y, double z) {
  const double length = std::sqrt(x * x + y * y + z * z);
  // A zero axis has no direction, so the call changes nothing.
  if (length == 0) return;
  x /= length;
  y /= length;
  z /= length;
  const double angle = degrees * std::numbers::pi / 180.0;
  const double c = std::cos(angle), s = std::sin(angle), k = 1 - c;
  const Matrix4 r = {x * x * k + c,
                     y * x * k + z * s,
                     x * z * k - y * s,
                     0,
                     x * y * k - z * s,
                     y * y * k + c,
                     y * z * k + x * s,
                     0,
                     x * z * k + y * s,
                     y * z * k - x * s,
                     z * z * k + c,
                     0,
                     0,
                     0,
                     0,
                     1};
  *current_ = Multiply(*current_, r);
}

void ImmediateBatch::Frustum(double left, double right, double bottom, double top, double zNear,
                             double zFar) {
  Matrix4 f{};
  f[0] = 2 * zNear / (right - left);
  f[5] = 2 * zNear / (top - bottom);
  f[8] = (right + left) / (right - left);
  f[9] = (top + bottom) / (top - bottom);
  f[10] = -(zFar + zNear) / (zFar - zNear);
  // The -1 in column 2, row 3 puts -z_eye into w, which gives the perspective divide.
  f[11] = -1;
  f[14] = -2 * zFar * zNear / (zFar - zNear);
  *current_ = Multiply(*current_, f);
}

void ImmediateBatch::Begin(std::uint32_t mode) {
  primitive_ = mode;
  inPrimitive_ = true;
  // A Begin without End drops the previous primitive's vertices.
  pending_.clear();
}

void ImmediateBatch::Vertex(double x, double y, double z) {
  // Vertices outside Begin and End are dropped. The colour is taken here, so a Color call between
  // vertices affects only later ones.
  if (!inPrimitive_) return;
  const auto eye = Transform(modelView_, {x, y, z, 1});
  pending_.push_back({Transform(projection_, eye), color_});
}

void ImmediateBatch::End() {
  if (!inPrimitive_) return;
  inPrimitive_ = false;
  if (primitive_ == kPoints) {
    for (const ClipVertex& v : pending_) EmitPoint(v);
  } else if (primitive_ == kLineStrip) {
    // A strip of n vertices gives n - 1 segments, and a single vertex draws nothing.
    for (std::size_t i = 1; i < pending_.size(); ++i) EmitSegment(pending_[i - 1], pending_[i]);
  }
  pending_.clear();
}

void ImmediateBatch::Clear() {
  vertices_.clear();
  runs_.clear();
}

void ImmediateBatch::Emit(BatchMode mode, const BatchVertex& vertex) {
  // A new run starts only when the mode changes. For example, point, point, line, line gives two
  // runs of two.
  if (runs_.empty() || runs_.back().mode != mode) {
    runs_.push_back({mode, static_cast<std::uint32_t>(vertices_.size()), 0});
  }
  vertices_.push_back(vertex);
  ++runs_.back().count;
}

// A vertex in device coordinates, moved by (dx, dy) pixels.
BatchVertex ImmediateBatch::Device(const ClipVertex& v, double dx, double dy) const {
  const double w = v.clip[3];
  // NDC spans 2 across the viewport, so one pixel is 2/width. With width 800, dx = 1 adds 0.0025.
  const double x = v.clip[0] / w + dx * 2.0 / viewport_[2];
  const double y = v.clip[1] / w + dy * 2.0 / viewport_[3];
  return {
      static_cast<float>(x), static_cast<float>(y), v.color[0], v.color[1], v.color[2], v.color[3]};
}

void ImmediateBatch::EmitPoint(const ClipVertex& v) {
  for (double d : PlaneDistances(v.clip)) {
    // A point is kept only when it lies inside all six planes.
    if (d < 0) return;
  }
  Emit(BatchMode::Points, Device(v));
}

// Clips the segment to the view volume (Liang-Barsky in clip space), then draws
// it as a thin line or as a quad widened across its minor axis.
void ImmediateBatch::EmitSegment(ClipVertex a, ClipVertex b) {
  const auto da = PlaneDistances(a.clip);
  const auto db = PlaneDistances(b.clip);
  double t0 = 0, t1 = 1;
  for (int plane = 0; plane < 6; ++plane) {
    // Both ends outside one plane means the whole segment is gone. Otherwise t = da/(da - db) is
    // where the distance crosses zero. For example, da = -1 and db = 3 give 0.25, which moves the
    // start forward.
    if (da[plane] < 0 && db[plane] < 0) return;
    if (da[plane] < 0) t0 = std::max(t0, da[plane] / (da[plane] - db[plane]));
    if (db[plane] < 0) t1 = std::min(t1, da[plane] / (da[plane] - db[plane]));
  }
  // Entering after leaving means the segment misses the volume.
  if (t0 > t1) return;
  const auto lerp = [&](double t) {
    // Copying a gives a clipped end a's colour, because colours are not interpolated.
    ClipVertex v = a;
    for (int i = 0; i < 4; ++i) v.clip[i] = a.clip[i] + (b.clip[i] - a.clip[i]) * t;
    return v;
  };
  const ClipVertex from = t0 > 0 ? lerp(t0) : a;
  const ClipVertex to = t1 < 1 ? lerp(t1) : b;

  // Aliased wide lines are a whole number of pixels wide, as desktop GL draws them.
  const double width = std::max(1.0, std::round(static_cast<double>(lineWidth_)));
  // Because of the rounding, a width of 1.4 draws one pixel and 1.5 draws two.
  if (width == 1.0) {
    Emit(BatchMode::Lines, Device(from));
    Emit(BatchMode::Lines, Device(to));
    return;
  }
  const BatchVertex p = Device(from), q = Device(to);
  // Converts back to pixels, since NDC units differ per axis when the viewport is not square.
  const double dx = (q.x - p.x) * viewport_[2], dy = (q.y - p.y) * viewport_[3];
  const double half = width / 2.0;
  const bool xMajor = std::abs(dx) >= std::abs(dy);
  // Offsets across the minor axis by half the width. For example, width 3 on a mostly horizontal
  // line moves each end ±1.5 pixels in y.
  const double ox = xMajor ? 0 : half, oy = xMajor ? half : 0;
  const BatchVertex p0 = Device(from, -ox, -oy), p1 = Device(from, ox, oy);
  const BatchVertex q0 = Device(to, -ox, -oy), q1 = Device(to, ox, oy);
  // The triangles p0-p1-q1 and p0-q1-q0 together cover the quad between the widened ends.
  for (const BatchVertex& v : {p0, p1, q1, p0, q1, q0}) Emit(BatchMode::Triangles, v);
}

}  // namespace platform::web
