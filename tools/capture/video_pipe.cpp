#include "tools/capture/video_pipe.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

extern char** environ;

VideoPipe::VideoPipe(const std::string& path, int width, int height, int fps,
                     const std::string& musicPath) {
  // A dead ffmpeg must surface as a failed write, not kill us.
  signal(SIGPIPE, SIG_IGN);
  int ends[2];
  if (pipe(ends) != 0) throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));

  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  const std::string rate = std::to_string(fps);
  std::vector<std::string> args = {
      "ffmpeg",  "-hide_banner", "-loglevel", "error",
      "-y",      "-f",           "rawvideo",  "-pixel_format",
      "rgb24",   "-video_size",  size,        "-framerate",
      rate,      "-i",           "-",         "-i",
      musicPath, "-map",         "0:v",       "-map",
      "1:a",     "-c:v",         "libx264",   "-preset",
      "medium",  "-crf",         "18",        "-pix_fmt",
      "yuv420p", "-c:a",         "aac",       "-b:a",
      "192k",    "-shortest",    path,
  };
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
  posix_spawn_file_actions_addclose(&actions, ends[1]);
  const int failed = posix_spawnp(&pid_, "ffmpeg", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(ends[0]);
  if (failed != 0) {
    close(ends[1]);
    throw std::runtime_error(std::string("Cannot start ffmpeg: ") + std::strerror(failed));
  }
  fd_ = ends[1];
}

VideoPipe::~VideoPipe() {
  if (fd_ >= 0) close(fd_);
  if (pid_ > 0) waitpid(pid_, nullptr, 0);
}

void VideoPipe::Write(std::span<const std::uint8_t> rgb) {
  std::size_t done = 0;
  while (done < rgb.size()) {
    const ssize_t n = write(fd_, rgb.data() + done, rgb.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw std::runtime_error("ffmpeg stopped taking frames");
    done += static_cast<std::size_t>(n);
  }
}

void VideoPipe::Finish() {
  close(fd_);
  fd_ = -1;
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("ffmpeg failed");
}
