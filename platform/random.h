#pragma once
#include <cstdint>
#include <span>

namespace platform {

// The process-wide uniform generator. The renderer reseeds it from the clock at
// every jitter re-roll; two shaking scenes draw from the same sequence.
double Random();  // uniform in [0, 1)
void Randomize(std::uint32_t seed);

// The next Out.size() values of Random(), in order, in one call.
void FillRandom(std::span<double> Out);

namespace detail {
// PCG32 (XSH RR): small, fast and statistically sound; 32 random bits per step
// give the same [0, 1) resolution as the float the GL finally receives.
inline std::uint32_t Pcg32Step(std::uint64_t& state) {
  const std::uint64_t old = state;
  state = old * 6364136223846793005ULL + 1442695040888963407ULL;
  const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
  const auto rot = static_cast<std::uint32_t>(old >> 59u);
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}
extern std::uint64_t generatorState;
}  // namespace detail

// A stretch of the shared sequence drawn inline, for filling a table: the same
// values in the same order as that many calls of Random() (Next() is Bits()
// times 2^-32), with the generator's state in a register until the run ends.
// Nothing else may draw from the generator while a run is alive.
class RandomRun {
 public:
  RandomRun() : state_(detail::generatorState) {}
  ~RandomRun() { detail::generatorState = state_; }
  RandomRun(const RandomRun&) = delete;
  RandomRun& operator=(const RandomRun&) = delete;

  std::uint32_t Bits() { return detail::Pcg32Step(state_); }
  double Next() { return Bits() * (1.0 / 4294967296.0); }

 private:
  std::uint64_t state_;
};

// The clock the renderer reseeds from: the low 32 bits of a high-resolution
// counter. An offline render replaces it so that its frames are repeatable.
using ReseedClock = std::uint32_t (*)();
std::uint32_t ReseedClockValue();
void SetReseedClock(ReseedClock clock);  // nullptr restores the real counter

// The reseed clock of an offline render (the capture tool, the web page's
// frame at a set time): a value from the frame's music time and how many
// re-rolls the frame has had, so that every such renderer draws a moment the
// same way. StartReseedFrame begins a frame at `musicMs`.
std::uint32_t FrameReseedClock();
void StartReseedFrame(double musicMs);

}  // namespace platform
