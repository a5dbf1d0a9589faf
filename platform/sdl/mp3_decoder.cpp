#include "platform/portable/mp3_decoder.h"

#include <mpg123.h>
#include <sys/types.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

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

constexpr int kMaxErrors = 1000;

bool InitLibrary() {
  static const bool ok = mpg123_init() == MPG123_OK;
  return ok;
}

}  // namespace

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
  long rate = 0;
  int channels = 0;
  int encoding = 0;
  if (mpg123_getformat(mh, &rate, &channels, &encoding) != MPG123_OK) return std::nullopt;
  if (channels < 1 || channels > 2 || encoding != MPG123_ENC_SIGNED_16) return std::nullopt;

  // An info tag gives the exact length, also when the stream is damaged further
  // on; a full scan would count only the frames it can read, and a count that
  // differs from the tag's turns gapless decoding off. Without a tag the scan
  // makes the length exact.
  long encoder_delay = -1;
  mpg123_getstate(mh, MPG123_ENC_DELAY, &encoder_delay, nullptr);
  if (encoder_delay < 0 && mpg123_scan(mh) != MPG123_OK) return std::nullopt;

  Pcm pcm;
  pcm.channels = channels;
  pcm.rate = static_cast<int>(rate);
  const off_t length = mpg123_length(mh);
  if (length > 0) pcm.samples.reserve(static_cast<std::size_t>(length) * channels);

  // Frame by frame, so that a damaged stretch (which libmpg123 skips, resyncing
  // on the next good frame) shows as a jump in the input between two frames.
  bool damaged = false;
  const std::size_t frame_samples = static_cast<std::size_t>(mpg123_spf(mh)) * channels;
  off_t last_frame_at = -1;
  off_t frame_bytes = 0;        // the usual step between frames
  off_t anchor_at = -1;         // the last frame reached by a usual step...
  std::size_t anchor_size = 0;  // ...and the output before it
  int errors = 0;
  bool foreign = false;
  for (;;) {
    std::size_t done = 0;
    off_t number = 0;
    unsigned char* audio = nullptr;
    const int result = mpg123_decode_frame(mh, &number, &audio, &done);
    const off_t frame_at = mpg123_framepos(mh);
    const bool moved = result == MPG123_OK && !foreign && frame_at > last_frame_at;
    if (moved && last_frame_at >= 0) {
      const off_t step = frame_at - last_frame_at;
      if (frame_bytes == 0) frame_bytes = step;
      if (anchor_at >= 0 && (step > frame_bytes * 3 / 2 || step < frame_bytes * 2 / 3)) {
        // Past damage: the output so far must span as many frames as the input
        // since the last good frame holds; what is missing becomes silence.
        const auto frames =
            static_cast<std::size_t>((frame_at - anchor_at + frame_bytes / 2) / frame_bytes);
        const std::size_t expected = anchor_size + frames * frame_samples;
        if (expected > pcm.samples.size()) pcm.samples.resize(expected, 0);
        damaged = true;
      } else {
        frame_bytes = step;  // follows a varying bit rate
        anchor_at = frame_at;
        anchor_size = pcm.samples.size();
      }
    }
    if (moved) last_frame_at = frame_at;
    const auto* samples = reinterpret_cast<const std::int16_t*>(audio);
    if (!foreign && audio) {
      pcm.samples.insert(pcm.samples.end(), samples, samples + done / sizeof(std::int16_t));
    }
    if (result == MPG123_DONE) break;
    if (result == MPG123_NEW_FORMAT) {
      // Damage that looks like frames of another format: what they give is
      // dropped until the stream's own format comes back (the input they took
      // counts as lost frames).
      long new_rate = 0;
      int new_channels = 0;
      mpg123_getformat(mh, &new_rate, &new_channels, &encoding);
      foreign = new_rate != rate || new_channels != channels;
      continue;
    }
    // Damage: read on, libmpg123 resyncs; give up only on a stream that stops
    // giving anything.
    if (result != MPG123_OK && ++errors > kMaxErrors) break;
  }
  // Past damage libmpg123 no longer finds the frame from which to cut the
  // encoder's padding at the end: the length its header gave is kept here.
  if (damaged && length > 0) pcm.samples.resize(static_cast<std::size_t>(length) * channels, 0);
  if (pcm.samples.empty()) return std::nullopt;
  return pcm;
}

}  // namespace platform
