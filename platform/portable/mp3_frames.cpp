/*
 * Reads only the start of an MP3 file: it skips any ID3v2 tag, decodes the first frame header,
 * and, when that frame holds a Xing or Info tag, reads the frame count, stream size and LAME delay
 * and padding from it. SourceFrames and HoldsWholeStream work only on the Mp3Layout that
 * ReadMp3Layout returns. Each field read from the tag is bounded by the first frame's end.
 */
#include "platform/portable/mp3_frames.h"

namespace platform {
namespace {

std::uint32_t BigEndian32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

constexpr int kBitrates[2][16] = {
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},  // MPEG-1
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},      // MPEG-2, 2.5
};
constexpr int kRates[3] = {44100, 48000, 32000};

}  // namespace

std::optional<Mp3Layout> ReadMp3Layout(std::span<const std::uint8_t> bytes) {
  Mp3Layout layout;
  std::size_t at = 0;
  // An ID3v2 tag: ten header bytes and a size in four 7-bit bytes.
  if (bytes.size() >= 10 && bytes[0] == 'I' && bytes[1] == 'D' && bytes[2] == '3') {
    // The size is synchsafe (the top bit of each byte is ignored) and excludes the ten-byte
    // header: bytes 6 to 9 of 0, 0, 2, 1 give 2 << 7 | 1 = 257, so the first frame is looked for
    // at 267.
    at = 10 + (std::size_t{bytes[6] & 0x7Fu} << 21 | std::size_t{bytes[7] & 0x7Fu} << 14 |
               std::size_t{bytes[8] & 0x7Fu} << 7 | std::size_t{bytes[9] & 0x7Fu});
    if ((bytes[5] & 0x10) != 0) at += 10;  // a footer
  }
  if (at + 4 > bytes.size()) return std::nullopt;
  const std::uint8_t* h = bytes.data() + at;
  // No sync search is made, so anything between the tag and the first frame makes the file fail
  // here.
  if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0) return std::nullopt;
  const int version = (h[1] >> 3) & 3;  // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
  const int layer = (h[1] >> 1) & 3;    // 1: Layer III
  const int bitrateIndex = h[2] >> 4;
  const int rateIndex = (h[2] >> 2) & 3;
  // Version 1 and rate index 3 are reserved and bitrate index 15 is invalid; these, index 0 and
  // any layer but III are refused.
  if (version == 1 || layer != 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) {
    return std::nullopt;
  }
  const bool mpeg1 = version == 3;
  layout.firstFrame = at;
  layout.rate = kRates[rateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
  layout.channels = ((h[3] >> 6) & 3) == 3 ? 1 : 2;
  layout.bitrateKbps = kBitrates[mpeg1 ? 0 : 1][bitrateIndex];
  layout.samplesPerFrame = mpeg1 ? 1152 : 576;
  // MPEG-1 at 128 kbps and 44100 Hz gives 1152 / 8 * 1000 * 128 / 44100 = 417 bytes, and frameEnd
  // adds one more when the padding bit is set.
  layout.frameBytes = static_cast<std::size_t>(layout.samplesPerFrame / 8 * 1000 *
                                               layout.bitrateKbps / layout.rate);
  const std::size_t frameEnd = at + layout.frameBytes + ((h[2] >> 1) & 1);

  // The Info frame's tag follows the side information.
  const std::size_t sideInfo =
      mpeg1 ? (layout.channels == 1 ? 17 : 32) : (layout.channels == 1 ? 9 : 17);
  std::size_t tag = at + 4 + sideInfo;
  // A frame or file too short for a tag is taken as an ordinary audio frame, so the layout is
  // still returned with hasInfoFrame false.
  if (tag + 8 > bytes.size() || tag + 8 > frameEnd) return layout;
  const std::uint8_t* t = bytes.data() + tag;
  const bool xing = (t[0] == 'X' && t[1] == 'i' && t[2] == 'n' && t[3] == 'g') ||
                    (t[0] == 'I' && t[1] == 'n' && t[2] == 'f' && t[3] == 'o');
  if (!xing) return layout;
  layout.hasInfoFrame = true;
  const std::uint32_t flags = BigEndian32(t + 4);
  tag += 8;
  if (flags & 1) {
    if (tag + 4 > frameEnd) return layout;
    layout.audioFrames = BigEndian32(bytes.data() + tag);
    tag += 4;
  }
  if (flags & 2) {
    if (tag + 4 > frameEnd) return layout;
    layout.streamBytes = BigEndian32(bytes.data() + tag);
    tag += 4;
  }
  if (flags & 4) tag += 100;  // seek table
  if (flags & 8) tag += 4;    // quality
  // The LAME extension: a nine-character version, then at 21 twelve bits of
  // delay and twelve of padding.
  if (tag + 24 > frameEnd || tag + 24 > bytes.size()) return layout;
  const std::uint8_t* lame = bytes.data() + tag;
  layout.encoderDelay = lame[21] << 4 | lame[22] >> 4;
  layout.encoderPadding = (lame[22] & 0x0F) << 8 | lame[23];
  return layout;
}

std::uint64_t SourceFrames(const Mp3Layout& layout) {
  if (!layout.hasInfoFrame || layout.audioFrames == 0) return 0;
  const std::uint64_t coded = std::uint64_t{layout.audioFrames} * layout.samplesPerFrame;
  const std::uint64_t added =
      static_cast<std::uint64_t>(layout.encoderDelay + layout.encoderPadding);
  // For example 100 MPEG-1 frames with a delay of 576 and padding of 1000 give 115200 - 1576 =
  // 113624; more added samples than coded ones give 0 instead of wrapping.
  return coded > added ? coded - added : 0;
}

bool HoldsWholeStream(const Mp3Layout& layout, std::span<const std::uint8_t> bytes) {
  // streamBytes counts from the first frame, so only the bytes after any ID3v2 tag are compared; a
  // size of 0 gives false.
  return layout.streamBytes > 0 && bytes.size() >= layout.firstFrame &&
         bytes.size() - layout.firstFrame >= layout.streamBytes;
}

}  // namespace platform
