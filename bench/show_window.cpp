// bench_show_window: the show (or an empty window that only clears) through the
// real window framework and audio layer, without the setup dialog, windowed at
// 1024 x 768. The start-up and footprint benchmarks run it as a child process.
//
//   bench_show_window --show|--empty [--first-frame] [--seconds S] [--memory]
//
// --first-frame prints "first-frame-ms T" (monotonic clock) once the first frame
// has been swapped, and quits; --seconds S quits after S seconds of frames;
// --memory prints the peak resident memory so far ("peak-kb-STAGE N") before
// the window, after Init and after the first frame.
#include <cstdio>
#include <cstring>

#include "bench/bench_util.h"
#include "demo/demo.h"
#include "glwindow/gl_window.h"
#include "platform/gl_api.h"

namespace {

constexpr const char* kUsage =
    "usage: bench_show_window --show|--empty [--first-frame] [--seconds S] [--memory]\n";

bool FirstFrameOnly = false;
bool ReportMemory = false;
double QuitAfterMs = 0;  // 0: run until the show ends by itself
double FirstFrameAt = 0;
long FramesSwapped = -1;  // counted at Update: the frame before it has been swapped
const DemoHooks* Inner = nullptr;

// VmHWM of this process: its peak resident memory so far.
void PrintPeak(const char* stage) {
  if (!ReportMemory) return;
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return;
  char line[256];
  while (std::fgets(line, sizeof line, status)) {
    long kb = 0;
    if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1) std::printf("peak-kb-%s %ld\n", stage, kb);
  }
  std::fclose(status);
  std::fflush(stdout);
}

// The next Update after a Frame follows that frame's swap.
void WatchUpdate(GLWindow& window, const KeyStates& keys) {
  ++FramesSwapped;
  if (FramesSwapped == 0) PrintPeak("init");
  if (FramesSwapped == 1) {
    PrintPeak("first-frame");
    FirstFrameAt = bench::NowMs();
    if (FirstFrameOnly) {
      std::printf("first-frame-ms %.3f\n", FirstFrameAt);
      std::fflush(stdout);
      RequestQuit(window);
    }
  }
  if (QuitAfterMs > 0 && FramesSwapped >= 1 && bench::NowMs() - FirstFrameAt >= QuitAfterMs) {
    RequestQuit(window);
  }
  if (Inner->Update) Inner->Update(window, keys);
}

// The least a frame can be: clear, and let the driver swap.
const DemoHooks& EmptyHooks() {
  static const DemoHooks hooks = {
      [](GLWindow&, KeyStates&) {
        gl::ClearColor(0.0f, 0.0f, 0.0f, 0.5f);
        return true;
      },
      nullptr,
      [](GLWindow&) { gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); },
      [] {},
  };
  return hooks;
}

}  // namespace

int main(int argc, char** argv) {
  const bench::Options options(
      argc, argv, {"--show", "--empty", "--first-frame", "--seconds", "--memory"}, kUsage);
  if (options.Has("--show") == options.Has("--empty")) {
    std::fprintf(stderr, "%s", kUsage);
    return 2;
  }
  Inner = options.Has("--show") ? &ShowHooks() : &EmptyHooks();
  FirstFrameOnly = options.Has("--first-frame");
  ReportMemory = options.Has("--memory");
  PrintPeak("start");
  QuitAfterMs = options.Number("--seconds", 0) * 1000.0;

  const DemoHooks watched = {Inner->Init, WatchUpdate, Inner->Frame, Inner->Shutdown, Inner->Idle};
  DemoSettings settings;
  settings.Width = 1024;
  settings.Height = 768;
  settings.BitsPerPixel = 32;
  settings.Refresh = 60;
  settings.Windowed = true;
  settings.VSync = false;
  return RunGLWindow(&settings, watched) == 0 ? 0 : 1;
}
