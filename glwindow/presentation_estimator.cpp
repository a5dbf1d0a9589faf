#include "glwindow/presentation_estimator.h"

#include <algorithm>
#include <cmath>

namespace {

// Refresh rates outside these are taken as unknown.
constexpr double kLowestRefreshHz = 20;
constexpr double kHighestRefreshHz = 500;
// A swap that returns within this part of a period of a grid time is on the grid.
constexpr double kOnGridFraction = 1.0 / 8;
// Swaps further than this part of a period from the grid do not move it.
constexpr double kOutlierFraction = 1.0 / 4;
// How much of each swap's distance from the grid the grid moves by.
constexpr double kPhaseGain = 0.25;
// Of the last kHistory swaps, this many on the grid lock it; below half, it is lost.
constexpr int kLockOn = 12;
constexpr int kLockOff = 8;
// After this many swaps in a row off the grid, the grid starts again from the last.
constexpr int kRestartAfter = 4;
// How fast a change of method is taken in.
constexpr double kSlewNsPerFrame = 0.5e6;

template <std::size_t N>
double Median(const std::array<double, N>& values, int count) {
  std::array<double, N> sorted = values;
  const int n = std::min<int>(count, static_cast<int>(N));
  std::nth_element(sorted.begin(), sorted.begin() + n / 2, sorted.begin() + n);
  return sorted[static_cast<std::size_t>(n / 2)];
}

}  // namespace

void PresentationEstimator::SetRefresh(double hz) {
  // Some drivers report 0 or 1 for "the hardware's default": not a refresh.
  reported_period_ns_ = hz >= kLowestRefreshHz && hz <= kHighestRefreshHz ? 1e9 / hz : 0;
  if (reported_period_ns_ > 0 && std::abs(reported_period_ns_ - period_ns_) > 1e3) {
    period_ns_ = reported_period_ns_;
    grid_valid_ = false;
    locked_ = false;
    on_grid_.fill(false);
  }
}

double PresentationEstimator::FrameBegins(std::uint64_t now, std::uint64_t presentation) {
  begun_ns_ = now;
  begun_ = true;
  Method method = Method::None;
  const double raw = RawLead(now, presentation, method);
  if (method != method_) {
    // Carry on from the lead handed out last and take the difference in slowly.
    bias_ns_ = method_ == Method::None ? -raw : lead_ns_ - raw;
    method_ = method;
  }
  bias_ns_ = bias_ns_ > 0 ? std::max(0.0, bias_ns_ - kSlewNsPerFrame)
                          : std::min(0.0, bias_ns_ + kSlewNsPerFrame);
  lead_ns_ = std::max(0.0, raw + bias_ns_);
  return lead_ns_;
}

double PresentationEstimator::RawLead(std::uint64_t now, std::uint64_t presentation,
                                      Method& method) const {
  const int n = std::min(frames_, kHistory);
  if (presentation != 0) {
    method = Method::WindowSystem;
    return presentation > now ? static_cast<double>(presentation - now) : 0.0;
  }
  if (locked_ && grid_valid_) {
    // The first refresh after the render is done.
    method = Method::Grid;
    const double done = static_cast<double>(now) + Median(render_ns_, n);
    const double ticks = std::ceil((done - grid_ns_) / period_ns_);
    return grid_ns_ + ticks * period_ns_ - static_cast<double>(now);
  }
  if (n >= 3) {
    method = Method::FrameLength;
    return Median(length_ns_, n);
  }
  method = Method::None;
  return 0.0;
}

void PresentationEstimator::Swapped(std::uint64_t called, std::uint64_t returned) {
  if (!begun_ || returned < begun_ns_ || called < begun_ns_) {
    begun_ = false;
    return;
  }
  begun_ = false;
  const auto slot = static_cast<std::size_t>(frames_ % kHistory);
  render_ns_[slot] = static_cast<double>(called - begun_ns_);
  length_ns_[slot] = static_cast<double>(returned - begun_ns_);
  const double back = static_cast<double>(returned);
  interval_ns_[slot] = last_return_ns_ >= 0 ? back - last_return_ns_ : 0;
  last_return_ns_ = back;
  ++frames_;
  UpdatePeriod();
  // Swaps that come much quicker than the refresh are not waiting for it
  // (vertical sync off on a display that reports its rate), however close one
  // falls to the grid: they would drag the grid along with them and lock it.
  const bool paced = interval_ns_[slot] >= (1 - kOutlierFraction) * period_ns_;
  if (paced || !grid_valid_) FollowGrid(back);
  on_grid_[slot] = false;
  if (paced && grid_valid_ && period_ns_ > 0) {
    const double error = back - grid_ns_;  // the grid was just moved to the nearest refresh
    on_grid_[slot] = std::abs(error) <= kOnGridFraction * period_ns_;
  }
  const int on = static_cast<int>(std::count(on_grid_.begin(), on_grid_.end(), true));
  if (!locked_ && on >= kLockOn) locked_ = true;
  if (locked_ && on < kLockOff) locked_ = false;
}

void PresentationEstimator::UpdatePeriod() {
  if (reported_period_ns_ > 0) return;
  // Unknown refresh: the usual time between swaps, should they turn out to be on a grid.
  const int n = std::min(frames_ - 1, kHistory);
  if (n < kHistory / 2) return;
  std::array<double, kHistory> intervals{};
  for (int i = 0; i < n; ++i) {
    intervals[static_cast<std::size_t>(i)] =
        interval_ns_[static_cast<std::size_t>((frames_ - 1 - i) % kHistory)];
  }
  const double period = Median(intervals, n);
  if (period <= 0) return;
  if (std::abs(period - period_ns_) > kOnGridFraction * period) {
    period_ns_ = period;
    grid_valid_ = false;
  }
}

void PresentationEstimator::FollowGrid(double returned) {
  if (period_ns_ <= 0) return;
  if (!grid_valid_) {
    grid_ns_ = returned;
    grid_valid_ = true;
    off_grid_in_a_row_ = 0;
    return;
  }
  const double ticks = std::round((returned - grid_ns_) / period_ns_);
  const double nearest = grid_ns_ + ticks * period_ns_;
  const double error = returned - nearest;
  if (std::abs(error) > kOutlierFraction * period_ns_) {
    // A swap off the grid leaves it where it was, unless the grid is gone.
    grid_ns_ = nearest;
    if (++off_grid_in_a_row_ >= kRestartAfter) grid_ns_ = returned, off_grid_in_a_row_ = 0;
    return;
  }
  off_grid_in_a_row_ = 0;
  grid_ns_ = nearest + kPhaseGain * error;
}
