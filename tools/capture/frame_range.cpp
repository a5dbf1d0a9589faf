#include "tools/capture/frame_range.h"

#include <algorithm>
#include <cmath>

namespace {

// The first frame shown at or after `ms`. The tolerance keeps a time given as
// exactly a frame's time (25000 ms at 60 fps) on that frame despite rounding.
long FirstFrameFrom(double ms, int fps) {
  return static_cast<long>(std::ceil(ms * fps / 1000.0 - 1e-9));
}

std::uint64_t AudioFrameAt(long videoFrame, int fps, int rate) {
  return static_cast<std::uint64_t>(
      std::llround(static_cast<double>(videoFrame) * rate / static_cast<double>(fps)));
}

}  // namespace

FrameRange FramesBetween(double fromMs, double toMs, double musicMs, int fps) {
  FrameRange range;
  range.first = FirstFrameFrom(std::max(fromMs, 0.0), fps);
  range.end = FirstFrameFrom(std::min(toMs, musicMs), fps);
  return range;
}

AudioSpan AudioUnder(const FrameRange& frames, int fps, int rate) {
  AudioSpan span;
  span.first = AudioFrameAt(frames.first, fps, rate);
  span.count = AudioFrameAt(std::max(frames.end, frames.first), fps, rate) - span.first;
  return span;
}
