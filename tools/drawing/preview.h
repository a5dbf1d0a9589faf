#pragma once

#include <cstdint>
#include <span>

#include "tools/drawing/png.h"

namespace drawing {

// A still of an animation file's first frame for the people who draw: black
// ground, the canvas outlined in grey, each stroke in its own hue with a dot
// where the pen comes down. The picture grows to show points off the canvas.
// `asShown` squeezes a canvas that is not square to a square, as the show
// draws it.
Image RenderPreview(std::span<const std::uint8_t> animation, int pixelsPerUnit = 2,
                    bool asShown = false);

}  // namespace drawing
