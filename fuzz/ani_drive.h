#pragma once
// What one untrusted animation file does to the loader and the renderer, shared
// by the fuzz target and the test that replays its corpus.

#include <cstddef>
#include <cstdint>
#include <span>

namespace anifuzz {

struct Outcome {
  bool loaded = false;       // false: the loader refused it with "Stream read error"
  std::int32_t frames = 0;   // LastFrame + 1 when loaded
  bool indexInData = false;  // frame starts rising, the closing -1 inside the data
  std::size_t draws = 0;
  std::size_t begins = 0, ends = 0, vertices = 0;  // GL calls of all the draws
};

// Puts a GL table in place that only counts Begin, End and Vertex3f, and a fixed
// reseed clock so that a run can be repeated. Call once before LoadAndDraw.
void InstallNullGl();

// Loads the bytes as an animation and, when that succeeds, draws its frames
// (the first 64 and the last) with the parameters the scenes use and with the
// edges they never use: reveal 0 and NaN, trails, a zero or NaN interval.
// Only "Stream read error" is expected; anything else propagates.
Outcome LoadAndDraw(std::span<const std::uint8_t> bytes);

}  // namespace anifuzz
