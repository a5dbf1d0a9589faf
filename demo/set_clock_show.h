#pragma once
// The show at a set clock: the same DemoInit and DemoFrame as the demo, with the
// music's clock set by the caller instead of heard from a device, and the
// jitter reseeded from that clock, so that the same frame times always give the
// same pictures. The capture tool, the page's frame at a set time and the
// benchmarks draw the show this way, each on a window of its own.

#include <functional>

#include "glwindow/gl_window.h"
#include "platform/audio.h"

class SetClockShow {
 public:
  // Starts the show afresh on `window`, whose GL context is current and whose
  // Keys are set, with `audio` as the process's audio system until the show is
  // destroyed. `audio.SetTime(ms)` sets the time its streams are heard at.
  template <typename Audio>
  SetClockShow(GLWindow& window, Audio& audio)
      : SetClockShow(window, audio, [&audio](double ms) { audio.SetTime(ms); }) {}
  ~SetClockShow();
  SetClockShow(const SetClockShow&) = delete;
  SetClockShow& operator=(const SetClockShow&) = delete;

  // One frame of the show with the music at `musicMs`. A frame that is not
  // `drawn` runs the same code against a GL without its drawing calls, which
  // is how the show gets to a later time quickly with the same jitter state.
  void Frame(double musicMs, bool drawn);

  // The frames at `fps` a second from 0 up to but not including `musicMs`,
  // undrawn: the show's state as it is when the frame at `musicMs` begins.
  void RunUpTo(double musicMs, double fps);

  // RunUpTo, then the frame at exactly `musicMs`, drawn: the show as it looks
  // at DemoClock = musicMs.
  void JumpTo(double musicMs, double fps);

  // False from the frame in which the music ended (that frame is still drawn),
  // as the show itself decides its end.
  bool Running() const;

 private:
  SetClockShow(GLWindow& window, platform::AudioSystem& audio, std::function<void(double)> setTime);

  GLWindow& window_;
  std::function<void(double)> setTime_;
};
