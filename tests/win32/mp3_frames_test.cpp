/*
 * Tests ReadMp3Layout and SourceFrames on one synthetic MPEG-1 Layer III frame built by Frame. The
 * frame may follow an ID3 tag and may carry an Info tag with frame count, encoder delay and
 * padding. Each test parses the bytes and checks the reported layout, or checks that input that is
 * not a Layer III frame is refused.
 */
#include "platform/portable/mp3_frames.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A 192 kbit/s, 44.1 kHz stereo MPEG-1 Layer III frame (626 bytes), its
// Info tag after 32 bytes of side information when `frames` is set.
std::vector<std::uint8_t> Frame(bool info, std::uint32_t frames, int delay, int padding,
                                std::size_t id3 = 0) {
  std::vector<std::uint8_t> bytes(id3, 0);
  if (id3 > 0) {
    const std::uint8_t header[10] = {'I', 'D', '3', 4, 0,
                                     0,   0,   0,   0, static_cast<std::uint8_t>(id3 - 10)};
    std::copy(header, header + 10, bytes.begin());
  }
  const std::size_t at = bytes.size();
  // 626 is 144 * 192000 / 44100 = 626.9 rounded down, the frame length when the padding bit is
  // clear.
  bytes.resize(at + 626, 0);
  bytes[at] = 0xFF;
  bytes[at + 1] = 0xFB;
  bytes[at + 2] = 0xB0;  // 192 kbit/s, 44.1 kHz, no padding
  bytes[at + 3] = 0x00;  // stereo
  if (!info) return bytes;
  // The offset 36 skips the 4-byte header and the 32 bytes of stereo side information.
  std::uint8_t* t = bytes.data() + at + 36;
  t[0] = 'I', t[1] = 'n', t[2] = 'f', t[3] = 'o';
  t[7] = 0x0F;  // frames, bytes, seek table, quality
  // The frame count is stored big-endian, most significant byte first.
  t[8] = static_cast<std::uint8_t>(frames >> 24);
  t[9] = static_cast<std::uint8_t>(frames >> 16);
  t[10] = static_cast<std::uint8_t>(frames >> 8);
  t[11] = static_cast<std::uint8_t>(frames);
  // This points past the tag name, flags, frame count, byte count, 100-byte seek table and
  // quality, 120 bytes into the tag.
  std::uint8_t* lame = t + 8 + 4 + 4 + 100 + 4;
  // Delay and padding take 12 bits each across three bytes: 576 = 0x240 and 1704 = 0x6A8 give
  // 0x24, 0x06, 0xA8.
  lame[21] = static_cast<std::uint8_t>(delay >> 4);
  lame[22] = static_cast<std::uint8_t>((delay & 0xF) << 4 | padding >> 8);
  lame[23] = static_cast<std::uint8_t>(padding);
  return bytes;
}

TEST(Mp3Layout, ReadsTheInfoFramesCountDelayAndPadding) {
  const auto layout = platform::ReadMp3Layout(Frame(true, 2189, 576, 1704));
  ASSERT_TRUE(layout);
  EXPECT_EQ(layout->rate, 44100);
  EXPECT_EQ(layout->channels, 2);
  EXPECT_EQ(layout->frameBytes, 626u);
  EXPECT_TRUE(layout->hasInfoFrame);
  EXPECT_EQ(layout->audioFrames, 2189u);
  EXPECT_EQ(layout->encoderDelay, 576);
  EXPECT_EQ(layout->encoderPadding, 1704);
  // 2189 frames of 1152 samples each, less 576 + 1704 trimmed, is 2519448.
  EXPECT_EQ(platform::SourceFrames(*layout), 2189u * 1152 - 576 - 1704);
}

TEST(Mp3Layout, SkipsAnId3TagBeforeTheFirstFrame) {
  const auto layout = platform::ReadMp3Layout(Frame(true, 10, 576, 100, 40));
  ASSERT_TRUE(layout);
  EXPECT_EQ(layout->firstFrame, 40u);
  EXPECT_EQ(layout->encoderPadding, 100);
}

TEST(Mp3Layout, WithoutAnInfoFrameTheLengthIsUnknown) {
  const auto layout = platform::ReadMp3Layout(Frame(false, 0, 0, 0));
  ASSERT_TRUE(layout);
  EXPECT_FALSE(layout->hasInfoFrame);
  EXPECT_EQ(platform::SourceFrames(*layout), 0u);
}

TEST(Mp3Layout, RefusesWhatIsNotALayerThreeFrame) {
  std::vector<std::uint8_t> wav = {'R', 'I', 'F', 'F', 0, 0, 0, 0};
  EXPECT_FALSE(platform::ReadMp3Layout(wav));
  auto layer2 = Frame(false, 0, 0, 0);
  layer2[1] = 0xFD;  // Layer II
  EXPECT_FALSE(platform::ReadMp3Layout(layer2));
  auto truncatedTag = Frame(false, 0, 0, 0, 200);  // the tag claims more than there is
  truncatedTag.resize(100);
  EXPECT_FALSE(platform::ReadMp3Layout(truncatedTag));
}

}  // namespace
