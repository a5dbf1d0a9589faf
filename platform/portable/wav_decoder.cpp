/*
 * Parses a RIFF WAVE file by walking its chunks from offset 12, taking the single fmt chunk and
 * the first data chunk, then widening the samples to 16 bits. ParseFormat accepts only plain PCM
 * and requires block_align to match channels and bits, which keeps it nonzero for the frame count.
 */
#include "platform/portable/wav_decoder.h"

#include <algorithm>
#include <cstring>

namespace platform {
namespace {

constexpr std::size_t kRiffHeader = 12;  // "RIFF", size, "WAVE"
constexpr std::size_t kChunkHeader = 8;  // id, size
constexpr std::size_t kPcmFormatSize = 16;
constexpr std::uint16_t kFormatPcm = 1;

std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t U32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

struct Format {
  std::uint16_t channels = 0;
  std::uint32_t rate = 0;
  std::uint16_t block_align = 0;
  std::uint16_t bits = 0;
};

bool ParseFormat(std::span<const std::uint8_t> chunk, Format& format) {
  if (chunk.size() < kPcmFormatSize || U16(&chunk[0]) != kFormatPcm) return false;
  format.channels = U16(&chunk[2]);
  format.rate = U32(&chunk[4]);
  format.block_align = U16(&chunk[12]);
  format.bits = U16(&chunk[14]);
  return (format.channels == 1 || format.channels == 2) &&
         (format.bits == 8 || format.bits == 16) && format.rate > 0 && format.rate <= 384000 &&
         format.block_align == format.channels * format.bits / 8;
}

}  // namespace

bool LooksLikeWav(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= kRiffHeader && std::memcmp(&bytes[0], "RIFF", 4) == 0 &&
         std::memcmp(&bytes[8], "WAVE", 4) == 0;
}

std::optional<Pcm> DecodeWav(std::span<const std::uint8_t> bytes) {
  if (!LooksLikeWav(bytes)) return std::nullopt;

  std::optional<Format> format;
  std::span<const std::uint8_t> data;
  bool have_data = false;
  // Chunks in any order; the RIFF size is ignored (writers often get it wrong),
  // each chunk's size is not.
  std::size_t offset = kRiffHeader;
  // The subtraction cannot wrap: offset only moves on when a chunk's declared size is below what
  // remains, so it never passes the end.
  while (bytes.size() - offset >= kChunkHeader) {
    const std::uint8_t* header = &bytes[offset];
    const std::size_t available = bytes.size() - offset - kChunkHeader;
    const std::size_t declared = U32(header + 4);
    // A body is cut to the bytes present: a data chunk declaring 1000 bytes with 600 left gives
    // 600 bytes, or 150 frames of 16-bit stereo.
    const auto body = bytes.subspan(offset + kChunkHeader, std::min(declared, available));
    if (std::memcmp(header, "fmt ", 4) == 0) {
      // A truncated data chunk is accepted, but the fmt chunk must be whole and appear only once.
      if (format || declared > available) return std::nullopt;
      Format parsed;
      if (!ParseFormat(body, parsed)) return std::nullopt;
      format = parsed;
    } else if (std::memcmp(header, "data", 4) == 0 && !have_data) {
      data = body;
      have_data = true;
    }
    // A chunk that reaches or passes the end of the file is the last one read.
    if (declared >= available) break;
    offset += kChunkHeader + declared + (declared & 1);  // chunks are padded to even sizes
  }
  if (!format || !have_data) return std::nullopt;

  const std::size_t frames = data.size() / format->block_align;
  if (frames == 0) return std::nullopt;
  Pcm pcm;
  pcm.channels = format->channels;
  pcm.rate = static_cast<int>(format->rate);
  pcm.samples.resize(frames * format->channels);
  for (std::size_t i = 0; i < pcm.samples.size(); ++i) {
    // 8-bit samples are unsigned around 128, so 0 becomes -32768 and 255 becomes 32512; 16-bit
    // samples are read little-endian and taken as signed.
    pcm.samples[i] = format->bits == 8 ? static_cast<std::int16_t>((data[i] - 128) * 256)
                                       : static_cast<std::int16_t>(U16(&data[2 * i]));
  }
  return pcm;
}

}  // namespace platform
