#include "bench/server_lag.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/bench_util.h"
#include "platform/portable/audio_mixer.h"
#include "platform/resources.h"

namespace bench {
namespace {

constexpr int kRate = 44100;

void PrintLag(const char* what, const Stats& s, std::size_t n) {
  std::printf("  %-34s mean %+7.2f ms  p5 %+7.2f  p95 %+7.2f  max %+7.2f  (%zu frames)\n", what,
              s.mean, s.min, s.p99, s.max, n);
}

// Mean, 5th and 95th percentile (in min and p99), and the largest magnitude.
Stats LagStats(std::vector<double> lags) {
  Stats s = Summarize(lags);
  std::sort(lags.begin(), lags.end());
  if (!lags.empty()) {
    s.min = lags[static_cast<std::size_t>(0.05 * (lags.size() - 1))];
    s.p99 = lags[static_cast<std::size_t>(0.95 * (lags.size() - 1))];
    s.max = std::abs(lags.front()) > std::abs(lags.back()) ? lags.front() : lags.back();
  }
  return s;
}

}  // namespace

// The sink's latency as the server reports it: what it holds between taking
// a frame from the streams (when its monitor sees it) and playing it.
double SinkLatencyMs(const char* sink) {
  // A fixed command; the sink's name is only compared with, never run.
  std::FILE* out = popen("pactl list sinks", "r");
  if (!out) return -1;
  char line[512];
  bool ours = false;
  double usec = -1;
  while (std::fgets(line, sizeof line, out)) {
    char name[256];
    if (std::sscanf(line, " Name: %255s", name) == 1) ours = std::strcmp(name, sink) == 0;
    double value = 0;
    if (ours && usec < 0 && std::sscanf(line, " Latency: %lf usec", &value) == 1) usec = value;
  }
  pclose(out);
  return usec < 0 ? -1 : usec / 1000.0;
}

ServerLag::ServerLag() {
  const char* sink = std::getenv("VOSTREL_SINK");
  if (!sink || !std::getenv("PULSE_SERVER")) {
    std::fprintf(stderr,
                 "--server: run inside tests/sound/pulse-session.sh or pipewire-session.sh\n");
    return;
  }
  recorder_ = std::make_unique<MonitorRecorder>(std::string(sink) + ".monitor", kRate);
  if (!recorder_->ok()) std::fprintf(stderr, "cannot record: %s\n", recorder_->error().c_str());
}

std::string ServerLag::Report(const char* output, double fps, long frames, double shown_ms) {
  sink_latency_ms_ = SinkLatencyMs(std::getenv("VOSTREL_SINK"));
  recorder_->Stop();
  const auto music = platform::DecodeStream(platform::FindResource("MP3_MUSIK"), kRate);
  if (music) recorder_->Match(*music);

  // Heard at time t: what the monitor saw a sink latency earlier. A dropout
  // delays all the music after it by the silence put in; frames before the
  // first one show the output's own lag, undisturbed.
  std::vector<double> heard_lag, monitor_lag, clean_lag;
  const double reach = kRate * 0.25;
  const auto dropout = recorder_->first_dropout();
  std::FILE* table = frames_path_.empty() ? nullptr : std::fopen(frames_path_.c_str(), "w");
  if (table) std::fprintf(table, "# seconds music_ms sink_ms heard_lag_ms monitor_lag_ms\n");
  const std::uint64_t first_ns = frames_.empty() ? 0 : frames_.front().ns;
  // A sink that renders in blocks (the null sinks do, 10 ms at a time) reports
  // a latency anywhere between nothing and a block, by when it was asked, and
  // the stream hears a report about once a second: the report a frame has is
  // from another moment than the frame. The mean of the reports over 5 s
  // either side is the latency the frame met. Reports from before the music
  // is heard (the stream starting) are left out.
  const auto reported = [&](const Shown& f) {
    return f.sink_latency_ms >= 0 ? f.sink_latency_ms : sink_latency_ms_;
  };
  std::vector<double> sink_near(frames_.size());
  {
    constexpr std::uint64_t kReachNs = 5'000'000'000;
    std::size_t lo = 0, hi = 0, count = 0;
    double sum = 0;
    for (std::size_t i = 0; i < frames_.size(); ++i) {
      for (; hi < frames_.size() && frames_[hi].ns <= frames_[i].ns + kReachNs; ++hi) {
        if (frames_[hi].music_ms <= 0) continue;
        sum += reported(frames_[hi]);
        ++count;
      }
      for (; frames_[lo].ns + kReachNs < frames_[i].ns; ++lo) {
        if (frames_[lo].music_ms <= 0) continue;
        sum -= reported(frames_[lo]);
        --count;
      }
      sink_near[i] = count ? sum / static_cast<double>(count) : reported(frames_[i]);
    }
  }
  for (std::size_t i = 0; i < frames_.size(); ++i) {
    const Shown& f = frames_[i];
    // A frame drawn at the music's start before its first frame is heard waits
    // for the sound, by design: there is no lag to measure yet.
    if (f.music_ms <= 0) continue;
    const double sink_ms = sink_near[i];
    const double at = recorder_->FrameAt(f.ns);
    const auto at_monitor = recorder_->MusicFrameAt(at, reach);
    const double heard_at = recorder_->FrameAt(f.ns - static_cast<std::uint64_t>(sink_ms * 1e6));
    const auto heard = recorder_->MusicFrameAt(heard_at, reach);
    if (at_monitor) monitor_lag.push_back(*at_monitor * 1000.0 / kRate - f.music_ms);
    if (table) {
      std::fprintf(table, "%.4f %.2f %.2f %.2f %.2f\n", (f.ns - first_ns) / 1e9, f.music_ms,
                   sink_ms, heard ? *heard * 1000.0 / kRate - f.music_ms : NAN,
                   at_monitor ? *at_monitor * 1000.0 / kRate - f.music_ms : NAN);
    }
    if (!heard) continue;
    heard_lag.push_back(*heard * 1000.0 / kRate - f.music_ms);
    if (!dropout || at < *dropout) clean_lag.push_back(heard_lag.back());
  }
  if (table) std::fclose(table);
  const Stats heard = LagStats(heard_lag), monitor = LagStats(monitor_lag);
  const Stats clean = LagStats(clean_lag);
  char pace[32] = "unthrottled";
  if (fps > 0) std::snprintf(pace, sizeof pace, "%g fps", fps);
  std::printf("A/V lock on %s (%s), %s output, frames %s: %ld frames over %.1f s\n",
              std::getenv("VOSTREL_SOUND_SERVER") ? std::getenv("VOSTREL_SOUND_SERVER") : "server",
              std::getenv("VOSTREL_SINK"), output, pace, frames, shown_ms / 1000.0);
  std::printf(
      "  recording: %zu places found for %zu chunks of 10 ms; dropouts %d runs, %.1f ms,\n"
      "  the first %.2f s into the recording;\n"
      "  capture times p95 %.2f ms behind their envelope; record latency mean %.1f ms;\n"
      "  sink latency reported at the end %.1f ms\n",
      recorder_->matched(), recorder_->chunks(), recorder_->silent_runs(), recorder_->silent_ms(),
      dropout ? *dropout / kRate : -1.0, recorder_->fit_residual_ms(),
      recorder_->mean_record_latency_ms(), sink_latency_ms_);
  std::printf("  picture behind the sound (positive: the picture is late):\n");
  PrintLag("heard (monitor + sink latency)", heard, heard_lag.size());
  PrintLag("at the monitor", monitor, monitor_lag.size());
  PrintLag("heard, before the first dropout", clean, clean_lag.size());
  char line[520];
  std::snprintf(
      line, sizeof line,
      "%s, %s output, %s: dropouts %d (%.0f ms); picture behind heard sound mean %+.1f / "
      "p5 %+.1f / p95 %+.1f / max %+.1f ms; before the first dropout mean %+.1f / p5 %+.1f / "
      "p95 %+.1f ms (%zu frames); at monitor mean %+.1f ms; sink latency %.0f ms",
      std::getenv("VOSTREL_SOUND_SERVER") ? std::getenv("VOSTREL_SOUND_SERVER") : "server", output,
      pace, recorder_->silent_runs(), recorder_->silent_ms(), heard.mean, heard.min, heard.p99,
      heard.max, clean.mean, clean.min, clean.p99, clean_lag.size(), monitor.mean,
      sink_latency_ms_);
  return line;
}

}  // namespace bench
