#include "platform/random.h"

#include "platform/clock.h"

namespace platform {

namespace {

// PCG32 (XSH RR): small, fast and statistically sound; 32 random bits per step
// give the same [0, 1) resolution as the float the GL finally receives.
struct Pcg32 {
  std::uint64_t state = 0x853c49e6748fea9bULL;

  std::uint32_t Next() {
    const std::uint64_t old = state;
    state = old * 6364136223846793005ULL + 1442695040888963407ULL;
    const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rot = static_cast<std::uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
  }

  void Seed(std::uint32_t seed) {
    state = 0;
    Next();
    state += seed;
    Next();
  }
};

Pcg32 generator;

std::uint32_t RealCounter() { return static_cast<std::uint32_t>(MonotonicNanos()); }

ReseedClock reseedClock = &RealCounter;

}  // namespace

double Random() { return generator.Next() * (1.0 / 4294967296.0); }

void Randomize(std::uint32_t seed) { generator.Seed(seed); }

std::uint32_t ReseedClockValue() { return reseedClock(); }

void SetReseedClock(ReseedClock clock) { reseedClock = clock != nullptr ? clock : &RealCounter; }

}  // namespace platform
