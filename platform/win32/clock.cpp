#include "platform/clock.h"

#include "platform/win32/win32.h"

namespace platform {

std::uint32_t TickCount() { return GetTickCount(); }

std::uint64_t MonotonicNanos() {
  static const LONGLONG frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f.QuadPart;
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  // Whole seconds and the rest apart, so a long uptime cannot overflow.
  const auto ticks = static_cast<std::uint64_t>(now.QuadPart);
  const auto f = static_cast<std::uint64_t>(frequency);
  return ticks / f * 1000000000u + ticks % f * 1000000000u / f;
}

}  // namespace platform
