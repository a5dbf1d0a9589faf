// How long after a page draws a frame the frame is on the screen: reads the
// codes bench/present_probe.html paints (the wall-clock moment each frame was
// drawn) off the X screen, each with the moment it appeared there, for
// `seconds`, and prints the delay's spread.
//
//   present_probe SECONDS
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "bench/screen_watcher.h"
#include "platform/clock.h"

namespace {

constexpr int kCell = 8;
constexpr int kBits = 31;

std::uint64_t Nanos(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<std::uint64_t>(t.tv_sec) * 1'000'000'000ULL +
         static_cast<std::uint64_t>(t.tv_nsec);
}

double Percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || std::atof(argv[1]) <= 0) {
    std::fprintf(stderr, "usage: present_probe SECONDS\n");
    return 2;
  }
  // The watcher stamps the monotonic clock; the page the wall clock.
  const double wall_minus_monotonic_ns =
      static_cast<double>(Nanos(CLOCK_REALTIME)) - static_cast<double>(platform::MonotonicNanos());
  bench::ScreenWatcher watcher(nullptr, {0, 0, kCell * (kBits + 1), kCell}, kCell);
  if (!watcher.ok()) {
    std::fprintf(stderr, "present_probe: %s\n", watcher.error().c_str());
    return 1;
  }
  std::this_thread::sleep_for(std::chrono::duration<double>(std::atof(argv[1])));
  watcher.Stop();

  constexpr std::uint16_t kHalf = kCell * kCell * 3 * 255 / 2;
  std::vector<double> delays;
  for (const auto& seen : watcher.seen()) {
    const auto& sums = seen.picture.sums;
    if (sums.size() < kBits + 1 || sums[0] < kHalf) continue;  // no code on the screen
    std::uint64_t code = 0;
    for (int bit = 0; bit < kBits; ++bit) code = code << 1 | (sums[bit + 1] >= kHalf ? 1 : 0);
    const double appeared_us = (seen.AppearedNs() + wall_minus_monotonic_ns) / 1e3;
    // The code is the drawing's wall clock in microseconds, modulo 2^31.
    const double wrap = static_cast<double>(1ULL << kBits);
    double delay_us = std::fmod(appeared_us - static_cast<double>(code), wrap);
    if (delay_us < 0) delay_us += wrap;
    delays.push_back(delay_us / 1e3);
  }
  if (delays.size() < 10) {
    std::printf("present_probe: only %zu frames read\n", delays.size());
    return 1;
  }
  double sum = 0;
  for (double d : delays) sum += d;
  std::printf(
      "drawn to shown: %zu frames in %.0f s; mean %.1f ms, p5 %.1f, p50 %.1f, p95 %.1f; grabs "
      "every %.2f ms\n",
      delays.size(), std::atof(argv[1]), sum / static_cast<double>(delays.size()),
      Percentile(delays, 0.05), Percentile(delays, 0.5), Percentile(delays, 0.95),
      watcher.mean_grab_interval_ms());
  return 0;
}
