// Which frames a capture holds and which audio lies under them: frame n shows
// n * 1000 / fps ms, and a capture ends before the music does.
#include "tools/capture/frame_range.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(FramesBetween, HoldsTheFramesFromFromToBeforeToAndTheEndOfTheMusic) {
  struct Case {
    double from, to, music;
    int fps;
    long first, end;
  };
  const Case cases[] = {
      {0, HUGE_VAL, 57000, 60, 0, 3420},          // the last frame starts 1/60 s before the end
      {0, HUGE_VAL, 57000.01, 60, 0, 3421},       // a moment more of music needs one more frame
      {0, HUGE_VAL, 57000, 2, 0, 114},            // a slow rate
      {25000, 27000, 57000, 60, 1500, 1620},      // times on frames: first in, last out
      {25000.001, 27000, 57000, 60, 1501, 1620},  // just after a frame starts at the next
      {24999.999, 27000.001, 57000, 60, 1500, 1621},
      {1000.0 / 3, 2000.0 / 3, 57000, 60, 20, 40},  // thirds of a second, not exact in binary
      {56000, 90000, 57000, 60, 3360, 3420},        // --to past the end stops at the end
      {57000, HUGE_VAL, 57000, 60, 3420, 3420},     // nothing left
  };
  for (const Case& c : cases) {
    const FrameRange range = FramesBetween(c.from, c.to, c.music, c.fps);
    EXPECT_EQ(range.first, c.first) << c.from << " to " << c.to << " at " << c.fps;
    EXPECT_EQ(range.end, c.end) << c.from << " to " << c.to << " at " << c.fps;
  }
  EXPECT_EQ(FramesBetween(60000, HUGE_VAL, 57000, 60).Count(), 0);
}

TEST(AudioUnder, LiesExactlyUnderTheFramesAtAnyRate) {
  struct Case {
    long first, end;
    int fps;
    std::uint64_t audioFirst, audioCount;
  };
  const Case cases[] = {
      {0, 3420, 60, 0, 3420 * 735},             // the whole show: 735 samples a frame
      {1500, 1620, 60, 1500 * 735, 120 * 735},  // a stretch starts on its first frame's sample
      {1, 3, 24, 1838, 3675},                   // 1837.5 to 5512.5: each end rounds, no drift
      {0, 25, 25, 0, 44100},                    // one second
      {5, 5, 60, 3675, 0},                      // no frames, no audio
  };
  for (const Case& c : cases) {
    const AudioSpan span = AudioUnder(FrameRange{c.first, c.end}, c.fps, 44100);
    EXPECT_EQ(span.first, c.audioFirst) << c.first << ".." << c.end << " at " << c.fps;
    EXPECT_EQ(span.count, c.audioCount) << c.first << ".." << c.end << " at " << c.fps;
  }
}

}  // namespace
