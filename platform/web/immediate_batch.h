#pragma once
// The show's fixed-function subset turned into vertex batches that a shader-only
// GL (WebGL) can draw: the two matrix stacks' top matrices, the current colour
// and line width, and begin/vertex/end. Vertices are transformed here and clipped
// against the view volume, so the batch holds 2-D device coordinates. WebGL
// draws lines one pixel wide only: a wider line becomes two triangles per
// segment, rounded to whole pixels and widened across its minor axis, as
// desktop GL draws aliased wide lines.

#include <array>
#include <cstdint>
#include <vector>

namespace platform::web {

struct BatchVertex {
  float x, y;        // normalised device coordinates
  float r, g, b, a;  // colour
};

enum class BatchMode : std::uint8_t { Points, Lines, Triangles };

// A stretch of the batch drawn with one call, in the order the show drew it.
struct BatchRun {
  BatchMode mode;
  std::uint32_t first;
  std::uint32_t count;
};

using Matrix4 = std::array<double, 16>;  // column-major, as GL keeps them

class ImmediateBatch {
 public:
  // Primitive kinds, with GL's numbers.
  static constexpr std::uint32_t kPoints = 0x0000;
  static constexpr std::uint32_t kLineStrip = 0x0003;
  static constexpr std::uint32_t kModelView = 0x1700;
  static constexpr std::uint32_t kProjection = 0x1701;

  ImmediateBatch();

  void Viewport(int x, int y, int width, int height);
  void MatrixMode(std::uint32_t mode);
  void LoadIdentity();
  void Translate(double x, double y, double z);
  void Rotate(double degrees, double x, double y, double z);
  void Frustum(double left, double right, double bottom, double top, double zNear, double zFar);
  void Color(float r, float g, float b, float a) { color_ = {r, g, b, a}; }
  void LineWidth(float width) { lineWidth_ = width; }

  void Begin(std::uint32_t mode);
  void Vertex(double x, double y, double z);
  void End();

  const std::vector<BatchVertex>& Vertices() const { return vertices_; }
  const std::vector<BatchRun>& Runs() const { return runs_; }
  bool Empty() const { return runs_.empty(); }
  // After the batch was drawn.
  void Clear();

 private:
  struct ClipVertex {
    std::array<double, 4> clip;
    std::array<float, 4> color;
  };
  void Emit(BatchMode mode, const BatchVertex& vertex);
  void EmitPoint(const ClipVertex& v);
  void EmitSegment(ClipVertex a, ClipVertex b);
  BatchVertex Device(const ClipVertex& v, double dx = 0, double dy = 0) const;

  Matrix4 modelView_{};
  Matrix4 projection_{};
  Matrix4* current_ = &modelView_;
  std::array<float, 4> color_{1, 1, 1, 1};
  float lineWidth_ = 1;
  int viewport_[4] = {0, 0, 1, 1};

  std::uint32_t primitive_ = kPoints;
  bool inPrimitive_ = false;
  std::vector<ClipVertex> pending_;
  std::vector<BatchVertex> vertices_;
  std::vector<BatchRun> runs_;
};

}  // namespace platform::web
