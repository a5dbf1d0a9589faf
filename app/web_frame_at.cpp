// The page's test hook: the show drawn at a set clock on a canvas, by the same
// SetClockShow as the offline renderer (vostrel-capture --at), so that a
// browser's frame can be compared with the desktop's at the same moment.

#include <emscripten.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "demo/set_clock_show.h"
#include "platform/gl_api.h"
#include "platform/web/gapless_cut.h"
#include "platform/web/web_gl.h"
#include "platform/web/web_window_system.h"

namespace {

constexpr double kJumpFps = 60.0;
constexpr int kRate = 44100;

// The music at a time set by the caller, for the length its Info frame gives.
class SetClockAudio : public platform::AudioSystem {
 public:
  void SetTime(double ms) { timeMs_ = ms; }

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
    stream->startMs = timeMs_;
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
    if (!stream.started || timeMs_ <= stream.startMs) return 0;
    const auto frames =
        static_cast<std::uint64_t>(std::floor((timeMs_ - stream.startMs) * kRate / 1000.0));
    return std::min(frames, stream.frames);
  }
  std::vector<Stream> streams_;
  double timeMs_ = 0;
};

std::vector<std::uint8_t> Pixels;

// Runs `body(show)` on a canvas window of its own with the show started on the
// set clock; false when no window could be made.
template <typename Body>
bool WithSetClockShow(int width, int height, Body body) {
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
    {
      SetClockAudio audio;
      SetClockShow show(window, audio);
      body(show);
    }
    ReleaseGLWindow(window);
  }
  platform::Windows().UnregisterWindowClass(app.ClassName);
  return built;
}

}  // namespace

extern "C" {

// The show at `ms` drawn into a `width` x `height` canvas; the RGBA rows from
// the top, or null while a show runs. The page's start screen stays as it is.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* vostrel_frame_at(double ms, int width, int height) {
  if (platform::web::WebWindows().Current() != 0) return nullptr;
  Pixels.clear();
  WithSetClockShow(width, height, [&](SetClockShow& show) {
    show.JumpTo(ms, kJumpFps);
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
  WithSetClockShow(width, height, [&](SetClockShow& show) {
    show.RunUpTo(ms, kJumpFps);
    const double start = emscripten_get_now();
    for (int frame = 0; frame < count; ++frame) {
      if (clearOnly != 0) {
        gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      } else {
        show.Frame(ms + frame * 1000.0 / kJumpFps, true);
      }
      platform::web::ReadWebGLPixels(1, 1);
    }
    mean = (emscripten_get_now() - start) / count;
  });
  return mean;
}

}  // extern "C"
