// bench_frame: what one frame of the show costs, next to the least a frame can
// cost on the same machine in the same run.
//
// Wall time: every frame of the show at a virtual 60 fps (SetClockShow, the
// music's clock set on a VirtualAudio), DemoFrame + swap on an offscreen 1024 x 768 surface, each
// one interleaved with a frame that only clears and swaps: the window system's
// floor. The offscreen swap does not wait for the pixels, so both kinds of frame
// end with glFinish, as a window's swap would.
//
// Instructions: the same frames under callgrind with every GL call going into a
// null sink, so only the show's own code counts (schedule, scenes, decode,
// jitter), divided by a loop that copies as many vertices into an array.
#include <GL/gl.h>
#include <unistd.h>
#include <valgrind/callgrind.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "demo/demo_state.h"
#include "demo/set_clock_show.h"
#include "glwindow/offscreen_window.h"
#include "platform/fake/fake_window_system.h"
#include "platform/gl_api.h"
#include "platform/portable/virtual_audio.h"

namespace {

constexpr const char* kUsage =
    "usage: bench_frame [--seconds S] [--size WxH] [--no-callgrind]\n"
    "  Frame cost of the show against a clear+swap frame, over the whole show at a\n"
    "  virtual 60 fps (or its first S seconds), and its instructions per frame with\n"
    "  GL in a null sink against a plain vertex copy (under valgrind's callgrind).\n";

constexpr double kFps = 60.0;

// The show at a set clock on `window`, its music's clock set by hand.
class VirtualShow {
 public:
  explicit VirtualShow(GLWindow& window) : show_(window, audio_) {}

  void FrameAt(long frame) { show_.Frame(frame * 1000.0 / kFps, true); }

  // Frames until the one in which the music ends, that one included.
  long FramesInShow() {
    const double ms =
        audio_.BytesToSeconds(Demo.MusicChannel, audio_.Length(Demo.MusicChannel)) * 1000.0;
    return static_cast<long>(std::ceil(ms * kFps / 1000.0)) + 1;
  }

 private:
  platform::VirtualAudio audio_;
  SetClockShow show_;
};

long FramesToRun(VirtualShow& show, const bench::Options& options) {
  const long all = show.FramesInShow();
  if (!options.Has("--seconds")) return all;
  const long wanted = std::lround(options.Number("--seconds", 0) * kFps);
  return std::max(1L, std::min(all, wanted));
}

// ---- Wall time ----

double TimedShowFrame(VirtualShow& show, platform::OffscreenGL& surface, long frame) {
  const double start = bench::NowMs();
  show.FrameAt(frame);
  surface.Swap();
  glFinish();
  return bench::NowMs() - start;
}

double TimedFloorFrame(platform::OffscreenGL& surface) {
  const double start = bench::NowMs();
  gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  surface.Swap();
  glFinish();
  return bench::NowMs() - start;
}

struct WallFigures {
  bench::Stats show, floor;
  long frames = 0;
};

WallFigures MeasureWall(const bench::Options& options) {
  int width = 1024, height = 768;
  options.Size("--size", width, height);
  OffscreenWindow offscreen(width, height);
  platform::OffscreenGL& surface = offscreen.Surface();
  VirtualShow show(offscreen.Window());
  const long frames = FramesToRun(show, options);

  std::vector<double> showMs, floorMs;
  showMs.reserve(frames);
  floorMs.reserve(frames);
  // Which of the pair goes first alternates, so neither always follows the other.
  for (long frame = 0; frame < frames; ++frame) {
    if (frame % 2 == 0) {
      showMs.push_back(TimedShowFrame(show, surface, frame));
      floorMs.push_back(TimedFloorFrame(surface));
    } else {
      floorMs.push_back(TimedFloorFrame(surface));
      showMs.push_back(TimedShowFrame(show, surface, frame));
    }
  }
  return {bench::Summarize(showMs), bench::Summarize(floorMs), frames};
}

// ---- Instructions, run inside callgrind ----

struct Vertex {
  float x, y, z;
};

long VerticesInFrame = 0;

// The null sink that also counts the vertices, for the baseline's sizes.
gl::Api CountingSink() {
  gl::Api api = gl::NullApi();
  api.Vertex3f = [](GLfloat, GLfloat, GLfloat) { ++VerticesInFrame; };
  return api;
}

__attribute__((noinline)) void RunShowFrames(VirtualShow& show, long frames) {
  for (long frame = 0; frame < frames; ++frame) show.FrameAt(frame);
}

// The least work that puts the same vertices somewhere: a copy into an array.
__attribute__((noinline)) void CopyVertices(const std::vector<long>& perFrame,
                                            const std::vector<Vertex>& source,
                                            std::vector<Vertex>& sink) {
  for (long count : perFrame) {
    for (long i = 0; i < count; ++i) sink[i] = source[i];
    asm volatile("" : : "r"(sink.data()) : "memory");  // the copy must happen
  }
}

int RunInstructionPasses(const bench::Options& options) {
  platform::FakeWindowSystem windows;
  gl::api = gl::NullApi();
  KeyStates keys{};
  GLWindow window{};
  window.Keys = &keys;
  window.Width = 1024;
  window.Height = 768;
  window.Visible = true;
  // Each pass runs the show from its first frame, with freshly loaded animations.
  std::optional<VirtualShow> show(std::in_place, window);
  const long frames = FramesToRun(*show, options);

  gl::api = CountingSink();
  std::vector<long> perFrame;
  long most = 0;
  for (long frame = 0; frame < frames; ++frame) {
    VerticesInFrame = 0;
    show->FrameAt(frame);
    perFrame.push_back(VerticesInFrame);
    most = std::max(most, VerticesInFrame);
  }
  std::vector<Vertex> source(most), sink(most);
  for (long i = 0; i < most; ++i) source[i] = {i * 0.5f, i * 0.25f, 0.0f};

  gl::api = gl::NullApi();
  show.reset();
  show.emplace(window);
  CALLGRIND_ZERO_STATS;
  RunShowFrames(*show, frames);
  CALLGRIND_DUMP_STATS_AT("show");
  CopyVertices(perFrame, source, sink);
  CALLGRIND_DUMP_STATS_AT("copy");

  long vertices = 0;
  for (long count : perFrame) vertices += count;
  std::printf("frames %ld vertices %ld\n", frames, vertices);
  return 0;
}

// The event total of one callgrind dump file.
double DumpTotal(const std::string& path) {
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("totals:", 0) == 0 || line.rfind("summary:", 0) == 0) {
      return std::strtod(line.c_str() + line.find(':') + 1, nullptr);
    }
  }
  return -1;
}

struct InstructionFigures {
  bool measured = false;
  double showIr = 0, copyIr = 0;
  long frames = 0, vertices = 0;
};

InstructionFigures MeasureInstructions(const bench::Options& options) {
  InstructionFigures figures;
  char dir[] = "/tmp/vostrel-bench-frame-XXXXXX";
  if (mkdtemp(dir) == nullptr) return figures;
  const std::string out = std::string(dir) + "/callgrind.out";
  std::vector<std::string> argv = {"valgrind", "--tool=callgrind", "--callgrind-out-file=" + out,
                                   "/proc/self/exe", "--instructions"};
  if (options.Has("--seconds")) {
    argv.push_back("--seconds");
    argv.push_back(options.Text("--seconds", ""));
  }
  // The exe path must be resolved here: /proc/self/exe in the child is valgrind.
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return figures;
  self[n] = '\0';
  argv[3] = self;

  const bench::ChildRun run = bench::RunChild(argv, {}, true);
  if (run.status == 0 && std::sscanf(run.out.c_str(), "frames %ld vertices %ld", &figures.frames,
                                     &figures.vertices) == 2) {
    figures.showIr = DumpTotal(out + ".1");
    figures.copyIr = DumpTotal(out + ".2");
    figures.measured = figures.showIr > 0 && figures.copyIr > 0;
  }
  std::filesystem::remove_all(dir);
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  const bench::Options options(argc, argv,
                               {"--seconds", "--size", "--no-callgrind", "--instructions"}, kUsage);
  if (options.Has("--instructions")) return RunInstructionPasses(options);

  const WallFigures wall = MeasureWall(options);
  const double meanRatio = wall.show.mean / wall.floor.mean;
  const double p99Ratio = wall.show.p99 / wall.floor.p99;
  std::printf("frame cost: %ld frames at a virtual %.0f fps, each next to a clear+swap frame\n",
              wall.frames, kFps);
  std::printf("  %-8s %12s %12s %8s\n", "", "show ms", "floor ms", "ratio");
  std::printf("  %-8s %12.3f %12.3f %8.2f\n", "mean", wall.show.mean, wall.floor.mean, meanRatio);
  std::printf("  %-8s %12.3f %12.3f %8.2f\n", "median", wall.show.median, wall.floor.median,
              wall.show.median / wall.floor.median);
  std::printf("  %-8s %12.3f %12.3f %8.2f\n", "p99", wall.show.p99, wall.floor.p99, p99Ratio);
  std::printf("  %-8s %12.3f %12.3f %8.2f\n", "max", wall.show.max, wall.floor.max,
              wall.show.max / wall.floor.max);
  std::fflush(stdout);

  InstructionFigures ir;
  if (!options.Has("--no-callgrind")) {
    ir = MeasureInstructions(options);
    if (ir.measured) {
      std::printf("instructions (callgrind, GL into a null sink): %ld frames, %ld vertices\n",
                  ir.frames, ir.vertices);
      std::printf("  show code     %12.0f a frame  %8.1f a vertex\n", ir.showIr / ir.frames,
                  ir.showIr / ir.vertices);
      std::printf("  vertex copy   %12.0f a frame  %8.1f a vertex\n", ir.copyIr / ir.frames,
                  ir.copyIr / ir.vertices);
      std::printf("  ratio         %12.1f\n", ir.showIr / ir.copyIr);
    } else {
      std::printf("instructions: not measured (valgrind's callgrind did not run)\n");
    }
  }

  char line[256];
  std::snprintf(line, sizeof line,
                "show frame / clear+swap frame: mean %.2fx, p99 %.2fx (%.2f ms, %.2f ms p99)",
                meanRatio, p99Ratio, wall.show.mean, wall.show.p99);
  std::string summary = line;
  if (ir.measured) {
    std::snprintf(line, sizeof line, "; show code / vertex copy: %.1fx instructions (%.0f a frame)",
                  ir.showIr / ir.copyIr, ir.showIr / ir.frames);
    summary += line;
  }
  bench::Summary(summary);
  return 0;
}
