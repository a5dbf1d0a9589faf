/*
 * Loads untrusted animation bytes and draws them through a GL table whose stubs only count Begin,
 * End and Vertex3f into the Outcome being filled. InstallNullGl must run first, so that Draw
 * reaches these stubs and the jitter reseeds from a fixed clock. The counting stubs rely on a
 * pointer that LoadAndDraw sets only for the length of its call.
 */
#include "fuzz/ani_drive.h"

#include <array>
#include <limits>

#include "anim/punkt_rita_ani.h"
#include "platform/gl_api.h"
#include "platform/random.h"

namespace anifuzz {
namespace {

// This is the Outcome the stubs add to, set only while LoadAndDraw runs.
Outcome* counting = nullptr;

void Color4f(GLfloat, GLfloat, GLfloat, GLfloat) {}
void Begin(GLenum) { ++counting->begins; }
void Vertex3f(GLfloat, GLfloat, GLfloat) { ++counting->vertices; }
void End() { ++counting->ends; }
void LoadIdentity() {}
void Translatef(GLfloat, GLfloat, GLfloat) {}
void Rotatef(GLfloat, GLfloat, GLfloat, GLfloat) {}
void LineWidth(GLfloat) {}
void Flush() {}
void Clear(GLbitfield) {}
void ClearColor(GLclampf, GLclampf, GLclampf, GLclampf) {}
void ClearDepth(GLclampd) {}
void BlendFunc(GLenum, GLenum) {}
void Enable(GLenum) {}
void ShadeModel(GLenum) {}
void Hint(GLenum, GLenum) {}
void Viewport(GLint, GLint, GLsizei, GLsizei) {}
void MatrixMode(GLenum) {}
void Frustum(GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble) {}

// Aggregate initialisation fills the fields in the member order of gl::Api, so each entry here
// must line up with its field.
constexpr gl::Api kNull = {Color4f,    Begin,      Vertex3f,   End,    LoadIdentity,
                           Translatef, Rotatef,    LineWidth,  Flush,  Clear,
                           ClearColor, ClearDepth, BlendFunc,  Enable, ShadeModel,
                           Hint,       Viewport,   MatrixMode, Frustum};

// Any constant clock makes a reseeded run repeat with the same offsets.
std::uint32_t FixedClock() { return 0x5eed; }

struct DrawCall {
  double scale;
  double amplitude, interval, deltaMs;
  bool trails;
  double progress;
};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// In order, on one animation: the first call rolls fresh offsets, later ones run
// the countdown down, through zero and through NaN.
constexpr DrawCall kCalls[] = {
    {2.0, 1.0, 40.0, 1000.0 / 60, false, 2.0},  // as the scenes draw
    {11.0, 2.0, 20.0, 1000.0 / 60, true, 1.0},  // trails over the whole frame
    {3.0, 0.4, 40.0, 50.0, true, 0.5},          // half revealed, countdown runs out
    {2.5, 0.6, 0.0, 0.0, true, 0.0},            // reveal 0: one point read
    {4.0, 1.0, kNaN, kNaN, false, kNaN},        // NaN everywhere it is accepted
    {2.0, 1e9, -5.0, -1e9, true, 1e-9},         // absurd amplitude, negative times
};

constexpr std::int32_t kFramesDrawn = 64;

bool IndexInData(const PunktRitaAni& ani) {
  const auto& starts = ani.FrameStarts;
  // LastFrame + 1 frames need LastFrame + 2 starts, the last one closing the list. For example,
  // LastFrame 2 needs 4 starts, strictly rising from a non-negative first.
  if (starts.size() != std::size_t(ani.LastFrame) + 2 || starts.front() < 0) return false;
  for (std::size_t i = 1; i < starts.size(); ++i) {
    if (starts[i] <= starts[i - 1]) return false;
  }
  // The closing start and the 4 bytes read there must fit in Data, and there must be one jitter
  // offset per frame.
  return std::int64_t(starts.back()) + 4 <= ani.Data.Size() &&
         ani.Jitter.Offsets.size() == std::size_t(ani.LastFrame) + 1;
}

}  // namespace

void InstallNullGl() {
  gl::api = kNull;
  platform::SetReseedClock(&FixedClock);
}

Outcome LoadAndDraw(std::span<const std::uint8_t> bytes) {
  Outcome outcome;
  counting = &outcome;
  try {
    PunktRitaAni ani = PunktRitaAni::FromBytes(bytes);
    outcome.loaded = true;
    outcome.frames = ani.LastFrame + 1;
    outcome.indexInData = IndexInData(ani);
    const Vektor3D source(0.25, -0.5, 1.0);
    const std::array<double, 4> color = {0.9, 0.8, 0.7, 0.6};
    for (std::int32_t frame = 0; frame <= ani.LastFrame; ++frame) {
      // This draws frames 0..63 and the last. With LastFrame 100, 65 frames get six calls each, so
      // draws ends at 390.
      if (frame >= kFramesDrawn && frame != ani.LastFrame) continue;
      for (const DrawCall& c : kCalls) {
        ani.Draw(frame, c.scale, color, c.amplitude, c.interval, c.deltaMs, c.trails, &source,
                 c.progress);
        ++outcome.draws;
      }
    }
  } catch (const StreamReadError&) {
    // A StreamReadError from loading or drawing ends with loaded false, and the counts gathered so
    // far are kept.
    outcome.loaded = false;
  }
  // Cleared so that the stubs keep no pointer to the returned local Outcome.
  counting = nullptr;
  return outcome;
}

}  // namespace anifuzz
