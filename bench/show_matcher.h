#pragma once
// Reads the show's clock off a picture, as a viewer who knows the show would:
// the picture is compared with the show rendered offline at every few
// milliseconds near the time it is expected, and the best match, refined
// between two renders, is the clock it shows. The jitter of the lines is rolled
// from a clock of the program's own and cannot be known from outside; the
// pictures are compared as box sums of cells larger than the jitter, where
// only the drawings' places, turns and fades count.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace bench {

// A picture reduced to box sums: each value is the sum of red, green and blue
// over one cell, `cells_x` by `cells_y` values, rows from the top.
struct CellPicture {
  int cells_x = 0, cells_y = 0;
  std::vector<std::uint16_t> sums;
  bool operator==(const CellPicture&) const = default;
};
// Reduces rows from the top, `stride` bytes a row, `pixel_bytes` a pixel whose
// first three are its colours in any order (RGB as read back, BGRX as an X
// screen holds it): the same reduction for a picture rendered offline and one
// seen on the screen. Cells of up to 9 pixels a side fit the sums.
CellPicture Reduce(const std::uint8_t* pixels, int width, int height, std::size_t stride,
                   int pixel_bytes, int cell);

struct ClockReading {
  double clock_ms = 0;  // the show's clock the picture shows
  double distinct = 0;  // how much worse the best match 12 ms or more away, relative
};

class ShowMatcher {
 public:
  // `render(clock_ms)` gives the show at that clock, reduced like the screen;
  // it is called with rising clocks only, once each, every `step_ms`.
  using Renderer = std::function<CellPicture(double clock_ms)>;
  ShowMatcher(Renderer render, double step_ms, double reach_ms);

  // Reads each picture, searched within `reach_ms` of its expected clock
  // (nothing where none is expected). Expected clocks must rise, but for
  // small steps back.
  std::vector<std::optional<ClockReading>> Read(
      const std::vector<const CellPicture*>& pictures,
      const std::vector<std::optional<double>>& expected_ms, double end_ms);

 private:
  Renderer render_;
  double step_ms_, reach_ms_;
};

// The sum of squared differences of two reduced pictures of one size.
double Distance(const CellPicture& a, const CellPicture& b);

}  // namespace bench
