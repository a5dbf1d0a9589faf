#include "platform/portable/decode_ahead.h"

#include <algorithm>
#include <mutex>

#if defined(__linux__)
#include <pthread.h>
#endif

namespace platform {
namespace {

// The thread decodes this much at a time, so a reader that has to take the
// decoder over waits for at most a few MPEG frames.
constexpr std::uint64_t kStepFrames = 2048;

}  // namespace

#if defined(__linux__)
struct DecoderMutex::Impl {
  pthread_mutex_t mutex;
};

DecoderMutex::DecoderMutex() : impl_(std::make_unique<Impl>()) {
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_setprotocol(&attr, PTHREAD_PRIO_INHERIT);
  pthread_mutex_init(&impl_->mutex, &attr);
  pthread_mutexattr_destroy(&attr);
}
DecoderMutex::~DecoderMutex() { pthread_mutex_destroy(&impl_->mutex); }
void DecoderMutex::lock() { pthread_mutex_lock(&impl_->mutex); }
void DecoderMutex::unlock() { pthread_mutex_unlock(&impl_->mutex); }
#else
struct DecoderMutex::Impl {
  std::mutex mutex;
};

DecoderMutex::DecoderMutex() : impl_(std::make_unique<Impl>()) {}
DecoderMutex::~DecoderMutex() = default;
void DecoderMutex::lock() { impl_->mutex.lock(); }
void DecoderMutex::unlock() { impl_->mutex.unlock(); }
#endif

DecodeAhead::DecodeAhead(std::unique_ptr<FrameDecoder> decoder, std::size_t capacity,
                         std::size_t keep, bool thread)
    : decoder_(std::move(decoder)),
      frames_(decoder_->frames()),
      capacity_(std::max<std::size_t>(capacity, 2)),
      keep_(std::min(keep, capacity_ / 2)),
      ring_(capacity_ * 2),
      written_(0),
      read_from_(0) {
  if (thread) thread_ = std::thread([this] { Run(); });
}

DecodeAhead::~DecodeAhead() {
  stop_.store(true);
  Wake();
  if (thread_.joinable()) thread_.join();
}

std::uint64_t DecodeAhead::Limit() const {
  const std::uint64_t read = read_from_.load();
  const std::uint64_t floor = read > keep_ ? read - keep_ : 0;
  return std::min<std::uint64_t>(frames_, floor + capacity_);
}

bool DecodeAhead::Hungry() const {
  // Woken for a quarter of the ring at a time, not for every read; the end of
  // the stream is decoded whatever its size.
  const std::uint64_t written = written_.load();
  const std::uint64_t limit = Limit();
  return written < limit && (limit - written >= capacity_ / 4 || limit == frames_);
}

void DecodeAhead::Wake() {
  {
    std::lock_guard lock(sleep_mutex_);
    ++wake_;
  }
  wake_cv_.notify_one();
}

void DecodeAhead::Run() {
  while (!stop_.load()) {
    std::uint32_t seen = 0;
    {
      std::lock_guard lock(sleep_mutex_);
      seen = wake_;
    }
    {
      std::lock_guard lock(decode_mutex_);
      const std::uint64_t written = written_.load(std::memory_order_relaxed);
      const std::uint64_t limit = Limit();
      if (written < limit) {
        DecodeTo(std::min(limit, written + kStepFrames));
        continue;
      }
    }
    // Sleeps unless a reader made room meanwhile: the reader looks at waiting_
    // after it moved read_from_, and this looks at read_from_ after waiting_.
    waiting_.store(true);
    if (!stop_.load() && !Hungry()) {
      std::unique_lock lock(sleep_mutex_);
      wake_cv_.wait(lock, [&] { return wake_ != seen; });
    }
    waiting_.store(false);
  }
}

void DecodeAhead::DecodeTo(std::uint64_t limit) {
  std::uint64_t written = written_.load(std::memory_order_relaxed);
  limit = std::min(limit, frames_);
  while (written < limit) {
    const std::size_t at = static_cast<std::size_t>(written % capacity_);
    const std::size_t n =
        static_cast<std::size_t>(std::min<std::uint64_t>(limit - written, capacity_ - at));
    const auto out = std::span(ring_).subspan(at * 2, n * 2);
    const std::size_t got = std::min(decoder_->Decode(out), n);
    // A decoder that ends early leaves silence up to its length.
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(got * 2), out.end(), 0);
    written += n;
    written_.store(written, std::memory_order_release);
  }
}

bool DecodeAhead::Keeps(std::uint64_t first) const {
  return first <= frames_ && first + keep_ >= read_from_.load();
}

DecodeAhead::Frames DecodeAhead::Read(std::uint64_t first, std::size_t count) {
  count = static_cast<std::size_t>(
      std::min<std::uint64_t>({std::uint64_t{count}, std::uint64_t{capacity_ - keep_},
                               frames_ - std::min(first, frames_)}));
  const std::uint64_t end = first + count;
  if (!Keeps(first)) {
    std::lock_guard lock(decode_mutex_);
    decoder_->Restart();
    written_.store(0);
    read_from_.store(first);
    DecodeTo(end);
  } else if (first > read_from_.load()) {
    // The thread may now overwrite what lies more than keep_ behind `first`,
    // none of which this read touches.
    read_from_.store(first);
  }
  if (written_.load(std::memory_order_acquire) < end) {
    std::lock_guard lock(decode_mutex_);  // the thread fell behind: decode here
    DecodeTo(end);
  }
  if (waiting_.load() && Hungry()) Wake();

  const std::size_t at = static_cast<std::size_t>(first % capacity_);
  const std::size_t head = std::min(count, capacity_ - at);
  return {std::span<const std::int16_t>(ring_).subspan(at * 2, head * 2),
          std::span<const std::int16_t>(ring_).first((count - head) * 2)};
}

void DecodeAhead::Restart() {
  {
    std::lock_guard lock(decode_mutex_);
    decoder_->Restart();
    written_.store(0);
    read_from_.store(0);
  }
  Wake();
}

}  // namespace platform
