#pragma once
// A sheep's "baa-aa" by formant synthesis: a glottal pulse train with vibrato
// through resonators that glide from the closed-lip "b" murmur to an open "aa".
#include <cstdint>
#include <vector>

namespace synth {

constexpr int kBleatRate = 8000;
constexpr long kBleatSamples = 13600;  // 1.7 s

// Mono 16-bit samples at kBleatRate, kBleatSamples long, peaking at -1 dBFS.
std::vector<int16_t> SynthesizeBleat();

}  // namespace synth
