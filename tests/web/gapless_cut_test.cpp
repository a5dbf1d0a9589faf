/*
 * Checks that InfoFrameLength reads the source length from MP3_TONE's Info frame, scaled to the
 * output rate. Also checks that GaplessCut finds the music's offset and length within whatever a
 * browser decoded, and plays anything without an Info frame whole.
 */
#include "platform/web/gapless_cut.h"

#include <gtest/gtest.h>

#include "platform/portable/mp3_frames.h"
#include "platform/resources.h"

namespace {

using platform::web::GaplessCut;
using platform::web::InfoFrameLength;

TEST(GaplessCut, InfoFrameGivesTheSourceLength) {
  const auto mp3 = platform::FindResource("MP3_TONE");
  EXPECT_EQ(InfoFrameLength(mp3, 44100), TONE_FRAMES);
  // At 48 kHz the length scales by 48000/44100, truncated by integer division.
  EXPECT_EQ(InfoFrameLength(mp3, 48000), std::uint64_t{TONE_FRAMES} * 48000 / 44100);
  // A WAV has no Info frame, so no length is given.
  EXPECT_EQ(InfoFrameLength(platform::FindResource("WAV_TONE"), 44100), 0u);
}

// What each kind of browser may hand back, and what of it is the music.
TEST(GaplessCut, CutsWhatTheBrowserKept) {
  const auto mp3 = platform::FindResource("MP3_TONE");
  const auto layout = platform::ReadMp3Layout(mp3);
  ASSERT_TRUE(layout && layout->hasInfoFrame);
  const std::uint64_t source = TONE_FRAMES;
  const std::uint64_t delay = layout->encoderDelay;
  const std::uint64_t padding = layout->encoderPadding;
  const std::uint64_t decoder = platform::kDecoderDelay;
  // Nonzero delay and padding keep the cases below distinct from one another.
  ASSERT_GT(delay, 0u);
  ASSERT_GT(padding, 0u);

  struct Case {
    const char* what;
    std::uint64_t decoded, offset, frames;
  };
  // Each decoded count is the source plus the leading delays and trailing padding that were kept.
  // The offset skips the leading part, and a count shorter than the source is taken whole from
  // zero.
  const Case cases[] = {
      {"cut as the Info frame says", source, 0, source},
      {"delay and padding kept", delay + source + padding, delay, source},
      {"decoder delay too", decoder + delay + source + padding, decoder + delay, source},
      {"only padding kept", source + padding, 0, source},
      {"a file cut short", source - 1000, 0, source - 1000},
  };
  for (const Case& c : cases) {
    const auto part = GaplessCut(mp3, c.decoded, 44100);
    EXPECT_EQ(part.offset, c.offset) << c.what;
    EXPECT_EQ(part.frames, c.frames) << c.what;
  }
}

TEST(GaplessCut, PlaysAnythingElseWhole) {
  const auto part = GaplessCut(platform::FindResource("WAV_TONE"), 74970, 44100);
  EXPECT_EQ(part.offset, 0u);
  EXPECT_EQ(part.frames, 74970u);
}

}  // namespace
