/*
 * Answers a ramp's value by binary search over segments sorted by start, so ramps must be added in
 * time order; between ramps, the last ramp's end value holds.
 */
#include "tools/synth/automation.h"

#include <algorithm>

namespace synth {

double Automation::At(long sample) const {
  // The last segment that started at or before `sample`.
  auto it = std::upper_bound(segments_.begin(), segments_.end(), sample,
                             [](long s, const Segment& segment) { return s < segment.start; });
  if (it == segments_.begin()) return initial_;
  const Segment& segment = *(it - 1);
  if (sample >= segment.end) return segment.to;
  // For example, sample 150 in a ramp from 100 to 200 gives t = 0.5.
  const double t = static_cast<double>(sample - segment.start) /
                   static_cast<double>(segment.end - segment.start);
  return segment.from + (segment.to - segment.from) * t;
}

}  // namespace synth
