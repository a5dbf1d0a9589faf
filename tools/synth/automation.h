#pragma once
// The value of a ramped parameter (a track's level or brightness) at any sample
// of the song, from the ramps of the patterns in play order.
#include <vector>

namespace synth {

class Automation {
 public:
  explicit Automation(double initial) : initial_(initial) {}
  // Segments must be added in time order.
  void AddRamp(long start, long end, double from, double to) {
    segments_.push_back({start, end, from, to});
  }
  double At(long sample) const;

 private:
  struct Segment {
    long start, end;
    double from, to;
  };
  double initial_;
  std::vector<Segment> segments_;
};

}  // namespace synth
