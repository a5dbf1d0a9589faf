#pragma once
#include <cstdint>

namespace platform {

// Milliseconds since the system started, wrapping like a 32-bit counter. The
// first frame of a window compares the music position against this, so it must
// be large on a machine that has been up for a while, not "since we started".
std::uint32_t TickCount();

// A monotonic clock in nanoseconds, for measuring intervals.
std::uint64_t MonotonicNanos();

}  // namespace platform
