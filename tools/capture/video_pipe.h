#pragma once
// Debian's ffmpeg program as the encoder: frames are piped to it as raw RGB and
// come out as H.264 in 4:2:0 (what every player and party screen takes), and a
// finished video gets its soundtrack muxed in as AAC. ffmpeg is started with an
// argument vector, never through a shell, and paths are passed as file: URLs
// so that no path is read as an option or another protocol.

#include <sys/types.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// libx264's presets, fastest first.
std::vector<std::string> X264Presets();

// The encoder's defaults were measured on the show at 1080p60 (docs/performance.md):
// the fastest preset, which leaves the renderer most of the two cores, tuned for
// flat areas and hard edges, at a quality whose SSIM against the lossless frames
// is above what medium at CRF 18 gave; the price is a larger file.
constexpr const char* kDefaultPreset = "ultrafast";
constexpr int kDefaultCrf = 12;

struct VideoSettings {
  std::string preset = kDefaultPreset;
  int crf = kDefaultCrf;
};

class VideoPipe {
 public:
  // Starts ffmpeg writing `path` (MP4, video only) of width x height at `fps`.
  // Throws std::runtime_error when ffmpeg cannot be started.
  VideoPipe(const std::string& path, int width, int height, int fps,
            const VideoSettings& settings = {});
  ~VideoPipe();  // closes the pipe and waits, if Finish was not called
  VideoPipe(const VideoPipe&) = delete;
  VideoPipe& operator=(const VideoPipe&) = delete;

  // One frame, RGB rows from the top. Throws when ffmpeg has gone away.
  void Write(std::span<const std::uint8_t> rgb);
  // Closes the pipe and waits for ffmpeg; throws when it failed.
  void Finish();

 private:
  int fd_ = -1;
  pid_t pid_ = -1;
};

// The audio bit rate of the finished video: at 192k the encoder falls just
// short of it on quiet stretches.
constexpr int kAudioKbps = 256;

// Writes `out`: the video stream of `videoPath` as it is, with the WAV at
// `wavPath` encoded as AAC. Throws when ffmpeg fails.
void MuxSoundtrack(const std::string& videoPath, const std::string& wavPath,
                   const std::string& out);
