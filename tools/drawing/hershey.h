#pragma once

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/drawing/geometry.h"

namespace drawing {

struct FontError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// One character of a single-stroke face, in font units: y grows downward and
// the baseline of the ASCII faces lies at y = 9, their capitals 21 units tall.
struct Glyph {
  double left = 0.0, right = 0.0;  // advance runs from left to right
  std::vector<Polyline> strokes;
};

// A Hershey face in the .jhf text form: one glyph per line, the characters
// 32 to 126 in order. Each coordinate is a letter's distance from 'R', and
// " R" lifts the pen.
class HersheyFont {
 public:
  static HersheyFont Load(const std::string& path);
  static HersheyFont Parse(const std::string& text, const std::string& name);

  // Characters outside 32..126 fall back to the '?' glyph.
  const Glyph& For(char c) const;

  static constexpr double kCapHeight = 21.0;
  static constexpr double kBaseline = 9.0;

 private:
  std::array<Glyph, 95> glyphs_;
};

}  // namespace drawing
