#include "platform/clock.h"

#include <ctime>

namespace platform {

namespace {
std::uint64_t Nanos(clockid_t id) {
  timespec ts{};
  clock_gettime(id, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000000000u + static_cast<std::uint64_t>(ts.tv_nsec);
}
}  // namespace

std::uint32_t TickCount() {
  // Boot time counts suspended time too, as an uptime counter should.
  return static_cast<std::uint32_t>(Nanos(CLOCK_BOOTTIME) / 1000000u);
}

std::uint64_t MonotonicNanos() { return Nanos(CLOCK_MONOTONIC); }

}  // namespace platform
