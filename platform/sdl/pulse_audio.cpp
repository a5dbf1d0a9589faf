#include "platform/sdl/pulse_audio.h"

#include <pthread.h>
#include <sched.h>
#include <sys/time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>

#include "platform/clock.h"

namespace platform {
namespace {

// How long Init waits for the server and the stream to become ready.
constexpr std::uint64_t kConnectTimeoutNs = 2'000'000'000;
// How long closing waits for the server to play out the end of the music: the
// buffer, the sink's own latency and a server held up for a moment.
constexpr std::uint64_t kPlayOutTimeoutNs = 2'000'000'000;
// The server asks for more once this much of the buffer has played, so the
// buffer stays nearly full.
constexpr int kRequestMs = 20;
constexpr std::size_t kChunkFrames = 4096;

bool Ready(pa_context* context) { return pa_context_get_state(context) == PA_CONTEXT_READY; }
bool Ready(pa_stream* stream) { return pa_stream_get_state(stream) == PA_STREAM_READY; }
bool Failed(pa_context* context) { return !PA_CONTEXT_IS_GOOD(pa_context_get_state(context)); }
bool Failed(pa_stream* stream) { return !PA_STREAM_IS_GOOD(pa_stream_get_state(stream)); }

// Waits, with the loop's lock held on entry and exit, until `object` is ready or
// failed or the time is up; the loop's thread needs the lock meanwhile.
template <typename T>
bool WaitReady(pa_threaded_mainloop* loop, T* object) {
  const std::uint64_t start = MonotonicNanos();
  while (!Ready(object)) {
    if (Failed(object) || MonotonicNanos() - start > kConnectTimeoutNs) return false;
    pa_threaded_mainloop_unlock(loop);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    pa_threaded_mainloop_lock(loop);
  }
  return true;
}

std::uint32_t Bytes(int rate, int ms) {
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(rate) * ms / 1000 * kBytesPerFrame);
}

}  // namespace

PulseAudio::~PulseAudio() { Close(); }

bool PulseAudio::Init(int /*device: always the default output*/, int rate) {
  if (initialised_) return true;
  if (rate <= 0) rate = 44100;
  mixer_.set_rate(rate);
  clock_ = ServerClock(rate);
  mixer_.set_timing(AudioMixer::Timing::kDevice);
  const char* trace = std::getenv("VOSTREL_AUDIO_TRACE");
  trace_ = trace && *trace && std::strcmp(trace, "0") != 0;
  if (!Connect(rate)) {
    Close();
    return false;
  }
  initialised_ = true;
  return true;
}

bool PulseAudio::Connect(int rate) {
  loop_ = pa_threaded_mainloop_new();
  if (!loop_) return false;
  // The names a sound server's mixer shows for us.
  pa_proplist* props = pa_proplist_new();
  pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "Vostrel");
  pa_proplist_sets(props, PA_PROP_APPLICATION_ID, "vostrel");
  pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, "music");
  context_ = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(loop_), "Vostrel", props);
  pa_proplist_free(props);
  if (!context_) return false;

  Lock lock(loop_);
  // No autospawn: without a running server the next output is tried at once.
  if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return false;
  if (pa_threaded_mainloop_start(loop_) < 0) return false;
  if (!WaitReady(loop_, context_)) return false;

  const pa_sample_spec spec{PA_SAMPLE_S16LE, static_cast<std::uint32_t>(rate), 2};
  pa_proplist* stream_props = pa_proplist_new();
  pa_proplist_sets(stream_props, PA_PROP_MEDIA_ROLE, "music");
  stream_ = pa_stream_new_with_proplist(context_, "Music", &spec, nullptr, stream_props);
  pa_proplist_free(stream_props);
  if (!stream_) return false;

  // A buffer large enough to ride out a busy machine; the position accounts for
  // it exactly, so the picture does not trail by it.
  pa_buffer_attr attr{};
  attr.maxlength = static_cast<std::uint32_t>(-1);
  attr.tlength = Bytes(rate, kBufferMs);
  // After an underrun, play again as soon as a little is there rather than
  // keeping the music silent until the whole buffer is full again.
  attr.prebuf = Bytes(rate, 2 * kRequestMs);
  attr.minreq = Bytes(rate, kRequestMs);
  attr.fragsize = static_cast<std::uint32_t>(-1);
  scratch_.resize(kChunkFrames * 2);
  chunk_.resize(kChunkFrames * 2);
  pa_stream_set_write_callback(stream_, &PulseAudio::OnWrite, this);
  const auto flags = static_cast<pa_stream_flags_t>(
      PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_ADJUST_LATENCY);
  if (pa_stream_connect_playback(stream_, nullptr, &attr, flags, nullptr, nullptr) < 0) {
    return false;
  }
  if (!WaitReady(loop_, stream_)) return false;
  progress_ns_ = MonotonicNanos();
  return true;
}

void PulseAudio::Close() {
  if (initialised_) PlayOutTheEnd();
  // Stopping the loop only wakes its thread out of poll and joins it: the thread
  // never blocks on the server, so this is quick even with a stuck server.
  if (loop_) pa_threaded_mainloop_stop(loop_);
  if (stream_) {
    pa_stream_set_write_callback(stream_, nullptr, nullptr);
    for (pa_operation** update : {&timing_update_, &report_update_}) {
      if (!*update) continue;
      pa_operation_cancel(*update);  // answered to nobody
      pa_operation_unref(*update);
      *update = nullptr;
    }
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
  }
  if (context_) {
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    context_ = nullptr;
  }
  if (loop_) {
    pa_threaded_mainloop_free(loop_);
    loop_ = nullptr;
  }
}

void PulseAudio::PlayOutTheEnd() {
  Lock lock(loop_);
  // A stream still sounding is being stopped by its caller: cut it at once. So
  // is an output that stalled or went away: nothing more would be heard.
  const double heard = Heard();
  if (lost_ || stalled_ || mixer_.Sounding(heard)) return;
  // The end is reported from the server's last account moved on by the time
  // since, which runs ahead of the sound when the server was held up: let the
  // server play what it holds (no more is written, so the drain ends) rather
  // than drop it with the stream.
  pa_stream_set_write_callback(stream_, nullptr, nullptr);
  pa_operation* drain = pa_stream_drain(stream_, nullptr, nullptr);
  if (!drain) return;
  const std::uint64_t start = MonotonicNanos();
  while (pa_operation_get_state(drain) == PA_OPERATION_RUNNING &&
         MonotonicNanos() - start < kPlayOutTimeoutNs) {
    pa_threaded_mainloop_unlock(loop_);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    pa_threaded_mainloop_lock(loop_);
  }
  if (pa_operation_get_state(drain) == PA_OPERATION_RUNNING) pa_operation_cancel(drain);
  pa_operation_unref(drain);
}

void PulseAudio::OnWrite(pa_stream* stream, std::size_t bytes, void* userdata) {
  auto* self = static_cast<PulseAudio*>(userdata);
  if (!self->priority_tried_) {
    // The writer only mixes and copies, so it may run before a busy renderer:
    // with a real-time priority (where the system grants it, as to members of
    // an audio group, or to root) a loaded machine does not starve it into an
    // underrun. Without it, the buffer alone has to ride the load out.
    self->priority_tried_ = true;
    sched_param param{};
    param.sched_priority = sched_get_priority_min(SCHED_RR) + 4;
    pthread_setschedparam(pthread_self(), SCHED_RR, &param);
  }
  std::size_t frames = bytes / kBytesPerFrame;
  while (frames > 0) {
    const std::size_t n = std::min(frames, kChunkFrames);
    const auto out = std::span(self->chunk_).first(n * 2);
    self->mixer_.Render(out, self->scratch_, self->handed_);
    if (pa_stream_write(stream, out.data(), out.size_bytes(), nullptr, 0, PA_SEEK_RELATIVE) < 0) {
      return;
    }
    self->handed_ += n;
    frames -= n;
  }
}

double PulseAudio::Heard() {
  const std::uint64_t now = MonotonicNanos();
  if (!initialised_) return 0;
  if (!lost_ && (Failed(context_) || Failed(stream_))) {
    // The monotonic clock carries on from the frame heard last; streams played
    // from now on are heard from the moment they are played.
    lost_ = true;
    lost_ns_ = now;
    stalled_ = false;
    heard_ = std::max(heard_, 0.0);
    mixer_.set_timing(AudioMixer::Timing::kClock);
  }
  if (lost_) return heard_ + static_cast<double>(now - lost_ns_) * mixer_.rate() / 1e9;

  if (const auto heard = HeardFromTiming(now)) {
    if (*heard > heard_) {
      heard_ = *heard;
      progress_ns_ = now;
    }
  }
  stalled_ = now - progress_ns_ > static_cast<std::uint64_t>(kStallMs) * 1'000'000;
  return heard_;
}

std::optional<double> PulseAudio::HeardFromTiming(std::uint64_t now) {
  // The frame being played is the server's read index less what its sink
  // holds; the clock follows the reports as a line, moved on only while the
  // stream plays. libpulse's own interpolation runs on while the stream waits
  // for the sink to take its first frames (a second and more on a sink that
  // rendered ahead), and its time then stands still until the sound catches
  // up: the picture would run ahead by the whole queue and then freeze.
  const pa_timing_info* timing = pa_stream_get_timing_info(stream_);
  if (timing && !timing->read_index_corrupt &&
      (timing->timestamp.tv_sec != last_report_.tv_sec ||
       timing->timestamp.tv_usec != last_report_.tv_usec)) {
    last_report_ = timing->timestamp;
    // The report's time stamp is the wall clock's: its age now, on ours.
    timeval wall{};
    gettimeofday(&wall, nullptr);
    const auto age_us = static_cast<std::int64_t>(pa_timeval_diff(&wall, &timing->timestamp));
    const std::int64_t age_ns =
        (pa_timeval_cmp(&wall, &timing->timestamp) >= 0 ? age_us : -age_us) * 1000;
    const double rate = mixer_.rate();
    const auto at = static_cast<std::uint64_t>(static_cast<std::int64_t>(now) - age_ns);
    const double frame = static_cast<double>(timing->read_index) / kBytesPerFrame -
                         static_cast<double>(timing->sink_usec) * rate / 1e6;
    clock_.Report(at, frame, timing->playing != 0);
    if (trace_) {
      std::fprintf(stderr, "audio report: at %llu ns, frame %.1f, sink %llu us, playing %d\n",
                   static_cast<unsigned long long>(at), frame,
                   static_cast<unsigned long long>(timing->sink_usec), timing->playing);
    }
  }
  if (report_update_ && pa_operation_get_state(report_update_) != PA_OPERATION_RUNNING) {
    pa_operation_unref(report_update_);
    report_update_ = nullptr;
  }
  if (!report_update_ && Ready(stream_) && mixer_.Sounding(heard_) &&
      now - report_asked_ns_ >= static_cast<std::uint64_t>(kReportMs) * 1'000'000) {
    report_asked_ns_ = now;
    report_update_ = pa_stream_update_timing_info(stream_, nullptr, nullptr);
  }
  const auto heard = clock_.FrameAt(now);
  if (!heard) return std::nullopt;
  // Never past what was written: a server that stopped answering must not
  // look like one that plays on.
  return std::clamp(*heard, 0.0, static_cast<double>(handed_));
}

bool PulseAudio::lost() {
  Lock lock(loop_);
  Heard();
  return lost_;
}

double PulseAudio::sink_latency_ms() {
  Lock lock(loop_);
  if (!initialised_ || lost_) return -1;
  const pa_timing_info* timing = pa_stream_get_timing_info(stream_);
  return timing ? static_cast<double>(timing->sink_usec) / 1000.0 : -1;
}

AudioStream PulseAudio::CreateStream(std::span<const std::uint8_t> bytes) {
  auto source = OpenStream(bytes, mixer_.rate());
  if (!source) return 0;
  Lock lock(loop_);
  return mixer_.AddSource(std::move(*source));
}

void PulseAudio::SetVolume(AudioStream stream, int percent) {
  Lock lock(loop_);
  mixer_.SetVolume(stream, percent);
}

void PulseAudio::Play(AudioStream stream, bool restart) {
  Lock lock(loop_);
  if (mixer_.Play(stream, restart, Heard())) Rewrite();
}

void PulseAudio::Rewrite() {
  // Only while the server plays along: a lost or stalled output keeps the
  // queue as it is. The timing the server sent last may be several hundred
  // milliseconds old, and the time interpolated from it that far off: the
  // rewrite waits, on the loop's thread, for the read index as it is now.
  if (!initialised_ || lost_ || stalled_ || heard_ <= 0 || !Ready(stream_)) {
    Trace("not asked: the output is not playing", nullptr);
    return;
  }
  if (timing_update_) return;  // the answer on its way rewrites with this stream in it
  rewrite_tries_ = 0;
  RequestTiming();
}

void PulseAudio::RequestTiming() {
  ++rewrite_tries_;
  timing_update_ = pa_stream_update_timing_info(stream_, &PulseAudio::OnTiming, this);
  if (!timing_update_) Trace("not asked: the server refused the request", nullptr);
}

void PulseAudio::OnTiming(pa_stream* stream, int success, void* userdata) {
  auto* self = static_cast<PulseAudio*>(userdata);
  if (self->timing_update_) {
    pa_operation_unref(self->timing_update_);
    self->timing_update_ = nullptr;
  }
  if (!success || self->lost_ || self->stalled_ || Failed(stream)) {
    self->Trace("given up: the output failed or stalled", nullptr);
    return;
  }
  const pa_timing_info* timing = pa_stream_get_timing_info(stream);
  const char* refused = nullptr;
  if (!timing || timing->read_index_corrupt || timing->write_index_corrupt) {
    refused = "the server's indexes are not known";
  } else if (!timing->playing) {
    refused = "the server says the stream does not play";
  } else {
    refused = self->RewriteFrom(*timing);
  }
  if (!refused) {
    self->Trace("rewritten", timing);
  } else if (self->rewrite_tries_ < kRewriteTries) {
    // A server between two states (an underrun just ended, our last write not
    // yet counted) answers differently a moment later.
    self->Trace(refused, timing);
    self->RequestTiming();
  } else {
    self->Trace(refused, timing);
    self->Trace("given up: the stream plays after the queue", nullptr);
  }
}

const char* PulseAudio::RewriteFrom(const pa_timing_info& timing) {
  // What the server has taken from us is in its sink already; the frames after
  // it, and a margin for what it takes while we write, are ours to rewrite.
  timeval now{};
  gettimeofday(&now, nullptr);
  const double age_s = static_cast<double>(pa_timeval_diff(&now, &timing.timestamp)) / 1e6;
  const double taken =
      static_cast<double>(timing.read_index) / kBytesPerFrame + age_s * mixer_.rate();
  const auto from = static_cast<std::uint64_t>(
      std::ceil(taken + static_cast<double>(kRewriteMarginMs) * mixer_.rate() / 1000.0));
  // A frame the output has already called heard stays as it was, and the
  // server must count what we wrote as we do.
  if (static_cast<double>(from) <= heard_) return "the frames from there on were heard";
  if (from >= handed_) return "the server has taken all we wrote";
  if (static_cast<std::uint64_t>(timing.write_index) / kBytesPerFrame != handed_) {
    return "the server counts other frames written than we do";
  }
  if (!mixer_.Rewind(handed_, from)) return "the mixer cannot go back there";
  const std::uint64_t frames = handed_ - from;
  auto offset = -static_cast<std::int64_t>(frames * kBytesPerFrame);
  std::uint64_t done = 0;
  while (done < frames) {
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(frames - done, kChunkFrames));
    const auto out = std::span(chunk_).first(n * 2);
    mixer_.Render(out, scratch_, from + done);
    if (pa_stream_write(stream_, out.data(), out.size_bytes(), nullptr, offset, PA_SEEK_RELATIVE) <
        0) {
      return nullptr;  // the stream is failing: the next Heard hands over to the clock
    }
    offset = 0;
    done += n;
  }
  return nullptr;
}

void PulseAudio::Trace(const char* outcome, const pa_timing_info* timing) const {
  if (!trace_) return;
  if (!timing) {
    std::fprintf(stderr, "audio rewrite: %s\n", outcome);
    return;
  }
  std::fprintf(
      stderr,
      "audio rewrite: %s (try %d; server read %lld, written %lld, playing %d, sink %llu us; "
      "we wrote %llu, heard %.0f)\n",
      outcome, rewrite_tries_, static_cast<long long>(timing->read_index / kBytesPerFrame),
      static_cast<long long>(timing->write_index / kBytesPerFrame), timing->playing,
      static_cast<unsigned long long>(timing->sink_usec), static_cast<unsigned long long>(handed_),
      heard_);
}

std::uint64_t PulseAudio::Position(AudioStream stream) {
  Lock lock(loop_);
  return mixer_.PositionFrames(stream, Heard()) * kBytesPerFrame;
}

double PulseAudio::BytesToSeconds(AudioStream stream, std::uint64_t bytes) {
  Lock lock(loop_);
  if (!mixer_.Known(stream)) return -1;
  return static_cast<double>(bytes) / kBytesPerFrame / mixer_.rate();
}

int PulseAudio::IsActive(AudioStream stream) {
  Lock lock(loop_);
  const double heard = Heard();
  const int state = mixer_.IsActive(stream, heard);
  return state == kAudioPlaying && stalled_ ? kAudioStalled : state;
}

}  // namespace platform
