#include "bench/show_matcher.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace bench {
namespace {

// A white line a pixel wide across an 8-pixel cell, in its sum of red, green
// and blue.
constexpr std::int32_t kLineInCell = 8 * 3 * 255;
// A match this far from the best one counts as another reading.
constexpr double kElsewhereMs = 12;
// Renders a coarse search steps over.
constexpr std::size_t kCoarse = 4;

}  // namespace

CellPicture Reduce(const std::uint8_t* pixels, int width, int height, std::size_t stride,
                   int pixel_bytes, int cell) {
  CellPicture out;
  out.cells_x = width / cell;
  out.cells_y = height / cell;
  out.sums.assign(static_cast<std::size_t>(out.cells_x) * out.cells_y, 0);
  for (int y = 0; y < out.cells_y * cell; ++y) {
    const std::uint8_t* row = pixels + static_cast<std::size_t>(y) * stride;
    std::uint16_t* sums = &out.sums[static_cast<std::size_t>(y / cell) * out.cells_x];
    for (int x = 0; x < out.cells_x * cell; ++x) {
      const std::uint8_t* pixel = row + static_cast<std::ptrdiff_t>(x) * pixel_bytes;
      sums[x / cell] += static_cast<std::uint16_t>(pixel[0] + pixel[1] + pixel[2]);
    }
  }
  return out;
}

double Distance(const CellPicture& a, const CellPicture& b) {
  // In integers, which the compiler vectorises: a whole show is millions of
  // these. A cell counts at most as much as a line through it that the other
  // picture lacks: a drawing shaken at random (which no render can match) then
  // weighs no more than its own cells, and the drawings that follow the clock
  // decide.
  std::int64_t sum = 0;
  const std::size_t n = std::min(a.sums.size(), b.sums.size());
  for (std::size_t i = 0; i < n; ++i) {
    const std::int32_t d =
        std::min(std::abs(static_cast<std::int32_t>(a.sums[i]) - b.sums[i]), kLineInCell);
    sum += static_cast<std::int64_t>(d) * d;
  }
  return static_cast<double>(sum);
}

ShowMatcher::ShowMatcher(Renderer render, double step_ms, double reach_ms)
    : render_(std::move(render)), step_ms_(step_ms), reach_ms_(reach_ms) {}

std::vector<std::optional<ClockReading>> ShowMatcher::Read(
    const std::vector<const CellPicture*>& pictures,
    const std::vector<std::optional<double>>& expected_ms, double end_ms) {
  std::vector<std::optional<ClockReading>> out(pictures.size());
  struct Render {
    double clock_ms;
    CellPicture picture;
  };
  std::deque<Render> renders;
  double next_ms = 0;
  std::vector<double> distances;
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    if (!expected_ms[i]) continue;
    const double from = std::max(0.0, *expected_ms[i] - reach_ms_);
    const double to = std::min(end_ms, *expected_ms[i] + reach_ms_);
    if (to <= from) continue;
    while (next_ms <= to) {
      renders.push_back({next_ms, render_(next_ms)});
      next_ms += step_ms_;
    }
    // Kept a little longer than needed: expected clocks may step back a little.
    while (!renders.empty() && renders.front().clock_ms < from - reach_ms_) renders.pop_front();
    std::size_t first = 0;
    while (first < renders.size() && renders[first].clock_ms < from) ++first;
    std::size_t last = first;
    while (last < renders.size() && renders[last].clock_ms <= to) ++last;
    const std::size_t count = last - first;
    if (count < 3) continue;
    // Coarse first, then every render near the best coarse one: the distance
    // falls smoothly towards the picture's clock, and a whole show has tens of
    // thousands of pictures.
    distances.assign(count, -1);
    const auto at = [&](std::size_t k) {
      if (distances[k] < 0) distances[k] = Distance(*pictures[i], renders[first + k].picture);
      return distances[k];
    };
    std::size_t best = 0;
    for (std::size_t k = 0; k < count; k += kCoarse) {
      if (at(k) < at(best)) best = k;
    }
    const std::size_t lo = best >= kCoarse ? best - kCoarse : 0;
    const std::size_t hi = std::min(count - 1, best + kCoarse);
    for (std::size_t k = lo; k <= hi; ++k) {
      if (at(k) < at(best)) best = k;
    }
    double clock = renders[first + best].clock_ms;
    if (best > 0 && best + 1 < count) {
      // The distance near its least is a parabola in the clock.
      const double l = at(best - 1), m = at(best), r = at(best + 1);
      const double curve = l - 2 * m + r;
      if (curve > 0) clock += step_ms_ * std::clamp((l - r) / (2 * curve), -0.5, 0.5);
    }
    // The best match elsewhere: a picture that matches about as well at another
    // clock (a drawing shaken at random, one that stands still) says nothing.
    double elsewhere = -1;
    for (std::size_t k = 0; k < count; k += kCoarse) {
      const double apart = std::abs(renders[first + k].clock_ms - clock);
      if (apart >= kElsewhereMs && (elsewhere < 0 || at(k) < elsewhere)) elsewhere = at(k);
    }
    ClockReading reading;
    reading.clock_ms = clock;
    reading.distinct = elsewhere < 0 ? 0 : (elsewhere - at(best)) / (at(best) + 1.0);
    out[i] = reading;
  }
  return out;
}

}  // namespace bench
