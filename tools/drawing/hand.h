#pragma once

#include "tools/drawing/geometry.h"
#include "tools/drawing/random.h"

namespace drawing {

// How a stroke is disturbed so that it looks traced by hand: a slow, smooth
// drift of the pen (never per-point noise, which reads as shaky).
struct Wobble {
  double amplitude = 0.0;    // largest displacement, canvas pixels
  double wavelength = 60.0;  // distance along the stroke between two bends, pixels
};

// Inserts points so that no segment is longer than `step`, letting the
// wobble bend long straight lines too.
Polyline Densify(const Polyline& line, double step);

// Displaces every point by a smooth random function of its distance along
// the stroke; each call draws a fresh function from `rng`.
Polyline ApplyWobble(const Polyline& line, const Wobble& wobble, Rng& rng);

// Douglas-Peucker: keeps the fewest points that stay within `tolerance` of
// the original line. The end points always stay.
Polyline Simplify(const Polyline& line, double tolerance);

}  // namespace drawing
