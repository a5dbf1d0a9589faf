#pragma once

#include <stdexcept>
#include <string_view>
#include <vector>

#include "tools/drawing/geometry.h"

namespace drawing {

struct PathError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Reads SVG path data (M L H V C S Q T Z, absolute and relative; not arcs) and
// returns one polyline per subpath, with curves flattened by adaptive
// subdivision until no point strays more than `flatness` from the chord.
std::vector<Polyline> FlattenSvgPath(std::string_view data, double flatness);

}  // namespace drawing
