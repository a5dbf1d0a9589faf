// vostrel-capture: renders the show offline, one frame to a PNG, or every frame
// at a fixed rate to numbered PNGs or to a video with the music.
//
//   vostrel-capture --at MS [--size WxH] --out frame.png
//   vostrel-capture --fps N [--size WxH] --out DIR
//   vostrel-capture --fps N [--size WxH] --out show.mp4
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/resources.h"
#include "tools/capture/png_writer.h"
#include "tools/capture/progress_bar.h"
#include "tools/capture/show_capture.h"
#include "tools/capture/video_pipe.h"

namespace {

// The virtual frame rate a single-frame capture runs the show at up to its time.
constexpr double kJumpFps = 60.0;

struct Options {
  std::optional<double> atMs;
  std::optional<int> fps;
  int width = 640;
  int height = 480;
  std::string out;
};

[[noreturn]] void Usage(const char* why) {
  std::fprintf(stderr,
               "vostrel-capture: %s\n"
               "usage: vostrel-capture --at MS [--size WxH] --out frame.png\n"
               "       vostrel-capture --fps N [--size WxH] --out DIR|show.mp4\n",
               why);
  std::exit(2);
}

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

Options Parse(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) Usage(("missing value after " + arg).c_str());
    const std::string value = argv[++i];
    char* end = nullptr;
    if (arg == "--at") {
      options.atMs = std::strtod(value.c_str(), &end);
      if (*end != '\0' || !std::isfinite(*options.atMs) || *options.atMs < 0) Usage("bad --at");
    } else if (arg == "--fps") {
      const long fps = std::strtol(value.c_str(), &end, 10);
      if (*end != '\0' || fps < 1 || fps > 240) Usage("bad --fps (1 to 240)");
      options.fps = static_cast<int>(fps);
    } else if (arg == "--size") {
      if (std::sscanf(value.c_str(), "%dx%d", &options.width, &options.height) != 2 ||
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
  if (options.atMs.has_value() == options.fps.has_value()) Usage("give either --at or --fps");
  // H.264 in 4:2:0 halves both directions for colour.
  if (EndsWith(options.out, ".mp4") && (options.width % 2 != 0 || options.height % 2 != 0)) {
    Usage("a video needs an even width and height");
  }
  return options;
}

// The embedded music as a file, for ffmpeg to mux; removed again on exit.
class MusicFile {
 public:
  MusicFile() {
    char name[] = "/tmp/vostrel-capture-XXXXXX.mp3";
    const int fd = mkstemps(name, 4);
    if (fd < 0) throw std::runtime_error("Cannot create a temporary file for the music");
    path_ = name;
    const auto bytes = platform::FindResource("MP3_MUSIK");
    const bool written =
        write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    close(fd);
    if (!written) throw std::runtime_error("Cannot write " + path_);
  }
  ~MusicFile() { std::remove(path_.c_str()); }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// Every frame of the show at `fps`, to numbered PNGs in a folder or into a video.
void CaptureShow(ShowCapture& show, const Options& options) {
  const bool video = EndsWith(options.out, ".mp4");
  std::optional<MusicFile> music;
  std::optional<VideoPipe> pipe;
  if (video) {
    music.emplace();
    pipe.emplace(options.out, show.Width(), show.Height(), *options.fps, music->Path());
  } else {
    std::filesystem::create_directories(options.out);
  }

  const double fps = *options.fps;
  ProgressBar progress(static_cast<long>(std::floor(show.MusicLengthMs() * fps / 1000.0)) + 1);
  long frame = 0;
  // The frame in which the music ends is still part of the show.
  for (bool running = true; running; ++frame) {
    show.Frame(frame * 1000.0 / fps, true);
    running = show.Running();
    const auto pixels = show.Pixels();
    if (video) {
      pipe->Write(pixels);
    } else {
      char name[32];
      std::snprintf(name, sizeof name, "/frame_%05ld.png", frame);
      WritePng(options.out + name, show.Width(), show.Height(), pixels);
    }
    progress.Update(frame + 1);
  }
  progress.Finish();
  if (video) pipe->Finish();
  std::fprintf(stderr, "%ld frames written to %s\n", frame, options.out.c_str());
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
      WritePng(options.out, show.Width(), show.Height(), show.Pixels());
    } else {
      CaptureShow(show, options);
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "vostrel-capture: %s\n", error.what());
    return 1;
  }
  return 0;
}
