#include "bench/monitor_recorder.h"

#include <pthread.h>
#include <pulse/error.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/clock.h"

namespace bench {
namespace {

constexpr std::size_t kKeyFrames = 8;  // frames hashed to find a stretch in the music
constexpr std::size_t kVerifyFrames = 256;

std::uint64_t Key(const std::int16_t* samples) {
  std::uint64_t hash = 1469598103934665603ull;
  for (std::size_t i = 0; i < kKeyFrames * 2; ++i) {
    hash ^= static_cast<std::uint16_t>(samples[i]);
    hash *= 1099511628211ull;
  }
  return hash;
}

}  // namespace

MonitorRecorder::MonitorRecorder(const std::string& source, int rate, int fragment_ms,
                                 bool server_latency)
    : rate_(rate), server_latency_(server_latency) {
  const pa_sample_spec spec{PA_SAMPLE_S16LE, static_cast<std::uint32_t>(rate), 2};
  pa_buffer_attr attr{};
  attr.maxlength = static_cast<std::uint32_t>(-1);
  attr.fragsize = static_cast<std::uint32_t>(rate / 1000 * fragment_ms * 4);
  int error = 0;
  stream_ = pa_simple_new(nullptr, "vostrel-bench", PA_STREAM_RECORD, source.c_str(), "monitor",
                          &spec, nullptr, &attr, &error);
  if (!stream_) {
    error_ = pa_strerror(error);
    return;
  }
  samples_.reserve(static_cast<std::size_t>(rate) * 2 * 120);
  thread_ = std::thread([this] { Run(); });
}

MonitorRecorder::MonitorRecorder(const std::vector<std::string>& argv, int rate)
    : rate_(rate), server_latency_(false) {
  int ends[2];
  if (argv.empty() || pipe(ends) != 0) {
    error_ = "cannot start a recorder";
    return;
  }
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(ends[1], STDOUT_FILENO);
    close(ends[0]);
    close(ends[1]);
    execvp(args[0], args.data());
    _exit(127);
  }
  close(ends[1]);
  if (pid < 0) {
    close(ends[0]);
    error_ = "cannot start " + argv[0];
    return;
  }
  child_ = pid;
  pipe_ = ends[0];
  samples_.reserve(static_cast<std::size_t>(rate) * 2 * 120);
  thread_ = std::thread([this] { Run(); });
}

MonitorRecorder::~MonitorRecorder() {
  Stop();
  if (stream_) pa_simple_free(stream_);
}

void MonitorRecorder::Run() {
  // A real-time priority where the system grants one (as it does the output's
  // writer): a starved recorder reads late and, worse, lets the server drop
  // what it recorded.
  sched_param param{};
  param.sched_priority = sched_get_priority_min(SCHED_RR) + 4;
  pthread_setschedparam(pthread_self(), SCHED_RR, &param);
  std::vector<std::int16_t> chunk(kChunk * 2);
  double latency_sum = 0;
  while (!stop_) {
    int error = 0;
    std::size_t got = chunk.size() * 2;
    if (pipe_ >= 0) {
      // What the pipe has now, up to a chunk: its arrival is what dates it.
      const ssize_t n = read(pipe_, chunk.data(), chunk.size() * 2);
      if (n <= 0) break;
      got = static_cast<std::size_t>(n);
    } else if (pa_simple_read(stream_, chunk.data(), chunk.size() * 2, &error) < 0) {
      break;
    }
    const std::uint64_t now = platform::MonotonicNanos();
    const pa_usec_t latency =
        server_latency_ && stream_ ? pa_simple_get_latency(stream_, &error) : 0;
    // Whole frames only; a part frame waits for the rest.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(chunk.data());
    pending_.insert(pending_.end(), bytes, bytes + got);
    const std::size_t whole = pending_.size() / 4 * 4;
    const std::size_t first = samples_.size();
    samples_.resize(first + whole / 2);
    std::memcpy(&samples_[first], pending_.data(), whole);
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(whole));
    // The last frame read was captured `latency` before now.
    reads_.emplace_back(static_cast<double>(samples_.size() / 2),
                        static_cast<double>(now) - static_cast<double>(latency) * 1000.0);
    latency_sum += static_cast<double>(latency) / 1000.0;
  }
  if (!reads_.empty()) mean_latency_ms_ = latency_sum / static_cast<double>(reads_.size());
}

void MonitorRecorder::Stop() {
  if (stop_.exchange(true) || !thread_.joinable()) return;
  if (child_ > 0) {
    // The recorder ends, its pipe closes, and the reading thread sees the end.
    kill(child_, SIGTERM);
    waitpid(child_, nullptr, 0);
    child_ = -1;
  }
  thread_.join();
  if (pipe_ >= 0) {
    close(pipe_);
    pipe_ = -1;
  }
  // Each read says when its last frame was captured at the latest; a read that
  // came late (a busy machine, the monitor's blocks) says it later. So frame 0's
  // time, taken from each read at the nominal rate, has an early envelope that
  // is the capture line; over a short stretch its low edge is taken (a low
  // percentile, so that one read with a wrong latency does not set it), and
  // the stretches are joined, following the server's clock where it drifts.
  if (reads_.size() < 2) return;
  slope_ = rate_ / 1e9;
  constexpr double kStretchNs = 2e9;
  std::vector<double> zero;  // frame 0's time by each read of the stretch
  double stretch_start = reads_.front().second, stretch_sum = 0;
  auto close_stretch = [&] {
    if (zero.empty()) return;
    std::sort(zero.begin(), zero.end());
    // Dated by the reads alone, the earliest is the line: no frame is read
    // before it was captured, and with large fragments most reads come well
    // after (a fragment ends anywhere in the server's cycle).
    envelope_.emplace_back(stretch_sum / zero.size(), zero[server_latency_ ? zero.size() / 20 : 0]);
    zero.clear();
    stretch_sum = 0;
  };
  for (const auto& [frame, t] : reads_) {
    if (t - stretch_start >= kStretchNs) {
      close_stretch();
      stretch_start = t;
    }
    zero.push_back(t - frame / slope_);
    stretch_sum += t;
  }
  close_stretch();
  // A stretch far off the ones around it had reads with a wrong latency: a
  // new record stream on PulseAudio reports its whole configured latency
  // (some 640 ms) until its first timing update, and then lets it run down.
  // The server's clock drifts by about a millisecond from one stretch to the
  // next, so 10 ms off the median of its neighbours is such a stretch.
  if (envelope_.size() >= 3) {
    constexpr double kOffNs = 10e6;
    std::vector<std::pair<double, double>> kept;
    for (std::size_t i = 0; i < envelope_.size(); ++i) {
      std::vector<double> around;
      for (std::size_t j = i >= 2 ? i - 2 : 0; j <= std::min(i + 2, envelope_.size() - 1); ++j) {
        if (j != i) around.push_back(envelope_[j].second);
      }
      std::nth_element(around.begin(), around.begin() + around.size() / 2, around.end());
      if (std::abs(envelope_[i].second - around[around.size() / 2]) <= kOffNs) {
        kept.push_back(envelope_[i]);
      }
    }
    if (!kept.empty()) envelope_ = std::move(kept);
  }
  if (!server_latency_) SmoothEnvelope();
  std::vector<double> behind;
  for (const auto& [frame, t] : reads_) {
    behind.push_back(std::abs(FrameAt(static_cast<std::uint64_t>(t)) - frame) / rate_ * 1000.0);
  }
  std::sort(behind.begin(), behind.end());
  residual_ms_ = behind[static_cast<std::size_t>(0.95 * (behind.size() - 1))];
}

// Dated by the reads, each stretch's earliest read still came some time after
// its frame was captured: a little or a quantum's worth, by where the
// server's cycle fell against the fragments, which moves from one stretch to
// the next (+-4 ms over a show on PipeWire). The capture line is straight
// over far longer (the server's clock drifts steadily) and lies at or below
// every stretch: within 10 s either side of each stretch it is taken as the
// line of the stretches' slope through the lowest of them.
void MonitorRecorder::SmoothEnvelope() {
  constexpr double kReachNs = 10e9;
  std::vector<std::pair<double, double>> smooth;
  for (const auto& [t_i, z_i] : envelope_) {
    double n = 0, st = 0, sz = 0, stt = 0, stz = 0;
    for (const auto& [t, z] : envelope_) {
      if (std::abs(t - t_i) > kReachNs) continue;
      const double u = (t - t_i) / 1e9;
      n += 1, st += u, sz += z, stt += u * u, stz += u * z;
    }
    const double denominator = n * stt - st * st;
    const double slope = n >= 3 && denominator > 0 ? (n * stz - st * sz) / denominator : 0;
    double low = z_i;
    for (const auto& [t, z] : envelope_) {
      if (std::abs(t - t_i) <= kReachNs) low = std::min(low, z - slope * (t - t_i) / 1e9);
    }
    smooth.emplace_back(t_i, low);
  }
  envelope_ = std::move(smooth);
}

double MonitorRecorder::FrameAt(std::uint64_t ns) const {
  if (envelope_.empty()) return 0;
  const double t = static_cast<double>(ns);
  // Frame 0's time, between the two stretches around `ns` (the nearest at the ends).
  auto next =
      std::lower_bound(envelope_.begin(), envelope_.end(), t,
                       [](const std::pair<double, double>& e, double v) { return e.first < v; });
  double zero = 0;
  if (next == envelope_.begin()) {
    zero = next->second;
  } else if (next == envelope_.end()) {
    zero = envelope_.back().second;
  } else {
    const auto prev = next - 1;
    const double f = (t - prev->first) / (next->first - prev->first);
    zero = prev->second + f * (next->second - prev->second);
  }
  return (t - zero) * slope_;
}

void MonitorRecorder::Match(const std::vector<std::int16_t>& music) {
  const std::size_t music_frames = music.size() / 2;
  std::vector<std::pair<std::uint64_t, std::uint32_t>> index;
  index.reserve(music_frames);
  for (std::size_t m = 0; m + kVerifyFrames < music_frames; ++m) {
    index.emplace_back(Key(&music[m * 2]), static_cast<std::uint32_t>(m));
  }
  std::sort(index.begin(), index.end());

  const std::size_t frames = samples_.size() / 2;
  auto equal_at = [&](std::size_t k, std::size_t m) {
    return m + kVerifyFrames <= music_frames && k + kVerifyFrames <= frames &&
           std::memcmp(&samples_[k * 2], &music[m * 2], kVerifyFrames * 4) == 0;
  };
  std::optional<std::ptrdiff_t> offset;  // music frame - recorded frame
  for (std::size_t k = 0; k + kVerifyFrames <= frames; k += kChunk) {
    if (offset && equal_at(k, static_cast<std::size_t>(static_cast<std::ptrdiff_t>(k) + *offset))) {
      matches_.emplace_back(k, static_cast<std::size_t>(static_cast<std::ptrdiff_t>(k) + *offset));
      continue;
    }
    const std::uint64_t key = Key(&samples_[k * 2]);
    auto it = std::lower_bound(index.begin(), index.end(), std::make_pair(key, std::uint32_t{0}));
    for (; it != index.end() && it->first == key; ++it) {
      if (equal_at(k, it->second)) {
        offset = static_cast<std::ptrdiff_t>(it->second) - static_cast<std::ptrdiff_t>(k);
        matches_.emplace_back(k, it->second);
        break;
      }
    }
  }
  if (matches_.size() * 2 < chunks()) MatchByCorrelation(music);
  if (matches_.empty()) return;
  // Dropouts: exact silence inside the matched part of the recording (the
  // music is dithered, it has none).
  std::size_t run = 0;
  for (std::size_t k = matches_.front().first; k < matches_.back().first; ++k) {
    if (samples_[k * 2] == 0 && samples_[k * 2 + 1] == 0) {
      ++run;
      continue;
    }
    // A run counts unless the music itself is silent there.
    const auto heard = run >= 16 ? MusicFrameAt(double(k - run / 2), rate_ / 4.0) : std::nullopt;
    if (heard && *heard >= 0 && *heard < double(music.size() / 2) &&
        (music[std::size_t(*heard) * 2] != 0 || music[std::size_t(*heard) * 2 + 1] != 0)) {
      if (!first_dropout_) first_dropout_ = static_cast<double>(k - run);
      ++silent_runs_;
      silent_ms_ += static_cast<double>(run) * 1000.0 / rate_;
    }
    run = 0;
  }
}

// A server that resamples (PipeWire runs its graph at 48 kHz) never gives the
// music back sample for sample: there each 100 ms of the recording is placed by
// the peak of its correlation with the music, near where the last one was.
void MonitorRecorder::MatchByCorrelation(const std::vector<std::int16_t>& music) {
  matches_.clear();
  const std::ptrdiff_t music_frames = static_cast<std::ptrdiff_t>(music.size() / 2);
  const std::ptrdiff_t frames = static_cast<std::ptrdiff_t>(samples_.size() / 2);
  constexpr std::ptrdiff_t kWindow = 2048, kStep = 4410, kNear = 2205, kFirst = 44100 * 8;
  auto correlate = [&](std::ptrdiff_t k, std::ptrdiff_t m) {
    double sum = 0;
    for (std::ptrdiff_t i = 0; i < kWindow * 2; i += 2) {
      sum += double(samples_[(k * 2) + i]) * music[(m * 2) + i];
    }
    return sum;
  };
  auto energy = [&](std::ptrdiff_t k) {
    double sum = 0;
    for (std::ptrdiff_t i = 0; i < kWindow * 2; i += 2)
      sum += double(samples_[k * 2 + i]) * samples_[k * 2 + i];
    return sum;
  };
  // The correlation `c` of recording window k with music window m, as a coefficient.
  auto coefficient = [&](std::ptrdiff_t k, std::ptrdiff_t m, double c) {
    double me = 0;
    for (std::ptrdiff_t i = 0; i < kWindow * 2; i += 2)
      me += double(music[m * 2 + i]) * music[m * 2 + i];
    return c / std::sqrt(me * energy(k) + 1);
  };
  std::optional<std::ptrdiff_t> offset;  // music frame - recorded frame
  for (std::ptrdiff_t k = 0; k + kWindow <= frames; k += kStep) {
    if (energy(k) < 1e6 * kWindow / 1000) continue;  // too quiet to place
    const std::ptrdiff_t from = offset ? k + *offset - kNear : 0;
    const std::ptrdiff_t to = offset ? k + *offset + kNear : std::min(kFirst, music_frames);
    double best = 0;
    std::ptrdiff_t best_m = -1;
    std::vector<std::pair<std::ptrdiff_t, double>> peaks;
    for (std::ptrdiff_t m = std::max<std::ptrdiff_t>(from, 0);
         m <= to && m + kWindow <= music_frames; ++m) {
      const double c = correlate(k, m);
      if (!offset) peaks.emplace_back(m, c);
      if (c > best) best = c, best_m = m;
    }
    if (best_m < 0) continue;
    // The first window is searched for in the music's first seconds, where a
    // repeated bar correlates as well as the one that played: the recording
    // starts before the music, so the earliest of the equal peaks is the one.
    double best_coefficient = coefficient(k, best_m, best);
    for (const auto& [m, c] : peaks) {
      if (c < 0.5 * best) continue;
      if (const double r = coefficient(k, m, c); r >= 0.98 * best_coefficient) {
        best_m = m;
        best_coefficient = r;
        break;
      }
    }
    // Only a clear peak places the window.
    if (best_coefficient < 0.8) continue;
    offset = best_m - k;
    matches_.emplace_back(static_cast<std::size_t>(k), static_cast<std::size_t>(best_m));
  }
  // Music that repeats itself within the search (a beat, a held tone) now and
  // then puts a window's peak a period away, where the recording never went,
  // and a resampled recording's peaks wander by a millisecond or two with the
  // music. Where the recording is in the music steps only at a dropout (the
  // server counts both in its own samples), so every window takes the median
  // of its neighbours' over 3 s either side, which keeps such a step where it is.
  constexpr std::ptrdiff_t kNeighbours = 30;
  std::vector<std::ptrdiff_t> offsets;
  for (const auto& [k, m] : matches_) offsets.push_back(std::ptrdiff_t(m) - std::ptrdiff_t(k));
  const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(offsets.size());
  for (std::ptrdiff_t i = 0; i < n; ++i) {
    std::vector<std::ptrdiff_t> near(offsets.begin() + std::max<std::ptrdiff_t>(0, i - kNeighbours),
                                     offsets.begin() + std::min(n, i + kNeighbours + 1));
    std::nth_element(near.begin(), near.begin() + near.size() / 2, near.end());
    const std::ptrdiff_t median = near[near.size() / 2];
    matches_[i].second = static_cast<std::size_t>(std::ptrdiff_t(matches_[i].first) + median);
  }
}

std::optional<double> MonitorRecorder::MusicFrameAt(double frame, double reach) const {
  auto it = std::lower_bound(
      matches_.begin(), matches_.end(), frame,
      [](const std::pair<std::size_t, std::size_t>& m, double f) { return double(m.first) < f; });
  const std::pair<std::size_t, std::size_t>* best = nullptr;
  double distance = reach;
  for (auto candidate : {it, it == matches_.begin() ? it : it - 1}) {
    if (candidate == matches_.end()) continue;
    const double d = std::abs(static_cast<double>(candidate->first) - frame);
    if (d <= distance) {
      distance = d;
      best = &*candidate;
    }
  }
  if (!best) return std::nullopt;
  return static_cast<double>(best->second) + (frame - static_cast<double>(best->first));
}

}  // namespace bench
