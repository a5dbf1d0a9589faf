#include "demo/set_clock_show.h"

#include <utility>

#include "demo/demo.h"
#include "platform/gl_api.h"
#include "platform/random.h"

namespace {

// The table in use without its drawing calls (the colour, set before every
// line, goes with them). Every other call that sets state (the matrices, the
// line width, the start-up's blending and projection) still reaches the
// context, so that a drawn frame after undrawn ones finds the state a drawn
// frame before it would have left.
gl::Api WithoutDrawing(const gl::Api& api) {
  const gl::Api& none = gl::NullApi();
  gl::Api silent = api;
  silent.Clear = none.Clear;
  silent.Color4f = none.Color4f;
  silent.Begin = none.Begin;
  silent.Vertex3f = none.Vertex3f;
  silent.End = none.End;
  silent.Flush = none.Flush;
  return silent;
}

}  // namespace

SetClockShow::SetClockShow(GLWindow& window, platform::AudioSystem& audio,
                           std::function<void(double)> setTime)
    : window_(window), setTime_(std::move(setTime)) {
  platform::SetAudioSystem(&audio);
  platform::SetReseedClock(platform::FrameReseedClock);
  platform::Randomize(0);
  DemoReset();
  setTime_(0.0);
  DemoInit(window_, *window_.Keys);
  // The music starts at 0 with the first frame, so no first-frame jump.
  window_.LastTime = 0.0;
}

SetClockShow::~SetClockShow() {
  DemoShutdown();
  DemoReset();
  platform::SetReseedClock(nullptr);
  platform::SetAudioSystem(nullptr);
}

void SetClockShow::Frame(double musicMs, bool drawn) {
  setTime_(musicMs);
  platform::StartReseedFrame(musicMs);
  if (drawn) {
    DemoFrame(window_);
    return;
  }
  const gl::Api saved = gl::api;
  gl::api = WithoutDrawing(saved);
  DemoFrame(window_);
  gl::api = saved;
}

void SetClockShow::RunUpTo(double musicMs, double fps) {
  for (long frame = 0;; ++frame) {
    const double at = frame * 1000.0 / fps;
    if (at >= musicMs) break;
    Frame(at, false);
  }
}

void SetClockShow::JumpTo(double musicMs, double fps) {
  RunUpTo(musicMs, fps);
  Frame(musicMs, true);
}

bool SetClockShow::Running() const { return DemoMusicPlaying(); }
