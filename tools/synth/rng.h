#pragma once
// Our own generator, so every render of the score gives the same samples on every
// machine (std:: distributions are not specified bit for bit).
#include <cstdint>

namespace synth {

class Rng {
 public:
  explicit Rng(uint64_t seed = 0x9E3779B97F4A7C15ull) : state_(seed ? seed : 1) {}

  uint32_t Next() {
    // xorshift64*: small, fast and plenty for noise.
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return static_cast<uint32_t>((state_ * 0x2545F4914F6CDD1Dull) >> 32);
  }
  // Uniform in [-1, 1).
  double Bipolar() { return Next() * (2.0 / 4294967296.0) - 1.0; }
  // Uniform in [0, 1).
  double Unit() { return Next() * (1.0 / 4294967296.0); }

 private:
  uint64_t state_;
};

}  // namespace synth
