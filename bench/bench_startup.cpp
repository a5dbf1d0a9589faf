// bench_startup: what the show costs before its first frame.
//
// DemoInit (GL state, twelve animations, the music opened to be decoded ahead,
// the audio start) on an offscreen 1024 x 768 context, next to the whole MP3
// decode alone, interleaved over several runs. Then the time from spawning the
// show to its first swapped frame, next to the same for an empty window
// (bench_show_window, a child process).
// Without a sound device the audio layer starts its silent output
// (SDL_AUDIODRIVER=dummy is set unless the caller set a driver).
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "demo/demo.h"
#include "demo/demo_state.h"
#include "glwindow/offscreen_window.h"
#include "platform/portable/mp3_decoder.h"
#include "platform/resources.h"
#include "platform/sdl/sdl_audio.h"

#ifndef VOSTREL_SHOW_WINDOW
#define VOSTREL_SHOW_WINDOW "bench_show_window"
#endif

namespace {

constexpr const char* kUsage =
    "usage: bench_startup [--runs N] [--spawns N]\n"
    "  DemoInit against the MP3 decode alone (N interleaved runs, default 15), and\n"
    "  spawn-to-first-frame of the show against an empty window (default 5 each).\n";

double TimeDemoInit(GLWindow& window, KeyStates& keys) {
  // A fresh audio system and show each run, so that DemoInit starts the audio every time.
  auto audio = std::make_unique<platform::SdlAudio>();
  platform::SetAudioSystem(audio.get());
  DemoReset();
  const double start = bench::NowMs();
  DemoInit(window, keys);
  const double ms = bench::NowMs() - start;
  platform::SetAudioSystem(nullptr);
  return ms;
}

double TimeDecode() {
  const auto bytes = platform::FindResource("MP3_MUSIK");
  const double start = bench::NowMs();
  const auto pcm = platform::DecodeMp3(bytes);
  const double ms = bench::NowMs() - start;
  if (!pcm) {
    std::fprintf(stderr, "bench_startup: the music does not decode\n");
    std::exit(1);
  }
  return ms;
}

// Spawn to the first swapped frame, in ms; negative when the child failed.
double TimeFirstFrame(const char* which) {
  const bench::ChildRun run =
      bench::RunChild({VOSTREL_SHOW_WINDOW, which, "--first-frame"},
                      {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"}, true);
  double at = 0;
  if (run.status != 0 || std::sscanf(run.out.c_str(), "first-frame-ms %lf", &at) != 1) return -1;
  return at - run.spawnedAtMs;
}

}  // namespace

int main(int argc, char** argv) {
  const bench::Options options(argc, argv, {"--runs", "--spawns"}, kUsage);
  const int runs = std::max(1, static_cast<int>(options.Number("--runs", 15)));
  const int spawns = std::max(1, static_cast<int>(options.Number("--spawns", 5)));
  setenv("SDL_AUDIODRIVER", "dummy", 0);

  std::vector<double> initMs, decodeMs;
  {
    OffscreenWindow offscreen(1024, 768);
    for (int run = 0; run < runs; ++run) {
      if (run % 2 == 0) {
        initMs.push_back(TimeDemoInit(offscreen.Window(), offscreen.Keys()));
        decodeMs.push_back(TimeDecode());
      } else {
        decodeMs.push_back(TimeDecode());
        initMs.push_back(TimeDemoInit(offscreen.Window(), offscreen.Keys()));
      }
    }
  }
  const bench::Stats init = bench::Summarize(initMs), decode = bench::Summarize(decodeMs);
  std::printf("start-up: %d interleaved runs\n", runs);
  std::printf("  DemoInit          median %8.2f ms  min %8.2f ms\n", init.median, init.min);
  std::printf("  MP3 decode alone  median %8.2f ms  min %8.2f ms\n", decode.median, decode.min);
  std::printf("  ratio             median %8.2f     min %8.2f\n", init.median / decode.median,
              init.min / decode.min);
  std::fflush(stdout);

  std::vector<double> showMs, emptyMs;
  for (int spawn = 0; spawn < spawns; ++spawn) {
    const double show = TimeFirstFrame("--show");
    const double empty = TimeFirstFrame("--empty");
    if (show < 0 || empty < 0) {
      std::fprintf(stderr, "bench_startup: %s did not show a frame\n", VOSTREL_SHOW_WINDOW);
      return 1;
    }
    showMs.push_back(show);
    emptyMs.push_back(empty);
  }
  const bench::Stats show = bench::Summarize(showMs), empty = bench::Summarize(emptyMs);
  std::printf("first frame: spawn to first swap, %d interleaved spawns, offscreen 1024 x 768\n",
              spawns);
  std::printf("  show          median %8.2f ms  min %8.2f ms\n", show.median, show.min);
  std::printf("  empty window  median %8.2f ms  min %8.2f ms\n", empty.median, empty.min);
  std::printf("  ratio         median %8.2f     min %8.2f\n", show.median / empty.median,
              show.min / empty.min);

  char line[256];
  std::snprintf(line, sizeof line,
                "DemoInit / MP3 decode %.2fx (%.1f ms / %.1f ms); first frame %.0f ms after spawn, "
                "%.2fx an empty window's",
                init.median / decode.median, init.median, decode.median, show.median,
                show.median / empty.median);
  bench::Summary(line);
  return 0;
}
