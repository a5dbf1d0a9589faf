#include "platform/portable/mp3_decoder.h"

#include <mpg123.h>
#include <sys/types.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace platform {
namespace {

// libmpg123 reads the resource through these, so the bytes are never copied.
struct MemoryReader {
  std::span<const std::uint8_t> bytes;
  std::size_t offset = 0;
};

ssize_t ReadMemory(void* handle, void* out, size_t count) {
  auto* reader = static_cast<MemoryReader*>(handle);
  const std::size_t n = std::min(count, reader->bytes.size() - reader->offset);
  std::memcpy(out, reader->bytes.data() + reader->offset, n);
  reader->offset += n;
  return static_cast<ssize_t>(n);
}

off_t SeekMemory(void* handle, off_t offset, int whence) {
  auto* reader = static_cast<MemoryReader*>(handle);
  off_t base = 0;
  if (whence == SEEK_CUR) base = static_cast<off_t>(reader->offset);
  if (whence == SEEK_END) base = static_cast<off_t>(reader->bytes.size());
  const off_t target = base + offset;
  if (target < 0 || target > static_cast<off_t>(reader->bytes.size())) return -1;
  reader->offset = static_cast<std::size_t>(target);
  return target;
}

struct HandleDeleter {
  void operator()(mpg123_handle* handle) const {
    mpg123_close(handle);
    mpg123_delete(handle);
  }
};

bool InitLibrary() {
  static const bool ok = mpg123_init() == MPG123_OK;
  return ok;
}

}  // namespace

bool LooksLikeMp3(std::span<const std::uint8_t> bytes) {
  if (bytes.size() >= 3 && std::memcmp(bytes.data(), "ID3", 3) == 0) return true;
  // Frame sync, a known MPEG version, a layer, a bit-rate index other than
  // "bad" and a sample-rate index other than "reserved".
  return bytes.size() >= 4 && bytes[0] == 0xFF && (bytes[1] & 0xE0) == 0xE0 &&
         (bytes[1] & 0x18) != 0x08 && (bytes[1] & 0x06) != 0 && (bytes[2] & 0xF0) != 0xF0 &&
         (bytes[2] & 0x0C) != 0x0C;
}

std::optional<Pcm> DecodeMp3(std::span<const std::uint8_t> bytes) {
  if (!LooksLikeMp3(bytes) || !InitLibrary()) return std::nullopt;

  int error = MPG123_OK;
  std::unique_ptr<mpg123_handle, HandleDeleter> handle(mpg123_new(nullptr, &error));
  if (!handle) return std::nullopt;
  mpg123_handle* mh = handle.get();
  mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0.0);

  // 16-bit output at the stream's own rate and channels; the output converts.
  mpg123_format_none(mh);
  const long* rates = nullptr;
  std::size_t rate_count = 0;
  mpg123_rates(&rates, &rate_count);
  for (std::size_t i = 0; i < rate_count; ++i) {
    mpg123_format(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
  }

  MemoryReader reader{bytes};
  if (mpg123_replace_reader_handle(mh, ReadMemory, SeekMemory, nullptr) != MPG123_OK ||
      mpg123_open_handle(mh, &reader) != MPG123_OK) {
    return std::nullopt;
  }
  // A full scan makes the length exact even without an info tag.
  if (mpg123_scan(mh) != MPG123_OK) return std::nullopt;

  long rate = 0;
  int channels = 0;
  int encoding = 0;
  if (mpg123_getformat(mh, &rate, &channels, &encoding) != MPG123_OK) return std::nullopt;
  if (channels < 1 || channels > 2 || encoding != MPG123_ENC_SIGNED_16) return std::nullopt;

  Pcm pcm;
  pcm.channels = channels;
  pcm.rate = static_cast<int>(rate);
  const off_t length = mpg123_length(mh);
  if (length > 0) pcm.samples.reserve(static_cast<std::size_t>(length) * channels);

  std::uint8_t chunk[64 * 1024];
  for (;;) {
    std::size_t done = 0;
    const int result = mpg123_read(mh, chunk, sizeof chunk, &done);
    const auto* samples = reinterpret_cast<const std::int16_t*>(chunk);
    pcm.samples.insert(pcm.samples.end(), samples, samples + done / sizeof(std::int16_t));
    if (result == MPG123_DONE) break;
    if (result == MPG123_NEW_FORMAT) {
      long new_rate = 0;
      int new_channels = 0;
      mpg123_getformat(mh, &new_rate, &new_channels, &encoding);
      if (new_rate != rate || new_channels != channels) return std::nullopt;
      continue;
    }
    if (result != MPG123_OK) return std::nullopt;
  }
  if (pcm.samples.empty()) return std::nullopt;
  return pcm;
}

}  // namespace platform
