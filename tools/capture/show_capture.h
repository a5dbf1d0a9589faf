#pragma once
// The show rendered offline: the show at a set clock on an offscreen surface,
// with a virtual audio system that keeps what was played, so that the sound of
// the frames can be mixed afterwards.

#include <cstdint>
#include <vector>

#include "demo/set_clock_show.h"
#include "glwindow/offscreen_window.h"
#include "platform/portable/recorded_audio.h"

// Samples a pixel of a capture unless --msaa says otherwise (0: none): smoother
// lines where real time still holds with them (docs/performance.md).
constexpr int kDefaultMsaa = 0;

class ShowCapture {
 public:
  // `msaa` samples a pixel, 0 for the show's own single-sampled pixel format.
  ShowCapture(int width, int height, int msaa = 0);
  ShowCapture(const ShowCapture&) = delete;
  ShowCapture& operator=(const ShowCapture&) = delete;

  // See SetClockShow.
  void Frame(double musicMs, bool drawn) { show_.Frame(musicMs, drawn); }
  void JumpTo(double musicMs, double fps) { show_.JumpTo(musicMs, fps); }
  bool Running() const { return show_.Running(); }

  // The last drawn frame, RGB rows from the top.
  std::vector<std::uint8_t> Pixels() const { return window_.Surface().ReadPixels(); }
  double MusicLengthMs();
  int Width() const { return window_.Surface().Width(); }
  int Height() const { return window_.Surface().Height(); }

  // What was heard up to now (the music and the sound effect wherever the show
  // fired it), as 16-bit stereo frames at AudioRate: `count` from `first` on.
  std::vector<std::int16_t> Soundtrack(std::uint64_t first, std::uint64_t count) const {
    return audio_.Mixdown(first, count);
  }
  int AudioRate() const { return audio_.rate(); }

 private:
  OffscreenWindow window_;
  platform::RecordedAudio audio_;
  SetClockShow show_;  // last: the show ends before its audio and its surface go
};
