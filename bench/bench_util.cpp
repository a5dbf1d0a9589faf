/*
 * Summarizes timing samples, parses command-line options and runs a child process to measure it.
 * Options fills a name-to-value map once in its constructor; its accessors read that map and exit
 * through Refuse, with the usage text, on any bad value. RunChild forks, collects the child's
 * stdout through a pipe until end of file, then reaps the child with wait4 to get its resource
 * figures.
 */
#include "bench/bench_util.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <stdexcept>

#include "platform/clock.h"

namespace bench {

Stats Summarize(std::vector<double> samples) {
  Stats stats;
  stats.count = samples.size();
  if (samples.empty()) return stats;
  std::sort(samples.begin(), samples.end());
  stats.mean = std::accumulate(samples.begin(), samples.end(), 0.0) / samples.size();
  stats.min = samples.front();
  stats.max = samples.back();
  // For an even count this is the upper middle sample: with 4 samples it is index 2.
  stats.median = samples[samples.size() / 2];
  // Nearest rank: the smallest sample that at least 99% of the samples do not exceed.
  const auto rank = static_cast<std::size_t>(std::ceil(0.99 * samples.size()));
  // With 100 samples the rank is 99, so index 98; with one sample ceil(0.99) is 1, so index 0.
  stats.p99 = samples[std::max<std::size_t>(rank, 1) - 1];
  return stats;
}

double NowMs() { return static_cast<double>(platform::MonotonicNanos()) / 1e6; }

Options::Options(int argc, char** argv, std::vector<std::string> known, const char* usage)
    : usage_(usage) {
  for (int i = 1; i < argc; ++i) {
    std::string name = argv[i];
    if (name == "--help" || name == "-h") {
      std::printf("%s", usage_);
      std::exit(0);
    }
    if (std::find(known.begin(), known.end(), name) == known.end())
      Refuse("unknown option " + name);
    std::string value;
    // The next argument is taken as the value unless it starts with "--", so "-5" becomes a value;
    // a repeated name keeps its last value.
    if (i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) != 0) value = argv[++i];
    values_[name] = value;
  }
}

void Options::Refuse(const std::string& why) const {
  std::fprintf(stderr, "%s\n%s", why.c_str(), usage_);
  std::exit(2);
}

double Options::Number(const std::string& name, double fallback) const {
  const auto found = values_.find(name);
  if (found == values_.end()) return fallback;
  char* end = nullptr;
  const double value = std::strtod(found->second.c_str(), &end);
  // strtod turns an empty string into 0 with end already at the terminator, so emptiness is
  // rejected separately.
  if (found->second.empty() || *end != '\0' || !std::isfinite(value) || value < 0) {
    Refuse("bad value for " + name);
  }
  return value;
}

std::string Options::Text(const std::string& name, const std::string& fallback) const {
  const auto found = values_.find(name);
  return found == values_.end() ? fallback : found->second;
}

void Options::Size(const std::string& name, int& width, int& height) const {
  const auto found = values_.find(name);
  if (found == values_.end()) return;
  if (std::sscanf(found->second.c_str(), "%dx%d", &width, &height) != 2 || width < 16 ||
      height < 16) {
    Refuse("bad value for " + name + " (WxH)");
  }
}

ChildRun RunChild(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                  bool quiet) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
  ChildRun run;
  run.spawnedAtMs = NowMs();
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // Both pipe ends are closed after the dup so that the only write end left is the child's
    // stdout.
    dup2(pipeFds[1], STDOUT_FILENO);
    close(pipeFds[0]);
    close(pipeFds[1]);
    if (quiet) {
      const int null = open("/dev/null", O_WRONLY);
      if (null >= 0) dup2(null, STDERR_FILENO);
    }
    for (const std::string& entry : env) putenv(const_cast<char*>(entry.c_str()));
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    std::fprintf(stderr, "cannot run %s: %s\n", args[0], std::strerror(errno));
    // _exit skips atexit handlers and the flushing of stdio buffers copied from the parent.
    _exit(127);
  }
  // Without this close, read would never see end of file. The pipe is drained before waiting so a
  // child that fills it cannot block forever.
  close(pipeFds[1]);
  char buffer[4096];
  for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) run.out.append(buffer, n);
  close(pipeFds[0]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  run.wallMs = NowMs() - run.spawnedAtMs;
  run.maxRssKb = usage.ru_maxrss;
  // A child killed by signal 9 reports 137.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

void Summary(const std::string& line) {
  std::printf("summary: %s\n", line.c_str());
  std::fflush(stdout);
}

}  // namespace bench
