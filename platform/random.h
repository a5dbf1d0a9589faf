#pragma once
#include <cstdint>

namespace platform {

// The process-wide uniform generator. The renderer reseeds it from the clock at
// every jitter re-roll; two shaking scenes draw from the same sequence.
double Random();  // uniform in [0, 1)
void Randomize(std::uint32_t seed);

// The clock the renderer reseeds from: the low 32 bits of a high-resolution
// counter. An offline render replaces it so that its frames are repeatable.
using ReseedClock = std::uint32_t (*)();
std::uint32_t ReseedClockValue();
void SetReseedClock(ReseedClock clock);  // nullptr restores the real counter

}  // namespace platform
