#pragma once
// What every benchmark shares: the figures of a sample, a few options, and a
// child process measured from outside. The machines these run on are shared and
// noisy, so the benchmarks print ratios of figures measured side by side in one
// run, never a verdict against a fixed number.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace bench {

struct Stats {
  double mean = 0, median = 0, p99 = 0, max = 0, min = 0;
  std::size_t count = 0;
};
Stats Summarize(std::vector<double> samples);

// Wall time in ms by the monotonic clock.
double NowMs();

// "--name value" options; a bare "--name" maps to "". Unknown names are refused
// with the usage text, so a typo never silently runs the long default.
class Options {
 public:
  Options(int argc, char** argv, std::vector<std::string> known, const char* usage);
  bool Has(const std::string& name) const { return values_.count(name) != 0; }
  double Number(const std::string& name, double fallback) const;
  std::string Text(const std::string& name, const std::string& fallback) const;
  // "WxH"
  void Size(const std::string& name, int& width, int& height) const;

 private:
  [[noreturn]] void Refuse(const std::string& why) const;
  std::map<std::string, std::string> values_;
  const char* usage_;
};

// A child process run to its end: its exit status, what it wrote to stdout, its
// peak resident memory and the wall time from spawn to exit.
struct ChildRun {
  int status = -1;  // exit code, or 128 + signal
  std::string out;
  long maxRssKb = 0;
  double wallMs = 0;
  double spawnedAtMs = 0;  // NowMs() just before the fork
};
// `env` entries ("NAME=value") are set in the child only. stderr is kept unless
// `quiet`.
ChildRun RunChild(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
                  bool quiet = false);

// The last line of every benchmark.
void Summary(const std::string& line);

}  // namespace bench
