// bench_capture: vostrel-capture rendering the show at 1920 x 1080 and 60 fps to
// numbered PNGs (or, with --mp4, to a video with the music), as frames per
// second and as a ratio to real time. The whole show takes a few minutes here;
// --seconds S stops the capture after S seconds of wall time and measures the
// frames written by then. The rate is taken between the first and the last frame
// file, so the tool's start-up does not count. Next to it, in this process, the
// floor of a capture: the same frames rendered and read back only, and then also
// written as PNG, sampled across the same stretch of the show.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "bench/bench_util.h"
#include "tools/drawing/png.h"
#include "tools/capture/show_capture.h"

#ifndef VOSTREL_CAPTURE
#define VOSTREL_CAPTURE "vostrel-capture"
#endif

namespace {

constexpr const char* kUsage =
    "usage: bench_capture [--seconds S | --mp4] [--size WxH]\n"
    "  vostrel-capture --fps 60 of the whole show (or S seconds of capturing) as\n"
    "  frames per second and as a ratio to real time.\n";

constexpr int kFps = 60;
constexpr long kFloorSamples = 300;

struct FloorFigures {
  double renderMs = 0, encodeMs = 0;  // a frame
};

// Frames 0..frames-1 of the show as the tool runs them; every k-th is drawn,
// read back and encoded (timed), the others run undrawn to keep the show's state.
FloorFigures MeasureFloor(int width, int height, long frames, const std::string& pngPath) {
  ShowCapture show(width, height);
  const long every = std::max(1L, frames / kFloorSamples);
  std::vector<double> renderMs, encodeMs;
  for (long frame = 0; frame < frames && show.Running(); ++frame) {
    const double at = frame * 1000.0 / kFps;
    if (frame % every != 0) {
      show.Frame(at, false);
      continue;
    }
    const double start = bench::NowMs();
    show.Frame(at, true);
    const auto pixels = show.Pixels();
    const double rendered = bench::NowMs();
    drawing::WritePng(drawing::Image{width, height, pixels}, pngPath);
    renderMs.push_back(rendered - start);
    encodeMs.push_back(bench::NowMs() - rendered);
  }
  return {bench::Summarize(renderMs).median, bench::Summarize(encodeMs).median};
}

double MtimeMs(const std::filesystem::path& file) {
  struct stat info {};
  if (stat(file.c_str(), &info) != 0) return 0;
  return info.st_mtim.tv_sec * 1000.0 + info.st_mtim.tv_nsec / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  const bench::Options options(argc, argv, {"--seconds", "--size", "--mp4"}, kUsage);
  int width = 1920, height = 1080;
  options.Size("--size", width, height);
  const double limitMs = options.Number("--seconds", 0) * 1000.0;
  const bool video = options.Has("--mp4");
  // A video stopped half way cannot be read back, and killing the tool would
  // leave its temporary music file behind.
  if (video && limitMs > 0) {
    std::fprintf(stderr, "bench_capture: --mp4 times the whole show only\n%s", kUsage);
    return 2;
  }

  char dir[] = "/tmp/vostrel-bench-capture-XXXXXX";
  if (mkdtemp(dir) == nullptr) return 1;
  const std::filesystem::path folder = dir;
  const std::string out = video ? (folder / "show.mp4").string() : (folder / "frames").string();
  const std::string size = std::to_string(width) + "x" + std::to_string(height);

  const double start = bench::NowMs();
  const pid_t pid = fork();
  if (pid == 0) {
    freopen("/dev/null", "w", stderr);
    execl(VOSTREL_CAPTURE, VOSTREL_CAPTURE, "--fps", std::to_string(kFps).c_str(), "--size",
          size.c_str(), "--out", out.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  bool stopped = false;
  for (;;) {
    if (waitpid(pid, &status, WNOHANG) == pid) break;
    if (limitMs > 0 && bench::NowMs() - start >= limitMs) {
      kill(pid, SIGKILL);  // SDL turns SIGTERM into an event the tool never reads
      waitpid(pid, &status, 0);
      stopped = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  const double wallMs = bench::NowMs() - start;

  long frames = 0;
  double rateFps = 0;
  if (video) {
    if (!stopped && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
      // A video has no frame files to time: count from the show's length instead.
      const bench::ChildRun probe =
          bench::RunChild({"ffprobe", "-v", "error", "-count_packets", "-select_streams", "v:0",
                           "-show_entries", "stream=nb_read_packets", "-of", "csv=p=0", out},
                          {}, true);
      frames = std::atol(probe.out.c_str());
      rateFps = frames / (wallMs / 1000.0);
    }
  } else {
    double first = 0, last = 0;
    for (const auto& entry : std::filesystem::directory_iterator(out)) {
      const double at = MtimeMs(entry.path());
      if (frames == 0 || at < first) first = at;
      if (frames == 0 || at > last) last = at;
      ++frames;
    }
    // A stopped capture may have left its last file half written.
    if (stopped && frames > 0) --frames;
    if (frames > 1 && last > first) rateFps = (frames - 1) / ((last - first) / 1000.0);
  }
  std::filesystem::remove_all(out);

  if (rateFps <= 0) {
    std::fprintf(stderr, "bench_capture: %s wrote no frames to time\n", VOSTREL_CAPTURE);
    std::filesystem::remove_all(folder);
    return 1;
  }
  std::printf("capture: %s --fps %d --size %s --out %s\n", VOSTREL_CAPTURE, kFps, size.c_str(),
              video ? "show.mp4" : "DIR");
  std::printf("  %ld frames in %.1f s%s\n", frames, wallMs / 1000.0,
              stopped ? " (stopped early: a stretch of the show)" : " (the whole show)");
  std::printf("  %.2f frames a second, %.3f x real time\n", rateFps, rateFps / kFps);
  std::fflush(stdout);

  const FloorFigures floor = MeasureFloor(width, height, frames, (folder / "floor.png").string());
  std::filesystem::remove_all(folder);
  const double floorFps = 1000.0 / floor.renderMs;
  std::printf("floor, in process over the same frames (medians):\n");
  std::printf("  render + read back   %8.2f ms a frame  (%.1f frames a second)\n", floor.renderMs,
              floorFps);
  if (!video) std::printf("  PNG encode + write   %8.2f ms a frame\n", floor.encodeMs);
  std::printf("  capture / floor      %8.3f (frame rates)\n", rateFps / floorFps);

  char line[256];
  std::snprintf(
      line, sizeof line,
      "capture at %s, %d fps: %.2f frames/s = %.3fx real time, %.2fx the render+read-back "
      "floor (%s)",
      size.c_str(), kFps, rateFps, rateFps / kFps, rateFps / floorFps,
      stopped ? (std::to_string(frames) + " frames, a stretch").c_str() : "whole show");
  bench::Summary(line);
  return 0;
}
