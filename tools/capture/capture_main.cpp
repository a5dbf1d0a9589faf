// vostrel-capture: renders the show offline, one frame to a PNG, or every frame
// at a fixed rate to numbered PNGs or to a video with the soundtrack.
//
//   vostrel-capture --out show.mp4                  the whole show, 1920x1080 at 60 fps
//   vostrel-capture --out DIR                       the same frames as PNGs
//   vostrel-capture --at MS --out frame.png         one moment
// with --size WxH, --fps N, --from MS, --to MS, --msaa N and a video's --preset
// and --crf for other needs (--help lists them).
//
// The show is drawn at the size asked for with its own projection, whose aspect
// is the picture's: a 4:3 or 16:9 capture sees a 4:3 or 16:9 view of the same
// scene, nothing is stretched or letterboxed.
#include <stdlib.h>

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "tools/capture/frame_queue.h"
#include "tools/capture/frame_range.h"
#include "tools/capture/progress_bar.h"
#include "tools/capture/show_capture.h"
#include "tools/capture/video_pipe.h"
#include "tools/capture/wav_file.h"
#include "tools/drawing/png.h"

namespace {

// The virtual frame rate a single-frame capture runs the show at up to its time.
constexpr double kJumpFps = 60.0;

// Level 6 writes a 1080p frame about three times faster than 9 for files ~7% larger.
constexpr int kFramePngLevel = 6;

// Frames rendered ahead of the encoding, beyond one per worker: enough to ride
// out a slow frame, few enough to bound the memory (6 MB a frame at 1080p).
constexpr int kFramesWaiting = 3;

struct Options {
  std::optional<double> atMs;
  int fps = 60;
  int width = 1920;
  int height = 1080;
  double fromMs = 0;
  double toMs = HUGE_VAL;
  int msaa = kDefaultMsaa;
  VideoSettings video;
  std::string out;
};

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool IsVideo(const std::string& out) { return EndsWith(out, ".mp4"); }

// A time in ms, 0 or more: the validator's text is the whole complaint.
std::string CheckMs(const std::string& value) {
  char* end = nullptr;
  const double ms = std::strtod(value.c_str(), &end);
  if (value.empty() || *end != '\0' || !std::isfinite(ms) || ms < 0) {
    return "milliseconds, 0 or more";
  }
  return {};
}

std::string CheckSize(const std::string& value) {
  int width = 0, height = 0;
  char tail = 0;
  if (std::sscanf(value.c_str(), "%dx%d%c", &width, &height, &tail) != 2 || width < 16 ||
      height < 16 || width > 8192 || height > 8192) {
    return "WxH, 16 to 8192";
  }
  return {};
}

// A mistake on the command line: one line on stderr and exit code 2.
[[noreturn]] void Usage(const std::string& why) {
  std::fprintf(stderr, "vostrel-capture: %s (see --help)\n", why.c_str());
  std::exit(2);
}

Options Parse(int argc, char** argv) {
  Options options;
  CLI::App app(
      "Renders the show offline: every frame at a fixed rate into a video with its\n"
      "soundtrack (H.264 + AAC) or into numbered PNGs, or one moment into a PNG.\n"
      "  vostrel-capture --out show.mp4            the whole show, 1920x1080 at 60 fps\n"
      "  vostrel-capture --out DIR                 the same frames as PNGs\n"
      "  vostrel-capture --at MS --out frame.png   one moment",
      "vostrel-capture");
  app.set_version_flag("--version", "vostrel-capture " VOSTREL_VERSION);
  std::string at, from, to, size;
  // Required, but checked after the parse: an unknown option is the clearer complaint.
  app.add_option("--out", options.out,
                 "show.mp4 (a video), DIR (PNG frames) or frame.png (--at); required");
  auto* atOption =
      app.add_option("--at", at, "one frame, the show at MS")->check(CLI::Validator(CheckMs, "MS"));
  app.add_option("--size", size, "picture size (default 1920x1080)")
      ->check(CLI::Validator(CheckSize, "WxH"));
  auto* fpsOption = app.add_option("--fps", options.fps, "frames a second (default 60)")
                        ->check(CLI::Range(1, 240));
  auto* fromOption = app.add_option("--from", from, "start of the stretch (default 0)")
                         ->check(CLI::Validator(CheckMs, "MS"));
  auto* toOption = app.add_option("--to", to, "end of the stretch (default: the show's end)")
                       ->check(CLI::Validator(CheckMs, "MS"));
  app.add_option("--msaa", options.msaa,
                 "samples a pixel for smoother lines, 0 for none (default " +
                     std::to_string(kDefaultMsaa) + ")")
      ->check(CLI::IsMember({0, 2, 4, 8}));
  app.add_option("--preset", options.video.preset,
                 "libx264 preset of a video (default " + std::string(kDefaultPreset) +
                     "; slower ones pack the same picture smaller)")
      ->check(CLI::IsMember(X264Presets()));
  app.add_option("--crf", options.video.crf,
                 "libx264 quality of a video, lower is better (default " +
                     std::to_string(kDefaultCrf) + ")")
      ->check(CLI::Range(0, 51));
  atOption->excludes(fpsOption)->excludes(fromOption)->excludes(toOption);
  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& done) {
    std::exit(app.exit(done));
  } catch (const CLI::ParseError& error) {
    Usage(error.what());
  }

  if (options.out.empty()) Usage("--out is required");
  if (!at.empty()) options.atMs = std::strtod(at.c_str(), nullptr);
  if (!from.empty()) options.fromMs = std::strtod(from.c_str(), nullptr);
  if (!to.empty()) options.toMs = std::strtod(to.c_str(), nullptr);
  if (!size.empty()) std::sscanf(size.c_str(), "%dx%d", &options.width, &options.height);
  if (options.fromMs >= options.toMs) Usage("--from must be before --to");
  // H.264 in 4:2:0 halves both directions for colour.
  if (!options.atMs && IsVideo(options.out) &&
      (options.width % 2 != 0 || options.height % 2 != 0)) {
    Usage("a video needs an even width and height");
  }
  return options;
}

// A private folder for the intermediate files of a video, removed on exit.
class TempDir {
 public:
  TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern =
        std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/vostrel-capture-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
      throw std::runtime_error("Cannot create a temporary folder in " + pattern);
    }
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string File(const char* name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Frames [first, end) of the show at `fps`, to numbered PNGs in a folder (named
// by frame number, so frame_01500 is 25 s at 60 fps) or into a video whose
// soundtrack is mixed from what the show played.
void CaptureShow(ShowCapture& show, const Options& options) {
  const int fps = options.fps;
  const FrameRange frames = FramesBetween(options.fromMs, options.toMs, show.MusicLengthMs(), fps);
  if (frames.Count() == 0) {
    throw std::runtime_error("nothing to capture: the show ends at " +
                             std::to_string(std::lround(show.MusicLengthMs())) + " ms");
  }
  const bool video = IsVideo(options.out);
  std::optional<TempDir> temp;
  std::optional<VideoPipe> pipe;
  if (video) {
    temp.emplace();
    pipe.emplace(temp->File("video.mp4"), show.Width(), show.Height(), fps, options.video);
  } else {
    std::filesystem::create_directories(options.out);
  }

  // The frames before the stretch run undrawn, so the jitter and the sound
  // effect are where a capture from the start would have them.
  for (long n = 0; n < frames.first; ++n) show.Frame(n * 1000.0 / fps, false);

  // While frame n is piped to the encoder or compressed, frame n + 1 renders.
  // A video's frames go to the pipe in order, from one thread; PNG files are
  // compressed side by side on every core.
  const int workers = video ? 1 : SideBySideWorkers();
  FrameQueue queue(workers, workers + kFramesWaiting);
  ProgressBar progress(frames.Count(), fps);
  const int width = show.Width(), height = show.Height();
  for (long n = frames.first; n < frames.end; ++n) {
    show.Frame(n * 1000.0 / fps, true);
    auto pixels = std::make_shared<const std::vector<std::uint8_t>>(show.Pixels());
    if (video) {
      queue.Push([&pipe, pixels] { pipe->Write(*pixels); });
    } else {
      char name[32];
      std::snprintf(name, sizeof name, "/frame_%05ld.png", n);
      queue.Push([pixels, width, height, path = options.out + name] {
        drawing::WritePng(drawing::Image{width, height, *pixels}, path, kFramePngLevel);
      });
    }
    progress.Update(n + 1 - frames.first);
  }
  queue.Finish();
  progress.Finish();

  if (video) {
    pipe->Finish();
    const AudioSpan audio = AudioUnder(frames, fps, show.AudioRate());
    WriteWav(temp->File("soundtrack.wav"), show.AudioRate(),
             show.Soundtrack(audio.first, audio.count));
    MuxSoundtrack(temp->File("video.mp4"), temp->File("soundtrack.wav"), options.out);
  }
  std::fprintf(stderr, "%ld frames (%ld to %ld) at %d fps written to %s\n", frames.Count(),
               frames.first, frames.end - 1, fps, options.out.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = Parse(argc, argv);
  try {
    ShowCapture show(options.width, options.height, options.msaa);
    if (options.atMs) {
      // Past its end the music no longer moves the clock: there is no such moment.
      if (*options.atMs > show.MusicLengthMs()) {
        std::fprintf(stderr, "vostrel-capture: the show ends at %.0f ms\n", show.MusicLengthMs());
        return 1;
      }
      show.JumpTo(*options.atMs, kJumpFps);
      drawing::WritePng(drawing::Image{show.Width(), show.Height(), show.Pixels()}, options.out,
                        kFramePngLevel);
    } else {
      CaptureShow(show, options);
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "vostrel-capture: %s\n", error.what());
    return 1;
  }
  return 0;
}
