// position_probe: the music position the show reads from the program's own
// sound-server output, against the music heard on the sink, over the whole
// music. Nothing is drawn: the position is read every few milliseconds with
// the monotonic clock's time, and each read is placed against a recording of
// the sink's monitor. Run inside tests/sound/pulse-session.sh or
// pipewire-session.sh.
//
// The recording is made as a recorder in another process would make it: large
// fragments, and capture times from when the reads returned alone (the early
// envelope of read time less frames read, over short stretches: a frame is
// never read before it was captured). A recorder asking for small fragments
// changes what it measures on PipeWire: the graph then runs a small quantum
// for everyone, and the playback stream's reports move in small steps.
// --with-recorder also runs bench::MonitorRecorder (10 ms fragments, capture
// times from the record stream's latency reports), as the in-process benchmarks
// do, and prints its view beside.
//
// The lag is the music heard minus the position read, in ms: positive when the
// position trails the sound (a picture drawn from it is late), negative when it
// runs ahead. It is given for the whole music and for each twentieth, which
// shows a lag that wanders (a sawtooth) as well as one that is off.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "bench/monitor_recorder.h"
#include "platform/clock.h"
#include "platform/portable/audio_mixer.h"
#include "platform/resources.h"
#include "platform/sdl/pulse_audio.h"

namespace {

constexpr const char* kUsage =
    "usage: position_probe [--seconds S] [--every MS] [--fragment-ms MS] [--with-recorder]\n"
    "                      [--table FILE] [--keep FILE]\n"
    "  Plays the show's music through the program's own output on the sound\n"
    "  server of PULSE_SERVER and reads its position every MS ms (4 by default)\n"
    "  for the whole music or its first S seconds, against the sound recorded\n"
    "  from the monitor of the sink VOSTREL_SINK (pulse-session.sh and\n"
    "  pipewire-session.sh set both) in fragments of --fragment-ms (200).\n"
    "  --with-recorder: bench::MonitorRecorder records as well, and its view is\n"
    "  printed beside.\n"
    "  --table FILE: each read, a line each: seconds, position ms, heard ms.\n"
    "  --keep FILE: the recording, raw 16-bit stereo at 44.1 kHz.\n";

constexpr int kRate = 44100;
constexpr int kParts = 20;

// Where the music lies in a recording: every 50 ms of the recording placed by
// the peak of its correlation with the music near where the last one was (to a
// fraction of a frame: the server may resample), then each place taken as the
// median of its neighbours', which keeps a step at a dropout.
class MusicPlaces {
 public:
  MusicPlaces(const std::vector<std::int16_t>& rec, const std::vector<std::int16_t>& music) {
    const long frames = static_cast<long>(rec.size() / 2);
    const long music_frames = static_cast<long>(music.size() / 2);
    const auto first_loud = [](const std::vector<std::int16_t>& s) {
      for (std::size_t i = 0; i < s.size(); ++i) {
        if (std::abs(s[i]) > 1000) return static_cast<long>(i / 2);
      }
      return -1L;
    };
    const long r0 = first_loud(rec);
    if (r0 < 0) return;
    // The first window is looked for in the music's first seconds, where a
    // repeated bar correlates as well as the one that played: the earliest of
    // the near-equal peaks is the one.
    double offset = 0;  // music frame less recorded frame
    long centre0 = kFirst / 2 - r0, reach = kFirst / 2;
    std::vector<std::pair<long, double>> raw;
    for (long k = r0; k + kWindow <= frames; k += kStep) {
      double energy = 0;
      for (long i = 0; i < kWindow; ++i) energy += double(rec[(k + i) * 2]) * rec[(k + i) * 2];
      if (energy < 1e3 * kWindow) continue;  // too quiet to place
      const long centre = raw.empty() ? k + centre0 : k + std::lround(offset);
      std::vector<double> r(static_cast<std::size_t>(2 * reach + 1), 0);
      long best = -1;
      for (long d = -reach; d <= reach; ++d) {
        const long m = centre + d;
        if (m < 0 || m + kWindow > music_frames) continue;
        double dot = 0, me = 0;
        for (long i = 0; i < kWindow; ++i) {
          const double x = music[(m + i) * 2];
          dot += double(rec[(k + i) * 2]) * x;
          me += x * x;
        }
        r[static_cast<std::size_t>(d + reach)] = dot / std::sqrt(me * energy + 1);
        if (best < 0 ||
            r[static_cast<std::size_t>(d + reach)] > r[static_cast<std::size_t>(best)]) {
          best = d + reach;
        }
      }
      if (best >= 0 && raw.empty()) {
        for (long i = 1; i < best; ++i) {
          const auto at = static_cast<std::size_t>(i);
          if (r[at] >= r[at - 1] && r[at] >= r[at + 1] &&
              r[at] >= 0.98 * r[static_cast<std::size_t>(best)]) {
            best = i;
            break;
          }
        }
      }
      if (best < 0 || r[static_cast<std::size_t>(best)] < 0.8) continue;
      double fraction = 0;
      if (best > 0 && best < 2 * reach) {
        const double a = r[static_cast<std::size_t>(best - 1)],
                     b = r[static_cast<std::size_t>(best)],
                     c = r[static_cast<std::size_t>(best + 1)];
        if (a - 2 * b + c < 0) fraction = 0.5 * (a - c) / (a - 2 * b + c);
      }
      offset = static_cast<double>(centre + best - reach - k) + fraction;
      raw.emplace_back(k, offset);
      reach = 300;
    }
    constexpr std::size_t kNeighbours = 10;
    for (std::size_t i = 0; i < raw.size(); ++i) {
      std::vector<double> near;
      for (std::size_t j = i >= kNeighbours ? i - kNeighbours : 0;
           j < std::min(raw.size(), i + kNeighbours + 1); ++j) {
        near.push_back(raw[j].second);
      }
      std::nth_element(near.begin(), near.begin() + near.size() / 2, near.end());
      places_.emplace_back(static_cast<double>(raw[i].first + kWindow / 2), near[near.size() / 2]);
    }
  }
  std::size_t size() const { return places_.size(); }

  // The music frame heard at recorded frame `frame`; nothing far from every place.
  std::optional<double> MusicFrameAt(double frame) const {
    auto it = std::lower_bound(places_.begin(), places_.end(), frame,
                               [](const auto& p, double f) { return p.first < f; });
    const std::pair<double, double>* best = nullptr;
    double distance = kRate * 0.25;
    for (auto c : {it, it == places_.begin() ? it : it - 1}) {
      if (c == places_.end()) continue;
      if (const double d = std::abs(c->first - frame); d <= distance) distance = d, best = &*c;
    }
    if (!best) return std::nullopt;
    return frame + best->second;
  }

 private:
  static constexpr long kWindow = 2048, kStep = 2205, kFirst = kRate * 8;
  std::vector<std::pair<double, double>> places_;  // (recorded frame, music less recorded)
};

struct Read {
  std::uint64_t ns;
  double position_ms;
};

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return NAN;
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

double Mean(const std::vector<double>& values) {
  double sum = 0;
  for (double v : values) sum += v;
  return values.empty() ? NAN : sum / static_cast<double>(values.size());
}

// Mean, p5, p95 and each twentieth's mean of lags (position ms, lag ms).
std::string Report(const char* what, const std::vector<std::pair<double, double>>& lags,
                   double music_ms) {
  std::vector<double> all;
  std::vector<std::vector<double>> parts(kParts);
  for (const auto& [position, lag] : lags) {
    all.push_back(lag);
    parts[std::min<std::size_t>(kParts - 1, static_cast<std::size_t>(position / music_ms * kParts))]
        .push_back(lag);
  }
  std::string twentieths;
  for (const auto& part : parts) {
    char figure[16];
    std::snprintf(figure, sizeof figure, " %+.1f", Mean(part));
    twentieths += figure;
  }
  char line[400];
  std::snprintf(
      line, sizeof line, "%s: mean %+.2f / p5 %+.2f / p95 %+.2f ms (%zu reads); twentieths%s", what,
      Mean(all), Percentile(all, 0.05), Percentile(all, 0.95), all.size(), twentieths.c_str());
  std::printf("  lag (positive: the position trails the sound) %s\n", line);
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  const bench::Options options(
      argc, argv, {"--seconds", "--every", "--fragment-ms", "--with-recorder", "--table", "--keep"},
      kUsage);
  const double limit_ms = options.Has("--seconds") ? options.Number("--seconds", 0) * 1000 : 1e12;
  const auto every =
      std::chrono::microseconds(static_cast<std::int64_t>(options.Number("--every", 4) * 1000));
  const char* sink = std::getenv("VOSTREL_SINK");
  if (!sink || !std::getenv("PULSE_SERVER")) {
    std::fprintf(stderr, "run inside tests/sound/pulse-session.sh or pipewire-session.sh\n");
    return 1;
  }
  const auto music_bytes = platform::FindResource("MP3_MUSIK");
  const auto music = platform::DecodeStream(music_bytes, kRate);
  if (!music) {
    std::fprintf(stderr, "cannot decode the music\n");
    return 1;
  }
  const double music_ms = static_cast<double>(music->size() / 2) * 1000.0 / kRate;

  const std::string monitor = std::string(sink) + ".monitor";
  bench::MonitorRecorder recording(monitor, kRate,
                                   static_cast<int>(options.Number("--fragment-ms", 200)),
                                   /*server_latency=*/false);
  if (!recording.ok()) {
    std::fprintf(stderr, "cannot record: %s\n", recording.error().c_str());
    return 1;
  }
  std::unique_ptr<bench::MonitorRecorder> recorder;
  if (options.Has("--with-recorder")) {
    recorder = std::make_unique<bench::MonitorRecorder>(monitor, kRate);
    if (!recorder->ok()) {
      std::fprintf(stderr, "cannot record: %s\n", recorder->error().c_str());
      return 1;
    }
  }
  std::vector<Read> reads;
  reads.reserve(40000);
  double sink_ms = -1;
  {
    platform::PulseAudio audio;
    if (!audio.Init(-1, kRate)) {
      std::fprintf(stderr, "no sound server answers\n");
      return 1;
    }
    const platform::AudioStream stream = audio.CreateStream(music_bytes);
    audio.Play(stream, false);
    const double start_ms = bench::NowMs();
    double sink_sum = 0;
    int sink_count = 0;
    while (audio.IsActive(stream) == platform::kAudioPlaying &&
           bench::NowMs() - start_ms < limit_ms) {
      const std::uint64_t before = platform::MonotonicNanos();
      const double position_ms = audio.BytesToSeconds(stream, audio.Position(stream)) * 1000.0;
      const std::uint64_t after = platform::MonotonicNanos();
      reads.push_back({before + (after - before) / 2, position_ms});
      if (const double s = audio.sink_latency_ms(); s >= 0) sink_sum += s, ++sink_count;
      std::this_thread::sleep_for(every);
    }
    if (sink_count) sink_ms = sink_sum / sink_count;
  }
  // The recorders' own latency and what the sink still plays.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  recording.Stop();
  const MusicPlaces places(recording.samples(), *music);
  if (options.Has("--keep")) {
    if (std::FILE* out = std::fopen(options.Text("--keep", "").c_str(), "wb")) {
      std::fwrite(recording.samples().data(), 2, recording.samples().size(), out);
      std::fclose(out);
    }
  }
  if (recorder) {
    recorder->Stop();
    recorder->Match(*music);
  }

  // Heard at a read: the music at the monitor a sink latency before it. The
  // reads before the music is heard, and after it ended, say nothing.
  std::vector<std::pair<double, double>> lags, recorder_lags;  // (position ms, lag ms)
  std::FILE* table = nullptr;
  if (options.Has("--table")) table = std::fopen(options.Text("--table", "").c_str(), "w");
  if (table) std::fprintf(table, "# seconds position_ms heard_ms\n");
  const auto back = static_cast<std::uint64_t>(std::max(sink_ms, 0.0) * 1e6);
  for (const Read& r : reads) {
    if (r.position_ms <= 0 || r.position_ms >= music_ms) continue;
    const auto heard = places.MusicFrameAt(recording.FrameAt(r.ns - back));
    if (table) {
      std::fprintf(table, "%.4f %.3f %.3f\n", static_cast<double>(r.ns - reads.front().ns) / 1e9,
                   r.position_ms, heard ? *heard * 1000.0 / kRate : NAN);
    }
    if (heard) lags.emplace_back(r.position_ms, *heard * 1000.0 / kRate - r.position_ms);
    if (recorder) {
      if (const auto h = recorder->MusicFrameAt(recorder->FrameAt(r.ns - back), kRate * 0.25)) {
        recorder_lags.emplace_back(r.position_ms, *h * 1000.0 / kRate - r.position_ms);
      }
    }
  }
  if (table) std::fclose(table);

  const char* server = std::getenv("VOSTREL_SOUND_SERVER");
  std::printf("position against the heard sound on %s (%s): %zu reads, music %.1f s\n",
              server ? server : "server", sink, reads.size(), music_ms / 1000);
  std::printf("  recording: %zu places of 50 ms; sink latency (stream) %.2f ms\n", places.size(),
              sink_ms);
  if (recorder) {
    std::printf(
        "  MonitorRecorder: %zu places for %zu chunks; dropouts %d runs, %.1f ms; record latency "
        "mean %.1f ms\n",
        recorder->matched(), recorder->chunks(), recorder->silent_runs(), recorder->silent_ms(),
        recorder->mean_record_latency_ms());
    Report("by MonitorRecorder", recorder_lags, music_ms);
  }
  const std::string line = Report("by read times", lags, music_ms);
  bench::Summary(std::string(server ? server : "server") + ", position behind the sound " + line);
  return lags.empty() ? 1 : 0;
}
