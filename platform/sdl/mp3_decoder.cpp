#include "platform/portable/mp3_decoder.h"

#include <mpg123.h>
#include <sys/types.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/portable/mp3_frames.h"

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

// The stream's samples in order, an MPEG frame at a time. Past damage (which
// libmpg123 skips, resyncing on the next good frame) the frames it swallowed
// are given as silence, so what follows keeps its time.
class Mpg123Reader {
 public:
  explicit Mpg123Reader(std::span<const std::uint8_t> bytes) : memory_{bytes} {}

  // Opens the stream, or opens it again from its start.
  bool Open();
  int rate() const { return static_cast<int>(rate_); }
  int channels() const { return channels_; }
  off_t length() const { return length_; }             // from the header; <= 0 when unknown
  bool tagged() const { return encoder_delay_ >= 0; }  // the encoder's delay is known
  bool damaged() const { return p_.damaged; }

  // Copies the next samples into `out` and returns how many; fewer only at
  // the end. Allocates nothing.
  std::size_t Read(std::span<std::int16_t> out);

 private:
  bool Step();  // decodes the next frame; false at the end

  MemoryReader memory_;
  std::unique_ptr<mpg123_handle, HandleDeleter> handle_;
  long rate_ = 0;
  int channels_ = 0;
  off_t length_ = 0;
  long encoder_delay_ = -1;

  std::size_t frame_samples_ = 0;

  // Where the decode is: frame offsets in the input, and the output so far.
  struct Progress {
    bool damaged = false;
    bool ended = false;
    bool foreign = false;
    int errors = 0;
    off_t last_frame_at = -1;
    off_t frame_bytes = 0;        // the usual step between frames
    off_t anchor_at = -1;         // the last frame reached by a usual step...
    std::size_t anchor_size = 0;  // ...and the output before it
    std::size_t total = 0;        // samples given or waiting to be
    // Waiting to be copied out: silence first, then the frame's samples.
    std::size_t zeros = 0;
    const std::int16_t* pending = nullptr;
    std::size_t pending_count = 0;
  } p_;
};

bool Mpg123Reader::Open() {
  if (!handle_) {
    int error = MPG123_OK;
    handle_.reset(mpg123_new(nullptr, &error));
    if (!handle_) return false;
    mpg123_handle* mh = handle_.get();
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0.0);
    // 16-bit output at the stream's own rate and channels; the output converts.
    mpg123_format_none(mh);
    const long* rates = nullptr;
    std::size_t rate_count = 0;
    mpg123_rates(&rates, &rate_count);
    for (std::size_t i = 0; i < rate_count; ++i) {
      mpg123_format(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    }
    if (mpg123_replace_reader_handle(mh, ReadMemory, SeekMemory, nullptr) != MPG123_OK) {
      return false;
    }
  }
  mpg123_handle* mh = handle_.get();
  mpg123_close(mh);
  memory_.offset = 0;
  p_ = {};
  if (mpg123_open_handle(mh, &memory_) != MPG123_OK) return false;
  int encoding = 0;
  if (mpg123_getformat(mh, &rate_, &channels_, &encoding) != MPG123_OK) return false;
  if (channels_ < 1 || channels_ > 2 || encoding != MPG123_ENC_SIGNED_16) return false;

  // An info tag gives the exact length, also when the stream is damaged further
  // on; a full scan would count only the frames it can read, and a count that
  // differs from the tag's turns gapless decoding off. Without a tag the scan
  // makes the length exact.
  mpg123_getstate(mh, MPG123_ENC_DELAY, &encoder_delay_, nullptr);
  if (encoder_delay_ < 0 && mpg123_scan(mh) != MPG123_OK) return false;
  length_ = mpg123_length(mh);
  frame_samples_ = static_cast<std::size_t>(mpg123_spf(mh)) * static_cast<std::size_t>(channels_);
  return true;
}

bool Mpg123Reader::Step() {
  mpg123_handle* mh = handle_.get();
  while (!p_.ended) {
    std::size_t done = 0;
    off_t number = 0;
    unsigned char* audio = nullptr;
    const int result = mpg123_decode_frame(mh, &number, &audio, &done);
    const off_t frame_at = mpg123_framepos(mh);
    const bool moved = result == MPG123_OK && !p_.foreign && frame_at > p_.last_frame_at;
    if (moved && p_.last_frame_at >= 0) {
      const off_t step = frame_at - p_.last_frame_at;
      if (p_.frame_bytes == 0) p_.frame_bytes = step;
      if (p_.anchor_at >= 0 && (step > p_.frame_bytes * 3 / 2 || step < p_.frame_bytes * 2 / 3)) {
        // Past damage: the output so far must span as many frames as the input
        // since the last good frame holds; what is missing becomes silence.
        const auto frames = static_cast<std::size_t>(
            (frame_at - p_.anchor_at + p_.frame_bytes / 2) / p_.frame_bytes);
        const std::size_t expected = p_.anchor_size + frames * frame_samples_;
        if (expected > p_.total) {
          p_.zeros += expected - p_.total;
          p_.total = expected;
        }
        p_.damaged = true;
      } else {
        p_.frame_bytes = step;  // follows a varying bit rate
        p_.anchor_at = frame_at;
        p_.anchor_size = p_.total;
      }
    }
    if (moved) p_.last_frame_at = frame_at;
    if (!p_.foreign && audio && done > 0) {
      p_.pending = reinterpret_cast<const std::int16_t*>(audio);
      p_.pending_count = done / sizeof(std::int16_t);
      p_.total += p_.pending_count;
    }
    if (result == MPG123_DONE) p_.ended = true;
    if (result == MPG123_NEW_FORMAT) {
      // Damage that looks like frames of another format: what they give is
      // dropped until the stream's own format comes back (the input they took
      // counts as lost frames).
      long new_rate = 0;
      int new_channels = 0;
      int encoding = 0;
      mpg123_getformat(mh, &new_rate, &new_channels, &encoding);
      p_.foreign = new_rate != rate_ || new_channels != channels_;
    } else if (result != MPG123_OK && result != MPG123_DONE && ++p_.errors > kMaxErrors) {
      // Damage: read on, libmpg123 resyncs; give up only on a stream that
      // stops giving anything.
      p_.ended = true;
    }
    if (p_.zeros > 0 || p_.pending_count > 0) return true;
  }
  return false;
}

std::size_t Mpg123Reader::Read(std::span<std::int16_t> out) {
  std::size_t n = 0;
  while (n < out.size()) {
    if (p_.zeros > 0) {
      const std::size_t k = std::min(p_.zeros, out.size() - n);
      std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(n), k, std::int16_t{0});
      p_.zeros -= k;
      n += k;
    } else if (p_.pending_count > 0) {
      const std::size_t k = std::min(p_.pending_count, out.size() - n);
      std::copy_n(p_.pending, k, out.begin() + static_cast<std::ptrdiff_t>(n));
      p_.pending += k;
      p_.pending_count -= k;
      n += k;
    } else if (!Step()) {
      break;
    }
  }
  return n;
}

// The music as the output plays it: exactly the length its header gives, as
// DecodeMp3 keeps it.
class Mpg123Frames : public FrameDecoder {
 public:
  explicit Mpg123Frames(std::span<const std::uint8_t> bytes) : reader_(bytes) {}
  Mpg123Reader& reader() { return reader_; }
  void set_frames(std::uint64_t frames) { frames_ = frames; }

  std::uint64_t frames() const override { return frames_; }
  std::size_t Decode(std::span<std::int16_t> out) override {
    const auto want =
        static_cast<std::size_t>(std::min<std::uint64_t>(out.size() / 2, frames_ - given_));
    const std::size_t got = ok_ ? reader_.Read(out.first(want * 2)) : 0;
    // Short of the header's length (damage at the very end): silence, as DecodeMp3 pads.
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(got),
              out.begin() + static_cast<std::ptrdiff_t>(want * 2), std::int16_t{0});
    given_ += want;
    return want;
  }
  void Restart() override {
    ok_ = reader_.Open();
    given_ = 0;
  }

 private:
  Mpg123Reader reader_;
  std::uint64_t frames_ = 0;
  std::uint64_t given_ = 0;
  bool ok_ = true;
};

}  // namespace

std::optional<Pcm> DecodeMp3(std::span<const std::uint8_t> bytes) {
  if (!LooksLikeMp3(bytes) || !InitLibrary()) return std::nullopt;
  Mpg123Reader reader(bytes);
  if (!reader.Open()) return std::nullopt;

  Pcm pcm;
  pcm.channels = reader.channels();
  pcm.rate = reader.rate();
  const off_t length = reader.length();
  if (length > 0) pcm.samples.reserve(static_cast<std::size_t>(length) * pcm.channels);
  std::int16_t chunk[4 * 1152 * 2];
  for (;;) {
    const std::size_t n = reader.Read(chunk);
    pcm.samples.insert(pcm.samples.end(), chunk, chunk + n);
    if (n < std::size(chunk)) break;
  }
  // Past damage libmpg123 no longer finds the frame from which to cut the
  // encoder's padding at the end: the length its header gave is kept here.
  if (reader.damaged() && length > 0) {
    pcm.samples.resize(static_cast<std::size_t>(length) * pcm.channels, 0);
  }
  if (pcm.samples.empty()) return std::nullopt;
  return pcm;
}

std::unique_ptr<FrameDecoder> OpenMp3Frames(std::span<const std::uint8_t> bytes, int rate) {
  if (!LooksLikeMp3(bytes) || !InitLibrary()) return nullptr;
  // The Info frame's length, over the whole file, agreeing with libmpg123's:
  // then the decode, damaged or not, is that long.
  const std::optional<Mp3Layout> layout = ReadMp3Layout(bytes);
  if (!layout || !HoldsWholeStream(*layout, bytes)) return nullptr;
  auto frames = std::make_unique<Mpg123Frames>(bytes);
  Mpg123Reader& reader = frames->reader();
  if (!reader.Open() || !reader.tagged() || reader.channels() != 2 || reader.rate() != rate ||
      reader.length() <= 0 ||
      static_cast<std::uint64_t>(reader.length()) != SourceFrames(*layout)) {
    return nullptr;
  }
  frames->set_frames(static_cast<std::uint64_t>(reader.length()));
  return frames;
}

}  // namespace platform
