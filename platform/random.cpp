/*
 * Holds the generator state and the reseed clock as globals shared by every caller; Randomize
 * makes the state depend only on the seed.
 */
#include "platform/random.h"

#include <cmath>

#include "platform/clock.h"

namespace platform {

namespace detail {
std::uint64_t generatorState = 0x853c49e6748fea9bULL;
}  // namespace detail

namespace {

std::uint32_t RealCounter() { return static_cast<std::uint32_t>(MonotonicNanos()); }

ReseedClock reseedClock = &RealCounter;

}  // namespace

double Random() { return RandomRun().Next(); }

void FillRandom(std::span<double> Out) {
  RandomRun run;
  for (double& value : Out) value = run.Next();
}

void Randomize(std::uint32_t seed) {
  std::uint64_t& state = detail::generatorState;
  state = 0;
  detail::Pcg32Step(state);
  state += seed;
  detail::Pcg32Step(state);
}

std::uint32_t ReseedClockValue() { return reseedClock(); }

// Passing null restores the real counter, so reseedClock is never null.
void SetReseedClock(ReseedClock clock) { reseedClock = clock != nullptr ? clock : &RealCounter; }

namespace {
double reseedFrameMs = 0.0;
std::uint32_t reseedsInFrame = 0;
}  // namespace

std::uint32_t FrameReseedClock() {
  const auto micros = static_cast<std::uint64_t>(std::llround(reseedFrameMs * 1000.0));
  // The value depends only on the frame's music time in microseconds and a count that
  // StartReseedFrame resets, so replaying the same frame times repeats the same values, while each
  // call within one frame gets a different count.
  std::uint64_t mixed = micros * 0x9E3779B97F4A7C15ull + ++reseedsInFrame * 0xBF58476D1CE4E5B9ull;
  mixed ^= mixed >> 31;
  return static_cast<std::uint32_t>(mixed);
}

void StartReseedFrame(double musicMs) {
  reseedFrameMs = musicMs;
  reseedsInFrame = 0;
}

}  // namespace platform
