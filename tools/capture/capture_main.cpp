// vostrel-capture: renders the show offline, one frame to a PNG, or every frame
// at a fixed rate to numbered PNGs or to a video with the soundtrack.
//
//   vostrel-capture --out show.mp4                  the whole show, 1920x1080 at 60 fps
//   vostrel-capture --out DIR                       the same frames as PNGs
//   vostrel-capture --at MS --out frame.png         one moment
// with --size WxH, --fps N, --from MS and --to MS for other needs.
//
// The show is drawn at the size asked for with its own projection, whose aspect
// is the picture's: a 4:3 or 16:9 capture sees a 4:3 or 16:9 view of the same
// scene, nothing is stretched or letterboxed.
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>

#include "tools/capture/frame_range.h"
#include "tools/drawing/png.h"
#include "tools/capture/progress_bar.h"
#include "tools/capture/show_capture.h"
#include "tools/capture/video_pipe.h"
#include "tools/capture/wav_file.h"

namespace {

// The virtual frame rate a single-frame capture runs the show at up to its time.
constexpr double kJumpFps = 60.0;

struct Options {
  std::optional<double> atMs;
  int fps = 60;
  int width = 1920;
  int height = 1080;
  double fromMs = 0;
  double toMs = HUGE_VAL;
  std::string out;
};

[[noreturn]] void Usage(const char* why) {
  std::fprintf(stderr,
               "vostrel-capture: %s\n"
               "usage: vostrel-capture [--size WxH] [--fps N] [--from MS] [--to MS] "
               "--out show.mp4|DIR\n"
               "       vostrel-capture --at MS [--size WxH] --out frame.png\n"
               "defaults: --size 1920x1080 --fps 60, the whole show\n",
               why);
  std::exit(2);
}

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool IsVideo(const std::string& out) { return EndsWith(out, ".mp4"); }

// A time in ms, 0 or more.
double ParseMs(const std::string& value, const char* option) {
  char* end = nullptr;
  const double ms = std::strtod(value.c_str(), &end);
  if (value.empty() || *end != '\0' || !std::isfinite(ms) || ms < 0) {
    Usage((std::string("bad ") + option + " (milliseconds, 0 or more)").c_str());
  }
  return ms;
}

Options Parse(int argc, char** argv) {
  Options options;
  bool sequenceOption = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) Usage(("missing value after " + arg).c_str());
    const std::string value = argv[++i];
    char* end = nullptr;
    if (arg == "--at") {
      options.atMs = ParseMs(value, "--at");
    } else if (arg == "--fps") {
      const long fps = std::strtol(value.c_str(), &end, 10);
      if (value.empty() || *end != '\0' || fps < 1 || fps > 240) Usage("bad --fps (1 to 240)");
      options.fps = static_cast<int>(fps);
      sequenceOption = true;
    } else if (arg == "--from") {
      options.fromMs = ParseMs(value, "--from");
      sequenceOption = true;
    } else if (arg == "--to") {
      options.toMs = ParseMs(value, "--to");
      sequenceOption = true;
    } else if (arg == "--size") {
      char tail = 0;
      if (std::sscanf(value.c_str(), "%dx%d%c", &options.width, &options.height, &tail) != 2 ||
          options.width < 16 || options.height < 16 || options.width > 8192 ||
          options.height > 8192) {
        Usage("bad --size (WxH, 16 to 8192)");
      }
    } else if (arg == "--out") {
      options.out = value;
    } else {
      Usage(("unknown option " + arg).c_str());
    }
  }
  if (options.out.empty()) Usage("--out is required");
  if (options.atMs && sequenceOption) Usage("--at takes no --fps, --from or --to");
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
    pipe.emplace(temp->File("video.mp4"), show.Width(), show.Height(), fps);
  } else {
    std::filesystem::create_directories(options.out);
  }

  // The frames before the stretch run undrawn, so the jitter and the sound
  // effect are where a capture from the start would have them.
  for (long n = 0; n < frames.first; ++n) show.Frame(n * 1000.0 / fps, false);
  ProgressBar progress(frames.Count(), fps);
  for (long n = frames.first; n < frames.end; ++n) {
    show.Frame(n * 1000.0 / fps, true);
    const auto pixels = show.Pixels();
    if (video) {
      pipe->Write(pixels);
    } else {
      char name[32];
      std::snprintf(name, sizeof name, "/frame_%05ld.png", n);
      drawing::WritePng(drawing::Image{show.Width(), show.Height(), pixels}, options.out + name);
    }
    progress.Update(n + 1 - frames.first);
  }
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
    ShowCapture show(options.width, options.height);
    if (options.atMs) {
      // Past its end the music no longer moves the clock: there is no such moment.
      if (*options.atMs > show.MusicLengthMs()) {
        std::fprintf(stderr, "vostrel-capture: the show ends at %.0f ms\n", show.MusicLengthMs());
        return 1;
      }
      show.JumpTo(*options.atMs, kJumpFps);
      drawing::WritePng(drawing::Image{show.Width(), show.Height(), show.Pixels()}, options.out);
    } else {
      CaptureShow(show, options);
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "vostrel-capture: %s\n", error.what());
    return 1;
  }
  return 0;
}
