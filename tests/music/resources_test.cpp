/*
 * Checks the resources the show ships. The MP3 must decode gapless through mpg123 to exactly the
 * rendered show's frame count, and its Info and LAME tag must account for the frames beyond the
 * music. The bleat WAV must match a fixed 44-byte header. The WAV reader must reject malformed
 * input. DecodeMp3 feeds the whole file at once and counts output bytes to get frames.
 */
#include <gtest/gtest.h>
#include <mpg123.h>

#include <cstring>
#include <string>
#include <vector>

#include "tools/synth/wav.h"

namespace {

// 25 patterns of 16 rows of 6300 frames, as the renderer tests count the show.
constexpr long kShowFrames = 2520000;

std::vector<uint8_t> Resource(const char* name) {
  return synth::ReadFile(std::string(VOSTREL_RESOURCE_DIR) + "/" + name);
}

struct Decoded {
  long rate = 0;
  int channels = 0;
  long frames = 0;
  // Filled when the first format change is reported, together with rate and channels.
  mpg123_frameinfo info{};
};

// Decodes the whole stream from memory with gapless decoding on, as the player does.
Decoded DecodeMp3(const std::vector<uint8_t>& mp3) {
  Decoded out;
  mpg123_handle* mh = mpg123_new(nullptr, nullptr);
  EXPECT_NE(mh, nullptr);
  // Gapless decoding trims the encoder delay and padding, which the frame count below depends on.
  mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0.0);
  // All output formats are cleared, then only 44100 Hz signed 16-bit, mono or stereo, is allowed.
  mpg123_format_none(mh);
  mpg123_format(mh, 44100, MPG123_STEREO | MPG123_MONO, MPG123_ENC_SIGNED_16);
  EXPECT_EQ(mpg123_open_feed(mh), MPG123_OK);
  EXPECT_EQ(mpg123_feed(mh, mp3.data(), mp3.size()), MPG123_OK);
  std::vector<unsigned char> buffer(1 << 16);
  long bytes = 0;
  for (;;) {
    size_t done = 0;
    const int rc = mpg123_read(mh, buffer.data(), buffer.size(), &done);
    bytes += static_cast<long>(done);
    // A format change reports no error; the format and frame info are read there and decoding
    // continues.
    if (rc == MPG123_NEW_FORMAT) {
      int encoding = 0;
      mpg123_getformat(mh, &out.rate, &out.channels, &encoding);
      mpg123_info(mh, &out.info);
      continue;
    }
    // With the whole file fed at once, running out of input is the end of the stream.
    if (rc == MPG123_NEED_MORE || rc == MPG123_DONE) break;
    EXPECT_EQ(rc, MPG123_OK) << mpg123_strerror(mh);
    if (rc != MPG123_OK) break;
  }
  // Two bytes per sample per channel; zero channels means no format was reported, and the division
  // is skipped.
  out.frames = out.channels ? bytes / (2 * out.channels) : 0;
  mpg123_delete(mh);
  return out;
}

TEST(MusicResource, IsA192kCbrMpeg1Layer3StreamThatDecodesGaplessToTheShowsLength) {
  const std::vector<uint8_t> mp3 = Resource("MP3_MUSIK");
  const Decoded decoded = DecodeMp3(mp3);
  std::printf("MP3: %zu bytes, %ld Hz, %d channels, %ld frames decoded (gapless)\n", mp3.size(),
              decoded.rate, decoded.channels, decoded.frames);
  EXPECT_EQ(decoded.rate, 44100);
  EXPECT_EQ(decoded.channels, 2);
  EXPECT_EQ(decoded.frames, kShowFrames);
  EXPECT_EQ(decoded.info.version, MPG123_1_0);
  EXPECT_EQ(decoded.info.layer, 3);
  EXPECT_EQ(decoded.info.bitrate, 192);
  EXPECT_EQ(decoded.info.vbr, MPG123_CBR);
}

// The first frame carries lame's info tag; its encoder delay and padding are
// what lets a decoder trim the stream back to exactly the rendered samples.
TEST(MusicResource, InfoTagAccountsForEveryFrameBeyondTheMusic) {
  const std::vector<uint8_t> mp3 = Resource("MP3_MUSIK");
  ASSERT_GT(mp3.size(), 200u);
  ASSERT_EQ(mp3[0], 0xFF);  // no ID3 tag in front: the first frame starts at once
  // MPEG-1 Layer III, stereo modes: 32 bytes of side information after the header.
  const size_t tag = 4 + 32;
  ASSERT_EQ(std::memcmp(mp3.data() + tag, "Info", 4), 0);
  // Big-endian 32-bit read at a byte offset.
  const auto be32 = [&](size_t at) {
    return (static_cast<uint32_t>(mp3[at]) << 24) | (mp3[at + 1] << 16) | (mp3[at + 2] << 8) |
           mp3[at + 3];
  };
  const uint32_t flags = be32(tag + 4);
  // Only the low four flag bits are checked.
  ASSERT_EQ(flags & 0xF, 0xFu);  // frames, bytes, table of contents and quality all present
  const uint32_t frames = be32(tag + 8);
  const size_t lame = tag + 120;
  ASSERT_EQ(std::memcmp(mp3.data() + lame, "LAME", 4), 0);
  // Delay and padding are packed into three bytes as two 12-bit values, split at the middle byte's
  // nibbles.
  const int delay = (mp3[lame + 21] << 4) | (mp3[lame + 22] >> 4);
  const int padding = ((mp3[lame + 22] & 0x0F) << 8) | mp3[lame + 23];
  std::printf("info tag: %u frames, encoder delay %d, padding %d\n", frames, delay, padding);
  EXPECT_GT(delay, 0);
  // An MPEG-1 Layer III frame holds 1152 samples, so the tag's frames times 1152, less delay and
  // padding, must equal the show's length.
  EXPECT_EQ(static_cast<long>(frames) * 1152 - delay - padding, kShowFrames);
}

TEST(BleatResource, IsAnExact8kMono16BitPcmWaveOf13600Samples) {
  const std::vector<uint8_t> bytes = Resource("WAV_BAA");
  const synth::Wav wav = synth::DecodeWav(bytes);
  EXPECT_EQ(wav.format, 1);
  EXPECT_EQ(wav.channels, 1);
  EXPECT_EQ(wav.sample_rate, 8000);
  EXPECT_EQ(wav.bits, 16);
  EXPECT_EQ(wav.samples.size(), 13600u);
  // The canonical layout, byte for byte: what any player's WAV reader expects.
  ASSERT_EQ(bytes.size(), 44u + 2 * 13600);
  // The header the file must start with, compared as a whole.
  const unsigned char header[] = {'R', 'I', 'F',  'F',  0x64, 0x6A, 0,    0,    'W',  'A', 'V',
                                  'E', 'f', 'm',  't',  ' ',  16,   0,    0,    0,    1,   0,
                                  1,   0,   0x40, 0x1F, 0,    0,    0x80, 0x3E, 0,    0,   2,
                                  0,   16,  0,    'd',  'a',  't',  'a',  0x40, 0x6A, 0,   0};
  EXPECT_EQ(std::memcmp(bytes.data(), header, sizeof header), 0);
}

TEST(WavReader, RejectsWhatIsNotAPcmWave) {
  // Three mono samples at 8000 Hz must come back unchanged through encode and decode.
  const std::vector<uint8_t> good = synth::EncodeWav(std::vector<int16_t>{1, -2, 3}, 1, 8000);
  EXPECT_EQ(synth::DecodeWav(good).samples, (std::vector<int16_t>{1, -2, 3}));
  std::vector<uint8_t> not_riff = good;
  not_riff[0] = 'X';
  EXPECT_THROW(synth::DecodeWav(not_riff), synth::WavError);
  // The last four bytes cut off must be rejected.
  std::vector<uint8_t> truncated(good.begin(), good.end() - 4);
  EXPECT_THROW(synth::DecodeWav(truncated), synth::WavError);
  // Only the first 36 bytes must be rejected too.
  EXPECT_THROW(synth::DecodeWav(std::vector<uint8_t>(good.begin(), good.begin() + 36)),
               synth::WavError);
}

}  // namespace
