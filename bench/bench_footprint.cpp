// bench_footprint: the size of the executable with everything it embeds, and the
// peak resident memory of the show next to that of an empty SDL OpenGL window of
// the same size (both bench_show_window, without the setup dialog).
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/bench_util.h"
#include "platform/resources.h"

#ifndef VOSTREL_EXECUTABLE
#define VOSTREL_EXECUTABLE "vostrel"
#endif
#ifndef VOSTREL_SHOW_WINDOW
#define VOSTREL_SHOW_WINDOW "bench_show_window"
#endif

namespace {

constexpr const char* kUsage =
    "usage: bench_footprint [--seconds S]\n"
    "  Executable size with its resources; peak resident memory of the whole show\n"
    "  (or its first S seconds) against an empty OpenGL window.\n";

constexpr double kEmptyWindowSeconds = 3.0;

// Peak resident memory of a run, in KiB: after the window and Init, after the
// first frame, and over the whole run. Negative when the run failed.
struct Peaks {
  long init = -1, firstFrame = -1, whole = -1;
};

Peaks RunPeaks(const char* which, double seconds) {
  std::vector<std::string> argv = {VOSTREL_SHOW_WINDOW, which, "--memory"};
  if (seconds > 0) {
    argv.push_back("--seconds");
    argv.push_back(std::to_string(seconds));
  }
  const bench::ChildRun run =
      bench::RunChild(argv, {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"}, true);
  Peaks peaks;
  if (run.status != 0) return peaks;
  const auto stage = [&](const char* name) {
    const std::string key = std::string("peak-kb-") + name + " ";
    const auto at = run.out.find(key);
    return at == std::string::npos ? -1L : std::atol(run.out.c_str() + at + key.size());
  };
  peaks.init = stage("init");
  peaks.firstFrame = stage("first-frame");
  peaks.whole = run.maxRssKb;
  return peaks;
}

}  // namespace

int main(int argc, char** argv) {
  const bench::Options options(argc, argv, {"--seconds"}, kUsage);
  const double showSeconds = options.Number("--seconds", 0);

  struct stat exe {};
  if (stat(VOSTREL_EXECUTABLE, &exe) != 0) {
    std::fprintf(stderr, "bench_footprint: no %s (build the target vostrel)\n", VOSTREL_EXECUTABLE);
    return 1;
  }
  // This benchmark links the same resource table as the executable.
  std::size_t resources = 0;
  for (const auto& resource : platform::EmbeddedResources()) resources += resource.size;

  const Peaks empty = RunPeaks("--empty", kEmptyWindowSeconds);
  const Peaks show = RunPeaks("--show", showSeconds);
  const long emptyKb = empty.whole, showKb = show.whole;
  if (emptyKb < 0 || showKb < 0) {
    std::fprintf(stderr, "bench_footprint: %s failed\n", VOSTREL_SHOW_WINDOW);
    return 1;
  }

  const double exeKb = exe.st_size / 1024.0;
  std::printf("footprint:\n");
  std::printf("  executable %s  %9.0f KiB, of which %zu resources %.0f KiB (%.0f%%)\n",
              VOSTREL_EXECUTABLE, exeKb, platform::EmbeddedResources().size(), resources / 1024.0,
              100.0 * resources / exe.st_size);
  std::printf(
      "  peak resident, show (%s)   %8ld KiB\n",
      showSeconds > 0 ? (std::to_string(std::lround(showSeconds)) + " s").c_str() : "whole show",
      showKb);
  std::printf("  peak resident, empty window   %8ld KiB\n", emptyKb);
  std::printf("  ratio                         %8.2f\n", double(showKb) / emptyKb);
  std::printf(
      "  peak so far, show / empty:  after Init %ld / %ld KiB, after the first frame "
      "%ld / %ld KiB\n",
      show.init, empty.init, show.firstFrame, empty.firstFrame);

  char line[256];
  std::snprintf(line, sizeof line,
                "executable %.0f KiB (resources %.0f%%); peak resident show / empty GL window "
                "%.2fx (%ld KiB / %ld KiB)",
                exeKb, 100.0 * resources / exe.st_size, double(showKb) / emptyKb, showKb, emptyKb);
  bench::Summary(line);
  return 0;
}
