#pragma once
// Which frames a capture at a fixed rate holds. Frame n shows the show at
// DemoClock = n * 1000 / fps ms; a capture holds the frames from --from on,
// before --to and before the end of the music, so a whole capture lasts as long
// as the music, rounded up to a whole frame.

#include <cstdint>

struct FrameRange {
  long first = 0;  // the first frame captured
  long end = 0;    // one past the last
  long Count() const { return end > first ? end - first : 0; }
};

FrameRange FramesBetween(double fromMs, double toMs, double musicMs, int fps);

// The audio frames at `rate` Hz that play under video frames [first, end):
// the first one and how many.
struct AudioSpan {
  std::uint64_t first = 0;
  std::uint64_t count = 0;
};
AudioSpan AudioUnder(const FrameRange& frames, int fps, int rate);
