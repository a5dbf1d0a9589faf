// The picture against the sound, measured from outside the program as a viewer
// sees and hears it: starts the program as a user does, watches the X screen
// (the server's framebuffer, each grab stamped with the monotonic clock) and
// records the sound server's sink monitor, then reads off every picture the
// show's clock it shows (against the show rendered offline) and off the
// recording the music heard when the picture appeared. Knows nothing of the
// program but its pictures and its sound, so it serves any build that shows
// the show on this screen and plays into this server.
//
//   av_meter [--start CMD] [--rect X,Y,W,H] [--limit S] [--frames FILE]
//            [--save FILE] [--label TEXT] -- PROGRAM [ARG]...
//   av_meter --load FILE [--frames FILE] [--label TEXT]
//
// --save keeps what was seen and heard (the pictures, when each appeared and
// the music heard then) so that --load can read it again without a display.
//
// Run inside an X session (DISPLAY) and a sound session (PULSE_SERVER,
// VOSTREL_SINK). CMD runs once PROGRAM has started, through /bin/sh: it is how
// the user starts the show (press Enter in the dialog). The lag is the music
// heard minus the clock shown, positive when the picture is late; it is
// printed for each twentieth of the show, so a lag that wanders shows as it
// moves, and as the summary line last.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bench/bench_util.h"
#include "bench/monitor_recorder.h"
#include "bench/screen_watcher.h"
#include "bench/server_lag.h"
#include "bench/show_matcher.h"
#include "platform/clock.h"
#include "platform/portable/audio_mixer.h"
#include "platform/resources.h"
#include "tools/capture/show_capture.h"

namespace {

constexpr int kRate = 44100;
constexpr int kCell = 8;          // pixels a side of the cells pictures are compared in
constexpr double kStepMs = 2;     // the show rendered this often
constexpr double kReachMs = 150;  // a picture's clock is searched this far from the sound
// A picture that matches renders 12 ms or more away within this (relative) is
// not read: a drawing that stands still, or one shaken at random.
constexpr double kMinDistinct = 0.1;
// The readings within this many seconds either side of a picture's
// appearance are its neighbourhood: they must agree within kAgreeMs (median
// absolute deviation), and it with their median within kOutlierMs.
constexpr double kNeighbourhoodS = 0.25;
constexpr double kAgreeMs = 5;
constexpr double kOutlierMs = 20;
constexpr int kSlices = 20;
// A twentieth of the show with fewer readings than this is not judged.
constexpr std::size_t kMinPerSlice = 30;

struct Args {
  std::string start, frames, save, load, label = "program";
  bench::ScreenRect rect;
  double limit_s = 150;
  std::vector<std::string> command;
  std::vector<char*> program;  // `command` for execvp
};

Args Parse(int argc, char** argv) {
  Args args;
  CLI::App app(
      "The picture against the sound from outside the program: runs PROGRAM, watches the\n"
      "X screen and records the sound server's sink monitor, then prints how far the\n"
      "picture is behind the music heard, for each twentieth of the show.\n"
      "  av_meter [OPTIONS] -- PROGRAM [ARG]...\n"
      "  av_meter --load FILE [--frames FILE] [--label TEXT]",
      "av_meter");
  app.add_option("--start", args.start, "shell command that starts the show once PROGRAM runs");
  std::string rect;
  app.add_option("--rect", rect, "the screen's rectangle that shows the show (default: all)")
      ->check(CLI::Validator(
          [&](const std::string& text) -> std::string {
            bench::ScreenRect& r = args.rect;
            return std::sscanf(text.c_str(), "%d,%d,%d,%d", &r.x, &r.y, &r.width, &r.height) == 4 &&
                           r.width >= kCell && r.height >= kCell
                       ? ""
                       : "X,Y,W,H";
          },
          "X,Y,W,H"));
  app.add_option("--limit", args.limit_s, "seconds PROGRAM may run (default 150)")
      ->check(CLI::PositiveNumber);
  app.add_option("--frames", args.frames, "write every picture's reading to FILE");
  app.add_option("--save", args.save, "keep what was seen and heard in FILE");
  auto* load = app.add_option("--load", args.load, "read what --save kept, without a display");
  app.add_option("--label", args.label, "the summary line's first word");
  auto* command = app.add_option("command", args.command, "PROGRAM [ARG]... after --");
  load->excludes(command);
  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& done) {
    std::exit(app.exit(done));
  } catch (const CLI::ParseError& error) {
    std::fprintf(stderr, "av_meter: %s (see --help)\n", error.what());
    std::exit(2);
  }
  if (args.command.empty() == args.load.empty()) {
    std::fprintf(stderr, "av_meter: a program to run, or --load (see --help)\n");
    std::exit(2);
  }
  for (auto& word : args.command) args.program.push_back(word.data());
  args.program.push_back(nullptr);
  return args;
}

pid_t Spawn(std::vector<char*>& argv) {
  const pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    execvp(argv[0], argv.data());
    std::perror(argv[0]);
    _exit(127);
  }
  if (pid > 0) setpgid(pid, pid);
  return pid;
}

// Waits for `pid` up to `limit_s`; then ends its process group. Its exit code,
// or -1 when it had to be ended.
int WaitFor(pid_t pid, double limit_s) {
  const std::uint64_t start = platform::MonotonicNanos();
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (static_cast<double>(platform::MonotonicNanos() - start) / 1e9 > limit_s) {
      kill(-pid, SIGTERM);
      for (int i = 0; i < 500 && waitpid(pid, &status, WNOHANG) == 0; ++i) usleep(10'000);
      kill(-pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    usleep(20'000);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

struct Lag {
  double heard_ms, clock_ms, appeared_s, uncertainty_ms, distinct;
  double lag() const { return heard_ms - clock_ms; }
};

struct Spread {
  double mean = NAN, p5 = NAN, p95 = NAN;
  std::size_t n = 0;
};

double Median(std::vector<double> v) {
  if (v.empty()) return NAN;
  auto middle = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
  std::nth_element(v.begin(), middle, v.end());
  return *middle;
}

Spread SpreadOf(std::vector<double> v) {
  Spread s;
  s.n = v.size();
  if (v.empty()) return s;
  std::sort(v.begin(), v.end());
  double sum = 0;
  for (double x : v) sum += x;
  s.mean = sum / static_cast<double>(v.size());
  s.p5 = v[static_cast<std::size_t>(0.05 * static_cast<double>(v.size() - 1))];
  s.p95 = v[static_cast<std::size_t>(0.95 * static_cast<double>(v.size() - 1))];
  return s;
}

bool ServerIsPipeWire() {
  // A fixed command; its output is only searched.
  std::FILE* out = popen("pactl info", "r");
  if (!out) return false;
  char line[512];
  bool pipewire = false;
  while (std::fgets(line, sizeof line, out)) {
    if (std::strncmp(line, "Server Name:", 12) == 0)
      pipewire = std::strstr(line, "PipeWire") != nullptr;
  }
  pclose(out);
  return pipewire;
}

// The sink's latency as the server reports it, asked twice a second while the
// program runs: a sink that renders ahead (PulseAudio's null sink does, by as
// much as its clients allow: some 110 ms beside the show's 500 ms stream) hands
// its monitor each frame that long before it counts the frame played.
class SinkLatencies {
 public:
  explicit SinkLatencies(std::string sink) : sink_(std::move(sink)), thread_([this] { Run(); }) {}
  ~SinkLatencies() { Stop(); }
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  // After Stop: the median of what the server said within 3 s of `ns`.
  double Near(double ns) const {
    std::vector<double> near;
    for (const auto& [at, ms] : samples_) {
      if (std::abs(at - ns) <= 3e9) near.push_back(ms);
    }
    return near.empty() ? 0 : Median(near);
  }
  double MedianMs() const {
    std::vector<double> all;
    for (const auto& sample : samples_) all.push_back(sample.second);
    return all.empty() ? 0 : Median(all);
  }

 private:
  void Run() {
    while (!stop_) {
      const double ms = bench::SinkLatencyMs(sink_.c_str());
      if (ms >= 0) samples_.emplace_back(static_cast<double>(platform::MonotonicNanos()), ms);
      for (int i = 0; i < 25 && !stop_; ++i) usleep(20'000);
    }
  }
  std::string sink_;
  std::atomic<bool> stop_{false};
  std::vector<std::pair<double, double>> samples_;  // (ns, ms)
  std::thread thread_;
};

// What the meter saw and heard: every picture, when it appeared, and the music
// heard at that moment.
struct Observation {
  int width = 0, height = 0;
  std::vector<bench::CellPicture> pictures;
  std::vector<double> appeared_ns, within_ns;
  std::vector<std::optional<double>> heard_ms;
};

bool Save(const Observation& o, const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const std::uint64_t header[3] = {static_cast<std::uint64_t>(o.width),
                                   static_cast<std::uint64_t>(o.height), o.pictures.size()};
  bool ok = std::fwrite(header, sizeof header, 1, f) == 1;
  for (std::size_t i = 0; ok && i < o.pictures.size(); ++i) {
    const double times[3] = {o.appeared_ns[i], o.within_ns[i], o.heard_ms[i].value_or(NAN)};
    const std::int32_t cells[2] = {o.pictures[i].cells_x, o.pictures[i].cells_y};
    ok = std::fwrite(times, sizeof times, 1, f) == 1 &&
         std::fwrite(cells, sizeof cells, 1, f) == 1 &&
         std::fwrite(o.pictures[i].sums.data(), 2, o.pictures[i].sums.size(), f) ==
             o.pictures[i].sums.size();
  }
  return std::fclose(f) == 0 && ok;
}

std::optional<Observation> Load(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return std::nullopt;
  Observation o;
  std::uint64_t header[3];
  bool ok = std::fread(header, sizeof header, 1, f) == 1 && header[0] < 1u << 15 &&
            header[1] < 1u << 15 && header[2] < 1u << 24;
  if (ok) {
    o.width = static_cast<int>(header[0]);
    o.height = static_cast<int>(header[1]);
  }
  for (std::uint64_t i = 0; ok && i < header[2]; ++i) {
    double times[3];
    std::int32_t cells[2];
    ok = std::fread(times, sizeof times, 1, f) == 1 && std::fread(cells, sizeof cells, 1, f) == 1 &&
         cells[0] > 0 && cells[1] > 0 && cells[0] * kCell <= o.width &&
         cells[1] * kCell <= o.height;
    if (!ok) break;
    bench::CellPicture p;
    p.cells_x = cells[0];
    p.cells_y = cells[1];
    p.sums.resize(static_cast<std::size_t>(cells[0]) * static_cast<std::size_t>(cells[1]));
    ok = std::fread(p.sums.data(), 2, p.sums.size(), f) == p.sums.size();
    o.pictures.push_back(std::move(p));
    o.appeared_ns.push_back(times[0]);
    o.within_ns.push_back(times[1]);
    o.heard_ms.push_back(std::isnan(times[2]) ? std::nullopt : std::optional<double>(times[2]));
  }
  std::fclose(f);
  if (!ok) return std::nullopt;
  return o;
}

// Starts the program, watches and listens until it ends; nothing when the run
// failed (said why on stdout).
std::optional<Observation> Observe(Args& args, const std::vector<std::int16_t>& music) {
  const char* sink = std::getenv("VOSTREL_SINK");
  if (!sink || !std::getenv("PULSE_SERVER") || !std::getenv("DISPLAY")) {
    std::printf(
        "av_meter: run inside an X session and a sound session "
        "(DISPLAY, PULSE_SERVER, VOSTREL_SINK)\n");
    return std::nullopt;
  }
  // The recorder must not change how the program's sound is played. PipeWire
  // runs its whole graph in quanta as small as the smallest fragment a client
  // asks for: there PipeWire's own recorder takes the monitor natively (2.9 ms
  // sooner than through its PulseAudio service) in 200 ms pieces, as if the
  // program were alone, dated by when the reads arrive (the earliest of them:
  // a frame is never read before it is captured). PulseAudio's null sink
  // renders ahead by as much as its clients allow (some 110 ms beside the
  // program's 500 ms stream, moving in steps): there the recorder asks for
  // 10 ms, which keeps the sink's blocks small and steady, and takes the
  // server's own account of when each read's frames were captured.
  const bool pipewire = ServerIsPipeWire();
  std::unique_ptr<bench::MonitorRecorder> recording;
  if (pipewire) {
    recording = std::make_unique<bench::MonitorRecorder>(
        std::vector<std::string>{"pw-record", "--target", sink, "-P", "stream.capture.sink=true",
                                 "--latency", "200ms", "--rate", std::to_string(kRate),
                                 "--channels", "2", "--format", "s16", "-"},
        kRate);
  } else {
    recording = std::make_unique<bench::MonitorRecorder>(std::string(sink) + ".monitor", kRate, 10,
                                                         /*server_latency=*/true);
  }
  bench::MonitorRecorder& recorder = *recording;
  if (!recorder.ok()) {
    std::printf("av_meter: cannot record: %s\n", recorder.error().c_str());
    return std::nullopt;
  }
  bench::ScreenWatcher watcher(nullptr, args.rect, kCell);
  if (!watcher.ok()) {
    std::printf("av_meter: cannot watch the screen: %s\n", watcher.error().c_str());
    return std::nullopt;
  }
  const pid_t pid = Spawn(args.program);
  if (pid < 0) {
    std::perror("fork");
    return std::nullopt;
  }
  if (!args.start.empty()) {
    const int started = std::system(args.start.c_str());
    if (started != 0) std::printf("av_meter: the start command failed (%d)\n", started);
  }
  SinkLatencies sink_latency(sink);
  const int status = WaitFor(pid, args.limit_s);
  watcher.Stop();
  recorder.Stop();
  sink_latency.Stop();
  const double sink_ms = sink_latency.MedianMs();
  std::printf("recorded %s\n", pipewire ? "by pw-record in 200 ms pieces, dated by the reads"
                                        : "in 10 ms fragments, dated by the server's account");
  std::printf("%s exited with %d; %zu pictures seen in %llu grabs, one every %.2f ms\n",
              args.program[0], status, watcher.seen().size(),
              static_cast<unsigned long long>(watcher.grabs()), watcher.mean_grab_interval_ms());
  if (status != 0) {
    std::printf("FAIL: the program did not end by itself with exit code 0\n");
    return std::nullopt;
  }
  recorder.Match(music);
  std::printf(
      "recording: %zu places found for %zu chunks of 10 ms; dropouts %d runs, %.1f ms;"
      " sink latency %.1f ms (median)\n",
      recorder.matched(), recorder.chunks(), recorder.silent_runs(), recorder.silent_ms(), sink_ms);
  Observation o;
  o.width = watcher.width();
  o.height = watcher.height();
  for (const auto& s : watcher.seen()) {
    o.pictures.push_back(s.picture);
    o.appeared_ns.push_back(s.AppearedNs());
    o.within_ns.push_back(s.UncertaintyNs());
    // Heard: what the monitor had a sink latency earlier.
    const double latency_ns = sink_latency.Near(s.AppearedNs()) * 1e6;
    const double at = recorder.FrameAt(static_cast<std::uint64_t>(s.AppearedNs() - latency_ns));
    const auto frame = recorder.MusicFrameAt(at, kRate * 0.25);
    o.heard_ms.push_back(frame ? std::optional<double>(*frame * 1000.0 / kRate) : std::nullopt);
  }
  return o;
}

void Judge(const Observation& o, const Args& args, double music_ms) {
  std::vector<const bench::CellPicture*> pictures;
  for (const auto& p : o.pictures) pictures.push_back(&p);
  ShowCapture show(o.width, o.height);
  bench::ShowMatcher matcher(
      [&](double clock_ms) {
        show.Frame(clock_ms, true);
        const auto rgb = show.Pixels();
        return bench::Reduce(rgb.data(), o.width, o.height, static_cast<std::size_t>(o.width) * 3,
                             3, kCell);
      },
      kStepMs, kReachMs);
  const double read_from = bench::NowMs();
  const auto readings = matcher.Read(pictures, o.heard_ms, music_ms);
  const double read_s = (bench::NowMs() - read_from) / 1000;

  std::vector<Lag> read;
  std::size_t still = 0;
  const double first_ns = o.appeared_ns.empty() ? 0 : o.appeared_ns.front();
  for (std::size_t i = 0; i < o.pictures.size(); ++i) {
    if (!readings[i] || !o.heard_ms[i]) continue;
    if (readings[i]->distinct < kMinDistinct) {
      ++still;
      continue;
    }
    read.push_back({*o.heard_ms[i], readings[i]->clock_ms, (o.appeared_ns[i] - first_ns) / 1e9,
                    o.within_ns[i] / 1e6, readings[i]->distinct});
  }
  // Where a drawing jumps to a random place on every frame the best match is
  // as random, and the readings scatter over the whole search; the program's
  // own lag moves slowly from picture to picture. A reading counts where the
  // readings around it agree with each other, and it with them.
  std::vector<Lag> lags;
  std::size_t scattered = 0;
  std::vector<double> near;
  for (std::size_t i = 0, lo = 0, hi = 0; i < read.size(); ++i) {
    while (read[lo].appeared_s < read[i].appeared_s - kNeighbourhoodS) ++lo;
    while (hi < read.size() && read[hi].appeared_s <= read[i].appeared_s + kNeighbourhoodS) ++hi;
    near.clear();
    for (std::size_t k = lo; k < hi; ++k) near.push_back(read[k].lag());
    const double median = Median(near);
    for (double& x : near) x = std::abs(x - median);
    if (Median(near) <= kAgreeMs && std::abs(read[i].lag() - median) <= kOutlierMs) {
      lags.push_back(read[i]);
    } else {
      ++scattered;
    }
  }
  if (!args.frames.empty()) {
    if (std::FILE* f = std::fopen(args.frames.c_str(), "w")) {
      std::fprintf(f, "# seconds heard_ms clock_ms lag_ms appeared_within_ms distinct\n");
      for (const Lag& l : lags) {
        std::fprintf(f, "%.4f %.2f %.2f %+.2f %.2f %.3f\n", l.appeared_s, l.heard_ms, l.clock_ms,
                     l.lag(), l.uncertainty_ms, l.distinct);
      }
      std::fclose(f);
    }
  }

  std::vector<double> all, within;
  std::vector<std::vector<double>> slices(kSlices);
  for (const Lag& l : lags) {
    all.push_back(l.lag());
    within.push_back(l.uncertainty_ms);
    const int slice = std::clamp(static_cast<int>(l.heard_ms / music_ms * kSlices), 0, kSlices - 1);
    slices[static_cast<std::size_t>(slice)].push_back(l.lag());
  }
  const Spread total = SpreadOf(all);
  std::printf(
      "%zu pictures read in %.0f s; %zu more that look alike at other clocks, %zu where"
      " the readings around disagree; each appeared within +-%.2f ms (mean)\n",
      lags.size(), read_s, still, scattered, SpreadOf(within).mean);
  std::printf("picture behind the heard sound, by twentieths of the show (ms; positive: late):\n");
  std::string means;
  double worst = 0;
  for (int k = 0; k < kSlices; ++k) {
    auto& slice = slices[static_cast<std::size_t>(k)];
    if (slice.size() < kMinPerSlice) slice.clear();  // too few to say
    const Spread s = SpreadOf(slice);
    std::printf("  %5.1f-%5.1f s  mean %+7.2f  p5 %+7.2f  p95 %+7.2f  (%zu)\n",
                music_ms / 1000 * k / kSlices, music_ms / 1000 * (k + 1) / kSlices, s.mean, s.p5,
                s.p95, s.n);
    char one[16];
    std::snprintf(one, sizeof one, "%s%+.1f", k ? " " : "", s.mean);
    means += one;
    if (s.n && std::abs(s.mean) > std::abs(worst)) worst = s.mean;
  }
  char line[1024];
  std::snprintf(
      line, sizeof line,
      "%s: picture behind heard sound mean %+.1f / p5 %+.1f / p95 %+.1f ms (%zu pictures);"
      " worst twentieth %+.1f ms; twentieths: %s",
      args.label.c_str(), total.mean, total.p5, total.p95, total.n, worst, means.c_str());
  bench::Summary(line);
}

}  // namespace

int main(int argc, char** argv) {
  Args args = Parse(argc, argv);
  const auto music = platform::DecodeStream(platform::FindResource("MP3_MUSIK"), kRate);
  if (!music) return 1;
  const double music_ms = static_cast<double>(music->size() / 2) * 1000.0 / kRate;
  std::optional<Observation> seen;
  if (!args.load.empty()) {
    seen = Load(args.load);
    if (!seen) std::printf("av_meter: cannot read %s\n", args.load.c_str());
  } else {
    seen = Observe(args, *music);
  }
  if (!seen) return 1;
  if (!args.save.empty() && !Save(*seen, args.save)) {
    std::printf("av_meter: cannot write %s\n", args.save.c_str());
    return 1;
  }
  Judge(*seen, args, music_ms);
  return 0;
}
