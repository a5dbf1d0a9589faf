#include "platform/clock.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>

namespace platform {

// Milliseconds of the wall clock, wrapped like the desktop's tick count: what
// the first frame's guard against jumps needs is a large count, and the page's
// own clock starts near 0 with the page.
std::uint32_t TickCount() {
  return static_cast<std::uint32_t>(std::fmod(emscripten_date_now(), 4294967296.0));
}

std::uint64_t MonotonicNanos() { return static_cast<std::uint64_t>(emscripten_get_now() * 1e6); }

}  // namespace platform
