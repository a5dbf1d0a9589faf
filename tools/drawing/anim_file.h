#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

#include "tools/input/bounded_file.h"

namespace drawing {

struct FormatError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A compiled drawing: one frame on an integer canvas. A run holds either the
// points of one stroke or, when `points` is empty, stands for `markers`
// stroke-end markers written as they are (empty runs the show relies on).
struct CanvasPoint {
  std::int32_t x = 0, y = 0;
  bool operator==(const CanvasPoint&) const = default;
};

struct Run {
  std::vector<CanvasPoint> points;
  int markers = 0;
  bool operator==(const Run&) const = default;
};

struct CompiledDrawing {
  std::int32_t width = 0, height = 0;
  std::vector<Run> runs;
};

// The figures a reader of the file can see, for checks and the round trip.
struct DrawingStats {
  std::int32_t width = 0, height = 0;
  int frames = 0;
  int values = 0;   // first frame's values without its frame-end marker
  int markers = 0;  // stroke-end markers in the first frame
  int strokes = 0;  // strokes of the first frame that hold points
  int points = 0;
  std::int32_t min_x = 0, max_x = 0, min_y = 0, max_y = 0;
  bool operator==(const DrawingStats&) const = default;
};

// Every offset into an animation file, from the header's first-frame offset to
// the reader's index of frame starts, is a signed 32-bit value, so no file past
// that can be read whole; none can be shorter than the header's three values.
inline constexpr tools::InputLimits kAnimationFile{0x7FFFFFFF, 12, "an animation file"};

// Header: first-frame offset 32, width, height, 12 zero bytes, the double 1.0;
// then the body, a stroke-end marker between two point runs, then -1, -1.
std::vector<std::uint8_t> Encode(const CompiledDrawing& drawing);

// The strokes of the first frame, as a reader walks them (empty runs dropped).
std::vector<std::vector<CanvasPoint>> DecodeStrokes(std::span<const std::uint8_t> bytes,
                                                    std::int32_t* width, std::int32_t* height);

DrawingStats Measure(std::span<const std::uint8_t> bytes);
DrawingStats Measure(const CompiledDrawing& drawing);

}  // namespace drawing
