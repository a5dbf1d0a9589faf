// Notes every moment the machine itself stood still: one thread per core at a
// real-time priority above the sound servers' own wakes every 2 ms, and a
// wakeup 10 ms or more late means no thread of ours could have run either.
// A virtual machine that is frozen now and then (a snapshot, a busy host) does
// this; a sound server then loses a cycle whatever its clients did, and the
// playback tests must not lay that at the show's door.
//
//   machine_stalls OUT
//
// Runs until SIGTERM or SIGINT. Each stall is one line of OUT: when it began
// and ended (seconds since the epoch) and the core. Without the right to a
// real-time priority the watcher would be held up by ordinary load and call it
// a stall: it then writes "unavailable" as OUT's only line and waits, so that
// nothing is excused.
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr std::int64_t kPeriodNs = 2'000'000;
constexpr std::int64_t kStallNs = 10'000'000;  // late by this much: the machine stood still
// Above PipeWire's and PulseAudio's data threads (88 at most), below the
// kernel's own per-core threads.
constexpr int kPriority = 90;

std::int64_t Nanos(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

std::mutex out_mutex;

void Watch(int cpu, std::FILE* out, std::atomic<bool>& refused) {
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(cpu, &set);
  pthread_setaffinity_np(pthread_self(), sizeof set, &set);
  sched_param param{};
  param.sched_priority = kPriority;
  if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) != 0) {
    const std::lock_guard lock(out_mutex);
    refused = true;
    return;
  }
  std::int64_t last = Nanos(CLOCK_MONOTONIC);
  for (;;) {
    const timespec period{0, kPeriodNs};
    nanosleep(&period, nullptr);
    const std::int64_t now = Nanos(CLOCK_MONOTONIC);
    if (const std::int64_t late = now - last - kPeriodNs; late >= kStallNs) {
      const double end = static_cast<double>(Nanos(CLOCK_REALTIME)) / 1e9;
      const std::lock_guard lock(out_mutex);
      if (refused) return;  // another core's watcher had no priority: nothing is noted
      std::fprintf(out, "%.6f %.6f cpu%d\n", end - static_cast<double>(late) / 1e9, end, cpu);
      std::fflush(out);
    }
    last = now;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUT\n", argv[0]);
    return 2;
  }
  std::FILE* out = std::fopen(argv[1], "w");
  if (!out) {
    std::perror(argv[1]);
    return 1;
  }
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTERM);
  sigaddset(&stop, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);  // the watchers inherit it: only main takes them

  cpu_set_t allowed;
  sched_getaffinity(0, sizeof allowed, &allowed);
  std::atomic<bool> refused = false;
  std::vector<std::thread> watchers;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &allowed)) watchers.emplace_back(Watch, cpu, out, std::ref(refused));
  }
  // Long enough for every watcher to have tried for its priority.
  const timespec settle{0, 100'000'000};
  nanosleep(&settle, nullptr);
  if (refused) {
    std::fprintf(stderr, "%s: no real-time priority here; no stall will be noted\n", argv[0]);
    const std::lock_guard lock(out_mutex);
    std::freopen(argv[1], "w", out);
    std::fprintf(out, "unavailable\n");
    std::fflush(out);
  }
  int signal = 0;
  sigwait(&stop, &signal);
  std::fflush(out);
  // The watchers never return; leaving ends them.
  std::_Exit(0);
}
