#pragma once

#include <string>
#include <vector>

#include "tools/drawing/geometry.h"
#include "tools/drawing/hershey.h"
#include "tools/drawing/random.h"

namespace drawing {

// How a line of lettering is set and how unsteady the hand that letters it is.
struct TextStyle {
  double size = 32.0;    // capital height, canvas pixels
  double spacing = 0.0;  // extra room after each letter, pixels
  double width = 1.0;    // letters' width against the face's own, for condensed hands
  double slant = 0.0;    // x shift per pixel of height above the baseline
  char align = 'l';      // l, c or r about the given x
  double turn = 0.0;     // largest random turn of a letter, degrees
  double scale = 0.0;    // largest random change of a letter's size, fraction
  double shift = 0.0;    // largest random move of a letter off the baseline, pixels
  double join = 0.0;     // strokes that start this close to the last one's end continue it
};

// Sets `text` with its left, centre or right end at x and its baseline at y,
// each letter turned, sized and lifted a little at random, and returns the
// pen strokes in canvas pixels, in writing order.
std::vector<Polyline> SetText(const HersheyFont& font, const std::string& text, Point at,
                              const TextStyle& style, Rng& rng);

}  // namespace drawing
