/*
 * Runs ffmpeg, found on the PATH by posix_spawnp, as a child process. The VideoPipe constructor
 * gives the encoder the read end of a pipe as its standard input. Write pushes raw frames into the
 * write end, and Finish closes that end so ffmpeg sees end of input, then checks its exit status.
 * MuxSoundtrack runs a second ffmpeg to completion on the finished files.
 */
#include "tools/capture/video_pipe.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace {

// ffmpeg reads a leading '-' as an option and "name:" as a protocol; the file
// protocol takes any path as it is.
std::string FileUrl(const std::string& path) { return "file:" + path; }

// Starts ffmpeg with `args`, its standard input from `stdinFd` (or ours when -1).
pid_t Spawn(std::vector<std::string> args, int stdinFd, int closeInChild) {
  std::vector<char*> argv;
  // argv points into this function's own copy of args, which lives until posix_spawnp has
  // returned.
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (stdinFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdinFd, STDIN_FILENO);
  // The child must close its copy of the write end; otherwise it would hold the pipe open itself
  // and ffmpeg would never see end of input after Finish.
  if (closeInChild >= 0) posix_spawn_file_actions_addclose(&actions, closeInChild);
  pid_t pid = -1;
  const int failed = posix_spawnp(&pid, "ffmpeg", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0)
    throw std::runtime_error(std::string("Cannot start ffmpeg: ") + std::strerror(failed));
  return pid;
}

// Retries waitpid when a signal interrupts it; any other error, a death by signal or a non-zero
// exit status counts as failure.
bool ExitedCleanly(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The arguments stand as option and value, one pair a line.
// clang-format off
std::vector<std::string> EncoderArgs(const std::string& path, int width, int height, int fps,
                                     const VideoSettings& settings) {
  return {
      "ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y",
      "-f", "rawvideo",
      "-pixel_format", "rgb24",
      "-video_size", std::to_string(width) + "x" + std::to_string(height),
      "-framerate", std::to_string(fps),
      "-i", "pipe:0",
      // RGB to 4:2:0 with the HD matrix, and the file says so.
      "-vf", "scale=out_color_matrix=bt709:out_range=tv,format=yuv420p",
      "-c:v", "libx264",
      "-preset", settings.preset,
      "-tune", "animation",
      "-crf", std::to_string(settings.crf),
      "-color_primaries", "bt709",
      "-color_trc", "bt709",
      "-colorspace", "bt709",
      "-an",
      "-f", "mp4", FileUrl(path),
  };
}

std::vector<std::string> MuxArgs(const std::string& videoPath, const std::string& wavPath,
                                 const std::string& out) {
  // Copies the first video stream of the first input unchanged and encodes the first audio stream
  // of the WAV as AAC; +faststart moves the index to the front of the file.
  return {
      "ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y",
      "-i", FileUrl(videoPath),
      "-i", FileUrl(wavPath),
      "-map", "0:v:0",
      "-map", "1:a:0",
      "-c:v", "copy",
      "-c:a", "aac",
      "-b:a", std::to_string(kAudioKbps) + "k",
      "-movflags", "+faststart",
      "-f", "mp4", FileUrl(out),
  };
}
// clang-format on

}  // namespace

std::vector<std::string> X264Presets() {
  return {"ultrafast", "superfast", "veryfast", "faster",   "fast",
          "medium",    "slow",      "slower",   "veryslow", "placebo"};
}

VideoPipe::VideoPipe(const std::string& path, int width, int height, int fps,
                     const VideoSettings& settings) {
  // A dead ffmpeg must surface as a failed write, not kill us.
  signal(SIGPIPE, SIG_IGN);
  int ends[2];
  if (pipe(ends) != 0) throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
  try {
    // When the spawn fails, both ends are closed before rethrowing so that no descriptor is left
    // open.
    pid_ = Spawn(EncoderArgs(path, width, height, fps, settings), ends[0], ends[1]);
  } catch (...) {
    close(ends[0]);
    close(ends[1]);
    throw;
  }
  // The parent keeps only the write end; the child has the read end duplicated onto its standard
  // input.
  close(ends[0]);
  fd_ = ends[1];
}

VideoPipe::~VideoPipe() {
  if (fd_ >= 0) close(fd_);
  // Closing first lets ffmpeg reach end of input and exit, so the wait can end; the exit status is
  // ignored here.
  if (pid_ > 0) ExitedCleanly(pid_);
}

void VideoPipe::Write(std::span<const std::uint8_t> rgb) {
  std::size_t done = 0;
  while (done < rgb.size()) {
    // write may take only part of the frame, so the loop resumes from done; with SIGPIPE ignored,
    // a reader that has gone away gives -1 instead of a signal.
    const ssize_t n = write(fd_, rgb.data() + done, rgb.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw std::runtime_error("ffmpeg stopped taking frames");
    done += static_cast<std::size_t>(n);
  }
}

void VideoPipe::Finish() {
  close(fd_);
  // Resetting fd_ and pid_ keeps the destructor from closing or waiting a second time.
  fd_ = -1;
  const bool clean = ExitedCleanly(pid_);
  pid_ = -1;
  if (!clean) throw std::runtime_error("ffmpeg failed to encode the video");
}

void MuxSoundtrack(const std::string& videoPath, const std::string& wavPath,
                   const std::string& out) {
  if (!ExitedCleanly(Spawn(MuxArgs(videoPath, wavPath, out), -1, -1))) {
    throw std::runtime_error("ffmpeg failed to add the soundtrack");
  }
}
