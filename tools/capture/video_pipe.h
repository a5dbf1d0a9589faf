#pragma once
// Frames piped as raw RGB into Debian's ffmpeg program, which encodes them with
// the music into a video file.

#include <sys/types.h>

#include <cstdint>
#include <span>
#include <string>

class VideoPipe {
 public:
  // Starts ffmpeg writing `path`: H.264 video of width x height at `fps`, with
  // the audio of `musicPath` (cut to the video's length). Throws
  // std::runtime_error when ffmpeg cannot be started.
  VideoPipe(const std::string& path, int width, int height, int fps, const std::string& musicPath);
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
