#pragma once
// Music decoded a little ahead of the output instead of all of it before the
// show starts: a thread of its own fills a bounded ring, and the output reads
// from it without a lock (waking the thread, once a quarter of the ring has
// been read, takes one for a moment). Should that thread fall behind (starved on a loaded
// machine), the reader decodes the missing frames itself rather than play a
// gap, so what comes out is sample for sample the whole decode. The frames
// read last stay in the ring for a while, for an output that takes back and
// rewrites what it has queued.
//
// One reader: Read, Keeps and Restart are serialised by the owner (the
// output's lock), as the mixer's calls are.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

namespace platform {

// The lock over the decoder. Where the system offers it (Linux), it lends its
// holder the priority of a waiter: an output thread of real-time priority that
// has to take the decoder over is then never kept waiting by a decoder thread
// that a busy machine preempted in the middle of a step.
class DecoderMutex {
 public:
  DecoderMutex();
  ~DecoderMutex();
  DecoderMutex(const DecoderMutex&) = delete;
  DecoderMutex& operator=(const DecoderMutex&) = delete;
  void lock();
  void unlock();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A stream's frames in order, as interleaved 16-bit stereo at the output rate.
class FrameDecoder {
 public:
  virtual ~FrameDecoder() = default;
  // The exact length, known before anything is decoded.
  virtual std::uint64_t frames() const = 0;
  // Fills `out` (whole stereo frames) with the next frames and returns how
  // many; fewer only at the end of the stream. Allocates nothing.
  virtual std::size_t Decode(std::span<std::int16_t> out) = 0;
  // Back to the first frame.
  virtual void Restart() = 0;
};

class DecodeAhead {
 public:
  // Two stretches of the ring, in order; the second is empty unless the frames
  // wrap round its end.
  struct Frames {
    std::span<const std::int16_t> first, second;
  };

  // `capacity` frames of ring; the `keep` frames before the furthest read are
  // not overwritten (at most half the ring). A Read gives at most
  // capacity - keep frames. Without `thread` every frame is decoded by the
  // reader, as by a reader whose thread never gets to run.
  DecodeAhead(std::unique_ptr<FrameDecoder> decoder, std::size_t capacity, std::size_t keep,
              bool thread = true);
  ~DecodeAhead();  // stops the thread and waits for it
  DecodeAhead(const DecodeAhead&) = delete;
  DecodeAhead& operator=(const DecodeAhead&) = delete;

  std::uint64_t frames() const { return frames_; }

  // True when a Read from `first` on finds its frames in the ring or decodes
  // them without going back to the start.
  bool Keeps(std::uint64_t first) const;
  // Frames [first, first + count), which must be within the stream. What the
  // thread has not decoded yet is decoded here and now; a frame no longer kept
  // makes the decoder start again and skip forward (slow: callers use Keeps and
  // Restart so that it does not happen).
  Frames Read(std::uint64_t first, std::size_t count);
  // Decodes from the first frame again, for a stream played anew.
  void Restart();

  // Frames decoded ahead of the furthest read, for tests and benchmarks.
  std::uint64_t decoded() const { return written_.load(std::memory_order_acquire); }

 private:
  void Run();  // the thread
  // The end of what the ring may hold: `keep` behind the furthest read, the rest ahead.
  std::uint64_t Limit() const;
  // Worth waking the thread for.
  bool Hungry() const;
  // Decodes up to frame `limit` into the ring; decode_mutex_ is held.
  void DecodeTo(std::uint64_t limit);
  void Wake();

  std::unique_ptr<FrameDecoder> decoder_;
  const std::uint64_t frames_;
  const std::size_t capacity_;
  const std::size_t keep_;
  std::vector<std::int16_t> ring_;  // frame f at f % capacity_

  DecoderMutex decode_mutex_;             // who decodes: the thread, or a reader that caught up
  std::atomic<std::uint64_t> written_;    // frames decoded since the (re)start
  std::atomic<std::uint64_t> read_from_;  // the start of the furthest read
  // The thread's sleep: a counter that Wake bumps, under a mutex, with a
  // condition variable. Not std::atomic::wait: where the system has no futex
  // (Windows), libstdc++ 12 builds that on a shared table of its own, which
  // lost wake-ups here and left the thread asleep for good (and its owner's
  // destructor waiting on it).
  std::mutex sleep_mutex_;
  std::condition_variable wake_cv_;
  std::uint32_t wake_ = 0;            // under sleep_mutex_
  std::atomic<bool> waiting_{false};  // the thread sleeps, or is about to
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace platform
