#pragma once
// The show run offline: the same DemoInit and DemoFrame as the demo, on an
// offscreen surface, with the music's clock set by the caller instead of heard
// from a device, and the jitter reseeded from that clock, so that the same
// sequence of frame times always gives the same pictures.

#include <cstdint>
#include <memory>
#include <vector>

#include "glwindow/gl_window.h"
#include "platform/portable/recorded_audio.h"
#include "platform/sdl/offscreen_gl.h"

// Samples a pixel of a capture unless --msaa says otherwise (0: none): smoother
// lines where real time still holds with them (docs/performance.md).
constexpr int kDefaultMsaa = 0;

class ShowCapture {
 public:
  // `msaa` samples a pixel, 0 for the show's own single-sampled pixel format.
  ShowCapture(int width, int height, int msaa = 0);
  ~ShowCapture();
  ShowCapture(const ShowCapture&) = delete;
  ShowCapture& operator=(const ShowCapture&) = delete;

  // One frame of the show with the music at `musicMs`. A frame that is not
  // `drawn` runs the same code against a GL that does nothing, which is how
  // the show gets to a later time quickly with the same jitter state.
  void Frame(double musicMs, bool drawn);
  // The last drawn frame, RGB rows from the top.
  std::vector<std::uint8_t> Pixels() const { return surface_.ReadPixels(); }

  // False from the frame in which the music ended (that frame is still drawn).
  bool Running() const { return ProgramRunning; }
  double MusicLengthMs();
  int Width() const { return surface_.Width(); }
  int Height() const { return surface_.Height(); }

  // Runs the show from 0 at `fps` virtual frames a second, undrawn, then draws
  // the frame at exactly `musicMs`: the show as it looks at DemoClock = musicMs.
  void JumpTo(double musicMs, double fps);

  // What was heard up to now (the music and the sound effect wherever the show
  // fired it), as 16-bit stereo frames at AudioRate: `count` from `first` on.
  std::vector<std::int16_t> Soundtrack(std::uint64_t first, std::uint64_t count) const {
    return audio_.Mixdown(first, count);
  }
  int AudioRate() const { return audio_.rate(); }

 private:
  platform::OffscreenGL surface_;
  platform::RecordedAudio audio_;
  GLWindow window_{};
  KeyStates keys_{};
};
