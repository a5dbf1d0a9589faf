// The page's test hook: the show drawn at a set clock, as the offline renderer
// (vostrel-capture --at) draws it, so that a browser's frame can be compared
// with the desktop's at the same moment. The show runs from 0 at 60 frames a
// second on a GL that draws nothing, then draws the one frame, with the jitter
// reseeded from the clock exactly as the capture reseeds it.

#include <emscripten.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "demo/demo.h"
#include "demo/demo_state.h"
#include "platform/gl_api.h"
#include "platform/random.h"
#include "platform/resources.h"
#include "platform/web/gapless_cut.h"
#include "platform/web/web_gl.h"
#include "platform/web/web_window_system.h"

namespace {

constexpr double kJumpFps = 60.0;
constexpr int kRate = 44100;

// The music at a time set by the caller, for the length its Info frame gives.
class SetClockAudio : public platform::AudioSystem {
 public:
  double timeMs = 0;

  bool Init(int, int) override { return true; }
  platform::AudioStream CreateStream(std::span<const std::uint8_t> bytes) override {
    streams_.push_back({platform::web::InfoFrameLength(bytes, kRate), 0, false});
    return static_cast<platform::AudioStream>(streams_.size());
  }
  void SetVolume(platform::AudioStream, int) override {}
  void Play(platform::AudioStream handle, bool restart) override {
    Stream* stream = Find(handle);
    if (stream == nullptr || (stream->started && !restart)) return;
    stream->started = true;
    stream->startMs = timeMs;
  }
  std::uint64_t Position(platform::AudioStream handle) override {
    const Stream* stream = Find(handle);
    return stream != nullptr ? Played(*stream) * 4 : 0;
  }
  double BytesToSeconds(platform::AudioStream handle, std::uint64_t bytes) override {
    return Find(handle) != nullptr ? static_cast<double>(bytes) / 4.0 / kRate : -1;
  }
  int IsActive(platform::AudioStream handle) override {
    const Stream* stream = Find(handle);
    if (stream == nullptr || !stream->started) return platform::kAudioStopped;
    return Played(*stream) < stream->frames ? platform::kAudioPlaying : platform::kAudioStopped;
  }

 private:
  struct Stream {
    std::uint64_t frames;
    double startMs;
    bool started;
  };
  Stream* Find(platform::AudioStream handle) {
    return handle >= 1 && handle <= streams_.size() ? &streams_[handle - 1] : nullptr;
  }
  std::uint64_t Played(const Stream& stream) const {
    if (!stream.started || timeMs <= stream.startMs) return 0;
    const auto frames =
        static_cast<std::uint64_t>(std::floor((timeMs - stream.startMs) * kRate / 1000.0));
    return std::min(frames, stream.frames);
  }
  std::vector<Stream> streams_;
};

// A GL that draws nothing but keeps the state calls.
gl::Api SilentApi() {
  gl::Api api = gl::NullApi();
  const gl::Api& real = gl::RealApi();
  api.ClearColor = real.ClearColor;
  api.BlendFunc = real.BlendFunc;
  api.Enable = real.Enable;
  api.Viewport = real.Viewport;
  api.MatrixMode = real.MatrixMode;
  api.Frustum = real.Frustum;
  return api;
}

void FrameAt(SetClockAudio& audio, double musicMs, bool drawn) {
  audio.timeMs = musicMs;
  platform::StartReseedFrame(musicMs);
  if (drawn) {
    DemoFrame();
    return;
  }
  const gl::Api saved = gl::api;
  gl::api = SilentApi();
  DemoFrame();
  gl::api = saved;
}

std::vector<std::uint8_t> Pixels;

// Runs `body(window, audio)` on a window of its own with the show started on
// the set clock; false when no window could be made.
template <typename Body>
bool WithSetClockShow(int width, int height, Body body) {
  SetClockAudio audio;
  platform::SetAudioSystem(&audio);
  platform::SetReseedClock(platform::FrameReseedClock);
  platform::Randomize(0);
  DemoReset();

  KeyStates keys{};
  GLApplication app{"VostrelSetClock"};
  GLWindow window{};
  window.Keys = &keys;
  window.App = &app;
  window.Title = "";
  window.Width = width;
  window.Height = height;
  window.BitsPerPixel = 32;
  window.FullScreen = false;
  RegisterGLClass(app);
  const bool built = BuildGLWindow(window);
  if (built) {
    ProgramRunning = true;
    DemoInit(window, keys);
    window.LastTime = 0.0;
    body(audio);
    ReleaseGLWindow(window);
  }
  platform::Windows().UnregisterWindowClass(app.ClassName);
  DemoReset();
  platform::SetReseedClock(nullptr);
  platform::SetAudioSystem(nullptr);
  return built;
}

}  // namespace

extern "C" {

// The show at `ms` drawn into a `width` x `height` canvas; the RGBA rows from
// the top, or null while a show runs. The page's start screen stays as it is.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* vostrel_frame_at(double ms, int width, int height) {
  if (platform::web::WebWindows().Current() != 0) return nullptr;
  Pixels.clear();
  WithSetClockShow(width, height, [&](SetClockAudio& audio) {
    for (long frame = 0;; ++frame) {
      const double at = frame * 1000.0 / kJumpFps;
      if (at >= ms) break;
      FrameAt(audio, at, false);
    }
    FrameAt(audio, ms, true);
    Pixels = platform::web::ReadWebGLPixels(width, height);
  });
  return Pixels.empty() ? nullptr : Pixels.data();
}

// For the benchmark: the mean wall time in ms of `count` frames from `ms` on
// at 60 a second, each finished by the GPU (a pixel read back), or of as many
// frames that only clear, on the same canvas.
EMSCRIPTEN_KEEPALIVE double vostrel_bench_frames(double ms, int width, int height, int count,
                                                 int clearOnly) {
  if (platform::web::WebWindows().Current() != 0 || count <= 0) return -1;
  double mean = -1;
  WithSetClockShow(width, height, [&](SetClockAudio& audio) {
    for (long frame = 0; frame * 1000.0 / kJumpFps < ms; ++frame) {
      FrameAt(audio, frame * 1000.0 / kJumpFps, false);
    }
    const double start = emscripten_get_now();
    for (int frame = 0; frame < count; ++frame) {
      if (clearOnly != 0) {
        gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      } else {
        FrameAt(audio, ms + frame * 1000.0 / kJumpFps, true);
      }
      platform::web::ReadWebGLPixels(1, 1);
    }
    mean = (emscripten_get_now() - start) / count;
  });
  return mean;
}

}  // extern "C"
