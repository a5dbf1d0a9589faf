#pragma once
// The audio system on a PulseAudio-protocol sound server (PulseAudio itself, or
// PipeWire's PulseAudio service), spoken to directly through libpulse rather
// than through SDL: SDL keeps a buffer of one callback (23 ms), which underruns
// on a busy machine, and never tells what the server's latency is.
//
// The streams are mixed on libpulse's own thread into a buffer of kBufferMs. The
// position heard is taken from the server's timing reports of our stream (its read
// index less the sink's latency), asked for every kReportMs while the music plays
// and followed as a line (ServerClock: PipeWire reads a quantum at a time and
// reports seldom), moved on only while the server says the stream plays; never
// ahead of what was written. When that time stands still
// for kStallMs the playing streams report stalled; when the server, the sink or the
// stream goes away the output hands over to the monotonic clock from the frame heard
// last, so the show's clock does not jump. A stream started while the buffer is full
// would be heard only after it: on the server's answer with its current read index,
// the queued audio is rendered again with that stream in it from just past what the
// server has taken, and written over the old (the music comes out sample for sample
// as before); an answer that cannot be used (the server between two states) is
// asked for again a few times. Closing after the music has ended lets the server
// play out what it holds first. Nothing here ever waits on the server without a
// time limit, so exit is never held up for long by a stuck server.
//
// VOSTREL_AUDIO_TRACE=1 in the environment prints each rewrite's outcome to
// stderr, for finding out why an effect came late on a given server.

#include <pulse/pulseaudio.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/audio.h"
#include "platform/portable/audio_mixer.h"
#include "platform/sdl/server_clock.h"

namespace platform {

class PulseAudio : public AudioSystem {
 public:
  static constexpr int kBufferMs = 500;
  static constexpr int kStallMs = 2000;
  // How often the position asks for a timing report: PipeWire sends one of its
  // own only every 1.5 s, too few to place a line that it reads a quantum at a
  // time. One round trip to the server each.
  static constexpr int kReportMs = 50;
  // A stream played while the buffer is full is written over the queued audio
  // from this far past what the server has taken from us, so that it is heard
  // promptly rather than after the whole buffer. PipeWire's read index moves a
  // graph quantum (about 21 ms) at a time and its graph holds more than it
  // reports: at 40 ms the rewrite reached audio already on its way, and the
  // server played 42 ms of silence in its place.
  static constexpr int kRewriteMarginMs = 100;
  // Timing requests one rewrite may make before the stream plays unchanged.
  static constexpr int kRewriteTries = 4;

  PulseAudio() = default;
  ~PulseAudio() override;
  PulseAudio(const PulseAudio&) = delete;
  PulseAudio& operator=(const PulseAudio&) = delete;

  // False when no server answers in time; the caller then tries another output.
  bool Init(int device, int rate) override;
  AudioStream CreateStream(std::span<const std::uint8_t> bytes) override;
  void SetVolume(AudioStream stream, int percent) override;
  void Play(AudioStream stream, bool restart) override;
  std::uint64_t Position(AudioStream stream) override;
  double BytesToSeconds(AudioStream stream, std::uint64_t bytes) override;
  int IsActive(AudioStream stream) override;

  // True once the server, the sink or the stream went away and the monotonic
  // clock took over.
  bool lost();
  // The sink's latency in the server's last timing report of our stream, in
  // ms; negative without one.
  double sink_latency_ms();

 private:
  static void OnWrite(pa_stream* stream, std::size_t bytes, void* self);
  bool Connect(int rate);
  void Close();
  // Before closing: when every stream played to its end, waits (up to 2 s) until
  // the server has played what it still holds.
  void PlayOutTheEnd();
  // Output frame heard now; updates the stall and loss state. Lock held.
  double Heard();
  // The frame being heard by the server's timing reports; nothing without one.
  // Feeds a new report to the clock, and asks for the next when it is due.
  std::optional<double> HeardFromTiming(std::uint64_t now);
  // Asks for the server's current timing, on whose answer the queued audio is
  // rendered again from shortly after what the server has taken and written
  // over the old; nothing when anything is unclear. Lock held.
  void Rewrite();
  void RequestTiming();
  static void OnTiming(pa_stream* stream, int success, void* self);
  // Null when the queue was rewritten (or the stream failed meanwhile), else why not.
  const char* RewriteFrom(const pa_timing_info& timing);
  // A rewrite's outcome, for VOSTREL_AUDIO_TRACE.
  void Trace(const char* outcome, const pa_timing_info* timing) const;

  class Lock {
   public:
    explicit Lock(pa_threaded_mainloop* loop) : loop_(loop) {
      if (loop_) pa_threaded_mainloop_lock(loop_);
    }
    ~Lock() {
      if (loop_) pa_threaded_mainloop_unlock(loop_);
    }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

   private:
    pa_threaded_mainloop* loop_;
  };

  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  bool initialised_ = false;
  AudioMixer mixer_;
  std::vector<std::int32_t> scratch_;  // sized at open: the writer never allocates
  std::vector<std::int16_t> chunk_;
  std::uint64_t handed_ = 0;       // frames written to the server
  double heard_ = -1;              // last answer of Heard
  std::uint64_t progress_ns_ = 0;  // when heard_ last moved
  bool stalled_ = false;
  bool priority_tried_ = false;  // the writer asked for a real-time priority
  bool lost_ = false;
  pa_operation* timing_update_ = nullptr;  // a Rewrite waits for the server's timing
  int rewrite_tries_ = 0;                  // timing requests made for the current rewrite
  bool trace_ = false;
  std::uint64_t lost_ns_ = 0;  // the monotonic clock's start after a loss
  ServerClock clock_{44100};
  timeval last_report_{};                  // the time stamp of the report fed to clock_ last
  pa_operation* report_update_ = nullptr;  // our own request for a report
  std::uint64_t report_asked_ns_ = 0;
};

}  // namespace platform
