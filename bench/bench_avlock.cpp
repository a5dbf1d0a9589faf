// bench_avlock: how closely the show's clock follows its music, and how closely
// the music's reported position follows the wall clock, over the whole show.
//
// The show runs through the real audio layer. With no sound device (here
// SDL_AUDIODRIVER=dummy, unless the caller chose a driver) the layer plays into
// its own silent output, which consumes the music by the monotonic clock; with
// --device it takes SDL's dummy device as a real one instead, so the position
// comes from the device callbacks extrapolated between them. Frames are drawn on
// an offscreen 1024 x 768 surface, and each swap returns at the next tick of a
// 60 Hz grid (or --fps), as a swap with vertical sync returns at the next
// refresh: the frame is seen when its swap returns, not when it was begun.
// While a swap waits the position is polled, and every second read in a tight
// burst, to check that it never steps back and to find its resolution.
#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

#include "bench/bench_util.h"
#include "bench/server_lag.h"
#include "demo/demo.h"
#include "demo/demo_state.h"
#include "glwindow/offscreen_window.h"
#include "glwindow/presentation_estimator.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/sdl/pulse_audio.h"
#include "platform/sdl/sdl_audio.h"

namespace {

constexpr const char* kUsage =
    "usage: bench_avlock [--seconds S] [--fps N] [--lead F]\n"
    "                    [--device | --server [--sdl] [--unthrottled] [--frames FILE]]\n"
    "  The show's clock against its music's position, and that position against\n"
    "  the wall clock, over the whole show (about 57 s) or its first S seconds.\n"
    "  --server: on the sound server of PULSE_SERVER, recording the monitor of\n"
    "  the sink VOSTREL_SINK (tests/sound/pulse-session.sh or pipewire-session.sh\n"
    "  set both): the picture's lag behind the sound heard, and dropouts. --sdl\n"
    "  plays through SDL's pulseaudio driver instead of the program's own output;\n"
    "  --unthrottled draws frames as fast as they come instead of at 60 a second.\n"
    "  --fps N: swaps return at N refreshes a second (60 by default).\n"
    "  --lead F: the frames are drawn F times the estimated time to their\n"
    "  presentation ahead (1 by default; 0 and 2 show what a lost or doubled\n"
    "  prediction does).\n"
    "  --frames FILE: with --server, each frame's lag, a line each, into FILE.\n";

constexpr int kBurstReads = 2000;

// Every read of the music position goes through here, so that all of them are
// checked for steps back.
struct PositionReader {
  double last = -std::numeric_limits<double>::infinity();
  long reads = 0, backward = 0;
  double smallestStep = std::numeric_limits<double>::infinity();

  double Read() {
    platform::AudioSystem& audio = platform::Audio();
    const double ms =
        audio.BytesToSeconds(Demo.MusicChannel, audio.Position(Demo.MusicChannel)) * 1000.0;
    ++reads;
    if (ms < last) ++backward;
    if (ms > last) smallestStep = std::min(smallestStep, ms - last);
    last = ms;
    return ms;
  }
};

double MaxAbs(const std::vector<double>& values) {
  double most = 0;
  for (double v : values) most = std::max(most, std::abs(v));
  return most;
}

double MeanAbs(const std::vector<double>& values) {
  double sum = 0;
  for (double v : values) sum += std::abs(v);
  return values.empty() ? 0 : sum / values.size();
}

// Returns as a swap with vertical sync does: at the first refresh of the grid
// that starts at `startMs` after the frame is done. The position is polled
// meanwhile.
void WaitForRefresh(double startMs, double periodMs, PositionReader& reader) {
  const double tick = startMs + (std::floor((bench::NowMs() - startMs) / periodMs) + 1) * periodMs;
  while (bench::NowMs() < tick - 1.5) {
    reader.Read();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const auto due = std::chrono::steady_clock::time_point(
      std::chrono::nanoseconds(static_cast<std::int64_t>(tick * 1e6)));
  std::this_thread::sleep_until(due);
}

}  // namespace

int main(int argc, char** argv) {
  const bench::Options options(argc, argv,
                               {"--seconds", "--fps", "--lead", "--device", "--server", "--sdl",
                                "--unthrottled", "--frames"},
                               kUsage);
  const double limitMs = options.Has("--seconds") ? options.Number("--seconds", 0) * 1000.0 : 1e12;
  const bool device = options.Has("--device");
  const bool server = options.Has("--server");
  const bool paced = !(server && options.Has("--unthrottled"));
  const double fps = options.Number("--fps", 60.0);
  const double kFrameMs = 1000.0 / fps;
  const double leadScale = options.Number("--lead", 1.0);
  if (server) {
    if (options.Has("--sdl")) {
      setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
    } else {
      unsetenv("SDL_AUDIODRIVER");
    }
  } else {
    setenv("SDL_AUDIODRIVER", "dummy", device ? 1 : 0);
  }
  std::unique_ptr<bench::ServerLag> lag;
  if (server) {
    lag = std::make_unique<bench::ServerLag>();
    if (!lag->ok()) return 1;
    if (options.Has("--frames")) lag->WriteFramesTo(options.Text("--frames", ""));
  }

  std::unique_ptr<platform::SdlAudio> deviceAudio;
  if (device) {
    deviceAudio = std::make_unique<platform::SdlAudio>(true);
    platform::SetAudioSystem(deviceAudio.get());
  }
  // The program's own output, held here so that each frame can take the sink's
  // latency from its stream's timing reports.
  std::unique_ptr<platform::PulseAudio> serverAudio;
  if (server && !options.Has("--sdl")) {
    serverAudio = std::make_unique<platform::PulseAudio>();
    platform::SetAudioSystem(serverAudio.get());
  }

  // As window creation leaves it: the first frame compares the music with its LastTime.
  OffscreenWindow offscreen(1024, 768);
  GLWindow& window = offscreen.Window();
  DemoInit(window, offscreen.Keys());
  const double playedAt = bench::NowMs();

  // Fed as the driver feeds it. The display reports its refresh whether or not
  // the swaps wait for it.
  PresentationEstimator presentation;
  presentation.SetRefresh(fps);
  PositionReader reader;
  std::vector<double> aheadMs, driftMs, burstSteps;
  double firstOffset = 0, firstAheadMs = 0, firstWall = 0, lastWall = 0;
  long frames = 0;
  bool running = true;  // false from the frame in which the music ended
  for (; running; ++frames) {
    window.PresentLeadMs = presentation.FrameBegins(platform::MonotonicNanos()) / 1e6 * leadScale;
    DemoFrame(window);
    running = DemoMusicPlaying();
    const std::uint64_t called = platform::MonotonicNanos();
    offscreen.Surface().Swap();
    glFinish();
    if (paced) WaitForRefresh(playedAt, kFrameMs, reader);
    const std::uint64_t swapped = platform::MonotonicNanos();
    presentation.Swapped(called, swapped);
    const double wall = static_cast<double>(swapped) / 1e6 - playedAt;
    if (lag)
      lag->Frame(swapped, window.LastTime, serverAudio ? serverAudio->sink_latency_ms() : -1);
    const double music = reader.Read();
    // How far the sound is ahead of the picture when the picture is complete.
    // The first frame waits for the driver to build its line rasteriser, so it
    // is kept apart; the frame in which the music ended has a position that
    // stopped at the music's end, so it is left out.
    if (frames == 0) {
      firstAheadMs = music - Demo.DemoClock;
      firstOffset = music - wall;
      firstWall = wall;
    } else if (running) {
      aheadMs.push_back(music - Demo.DemoClock);
      // The position against the wall clock, from where it stood at the first frame.
      driftMs.push_back(music - wall - firstOffset);
      lastWall = wall;
    }

    if (frames % 60 == 30 && !server) {
      PositionReader burst;
      for (int i = 0; i < kBurstReads; ++i) burst.Read();
      reader.backward += burst.backward;
      reader.reads += burst.reads;
      if (std::isfinite(burst.smallestStep)) burstSteps.push_back(burst.smallestStep);
    }
    if (wall >= limitMs) break;
  }
  const double shownMs = lastWall;
  const bool ended = !running;

  const bench::Stats ahead = bench::Summarize(aheadMs);
  const double driftMean = MeanAbs(driftMs), driftMax = MaxAbs(driftMs);
  const double driftPpm =
      driftMs.empty() || shownMs <= 0 ? 0 : driftMs.back() / (shownMs - firstWall) * 1e6;
  const double resolution =
      burstSteps.empty() ? reader.smallestStep : bench::Summarize(burstSteps).median;

  if (lag) {
    const std::string line =
        lag->Report(options.Has("--sdl") ? "SDL pulseaudio driver" : "own output", paced ? fps : 0,
                    frames, shownMs);
    platform::SetAudioSystem(nullptr);
    bench::Summary(line);
    return 0;
  }
  std::printf("A/V lock: %ld frames over %.1f s, %s output%s\n", frames, shownMs / 1000.0,
              device ? "SDL dummy device" : "silent", ended ? ", to the end of the music" : "");
  std::printf("  music ahead of picture at swap, from the second frame on:\n");
  std::printf(
      "                                  mean %7.3f ms  median %7.3f  p99 %7.3f  max %7.3f"
      "  (max %.2f frame)\n",
      ahead.mean, ahead.median, ahead.p99, ahead.max, ahead.max / kFrameMs);
  std::printf("  first frame                     %7.3f ms  (%.2f frame)\n", firstAheadMs,
              firstAheadMs / kFrameMs);
  std::printf(
      "  music vs wall clock drift       mean %7.3f ms  max %7.3f ms  end %+.3f ms"
      "  (%+.0f ppm)\n",
      driftMean, driftMax, driftMs.empty() ? 0.0 : driftMs.back(), driftPpm);
  std::printf("  position resolution             %.4f ms (%.5f frame), %ld reads, %ld steps back\n",
              resolution, resolution / kFrameMs, reader.reads, reader.backward);

  char line[320];
  std::snprintf(
      line, sizeof line,
      "over %.1f s: music ahead of picture mean %.2f / p99 %.2f / max %.2f frame; position drift "
      "from wall clock mean %.3f / max %.3f ms (%+.0f ppm); resolution %.5f frame, "
      "%s",
      shownMs / 1000.0, ahead.mean / kFrameMs, ahead.p99 / kFrameMs, ahead.max / kFrameMs,
      driftMean, driftMax, driftPpm, resolution / kFrameMs,
      reader.backward == 0 ? "monotonic" : "NOT monotonic");
  bench::Summary(line);
  platform::SetAudioSystem(nullptr);
  return 0;
}
