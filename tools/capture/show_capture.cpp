#include "tools/capture/show_capture.h"

#include <cmath>

#include "demo/demo.h"
#include "demo/demo_state.h"
#include "platform/audio.h"
#include "platform/gl_api.h"
#include "platform/random.h"

namespace {

// A GL that draws nothing, for the frames a jump runs through; the state calls
// of the show's start-up still reach the real context.
gl::Api SilentApi() {
  gl::Api api = gl::NullApi();
  const gl::Api& real = gl::RealApi();
  api.ClearColor = real.ClearColor;
  api.ClearDepth = real.ClearDepth;
  api.BlendFunc = real.BlendFunc;
  api.Enable = real.Enable;
  api.ShadeModel = real.ShadeModel;
  api.Hint = real.Hint;
  api.Viewport = real.Viewport;
  api.MatrixMode = real.MatrixMode;
  api.Frustum = real.Frustum;
  return api;
}

}  // namespace

ShowCapture::ShowCapture(int width, int height, int msaa) : surface_(width, height, msaa) {
  platform::SetAudioSystem(&audio_);
  platform::SetReseedClock(platform::FrameReseedClock);
  platform::Randomize(0);

  window_.Keys = &keys_;
  window_.Width = width;
  window_.Height = height;
  window_.Visible = true;
  ApplyViewport(width, height);

  ProgramRunning = true;
  DemoClock = 0.0;
  DemoInit(window_, keys_);
  // The virtual music starts at 0 with the first frame, so no first-frame jump.
  window_.LastTime = 0.0;
}

ShowCapture::~ShowCapture() {
  DemoShutdown();
  platform::SetReseedClock(nullptr);
  platform::SetAudioSystem(nullptr);
}

void ShowCapture::Frame(double musicMs, bool drawn) {
  audio_.SetTime(musicMs);
  platform::StartReseedFrame(musicMs);
  if (drawn) {
    DemoFrame();
  } else {
    const gl::Api saved = gl::api;
    gl::api = SilentApi();
    DemoFrame();
    gl::api = saved;
  }
}

void ShowCapture::JumpTo(double musicMs, double fps) {
  for (long frame = 0;; ++frame) {
    const double at = frame * 1000.0 / fps;
    if (at >= musicMs) break;
    Frame(at, false);
  }
  Frame(musicMs, true);
}

double ShowCapture::MusicLengthMs() {
  return audio_.BytesToSeconds(MusicChannel, audio_.Length(MusicChannel)) * 1000.0;
}
