#pragma once
// What one frame of a loaded animation holds, counted from the raw values
// between the loader's frame starts, so the figures agree with what the show draws.

#include <cstdint>
#include <vector>

#include "anim/punkt_rita_ani.h"

struct FrameStats {
  std::int64_t values = 0;   // without the frame-end marker
  std::int64_t markers = 0;  // stroke-end markers
  std::int64_t strokes = 0;  // runs that hold at least one point
  std::int64_t points = 0;
  // Coordinates as the renderer reads them (unsigned); meaningful when points > 0.
  std::uint32_t xmin = 0, xmax = 0, ymin = 0, ymax = 0;
};

// One entry per frame, 0 to LastFrame. Moves the read position of Data and
// leaves it at 0.
std::vector<FrameStats> CountFrames(PunktRitaAni& ani);
