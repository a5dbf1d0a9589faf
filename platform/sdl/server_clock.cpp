#include "platform/sdl/server_clock.h"

#include <algorithm>
#include <limits>

namespace platform {
namespace {

// A fitted rate further off than this is a server that stood still or caught
// up within the fit, not a drifting clock.
constexpr double kMostOff = 0.01;
// A report this far below the line (in seconds) says the stream fell behind: a
// cycle the server dropped, or a stall. The line starts again from it, as the
// fit of the rate across such a step would tilt it.
constexpr double kBehindS = 0.005;

}  // namespace

void ServerClock::Report(std::uint64_t ns, double frame, bool playing) {
  last_frame_ = frame;
  bool starts = !have_ || !playing_ || ns < origin_ns_;
  if (!starts && playing) {
    const auto line = FrameAt(ns);
    starts = line && frame < *line - kBehindS * rate_;
  }
  have_ = true;
  playing_ = playing;
  if (!playing) return;
  if (starts) {
    origin_ns_ = ns;
    recent_.clear();
    n_ = sum_s_ = sum_f_ = sum_ss_ = sum_sf_ = span_s_ = 0;
  }
  const double s = static_cast<double>(ns - origin_ns_) / 1e9;
  // The fit is of what is left after the nominal rate, which keeps its sums small.
  const double off = frame - s * rate_;
  n_ += 1;
  sum_s_ += s;
  sum_f_ += off;
  sum_ss_ += s * s;
  sum_sf_ += s * off;
  span_s_ = std::max(span_s_, s);
  recent_.push_back({s, frame});
  while (recent_.front().s < s - static_cast<double>(kEnvelopeNs) / 1e9) recent_.pop_front();
}

double ServerClock::rate() const {
  const double nominal = rate_;
  if (span_s_ < static_cast<double>(kFitNs) / 1e9) return nominal;
  const double denominator = n_ * sum_ss_ - sum_s_ * sum_s_;
  if (denominator <= 0) return nominal;
  const double extra = (n_ * sum_sf_ - sum_s_ * sum_f_) / denominator;
  return nominal + std::clamp(extra, -kMostOff * nominal, kMostOff * nominal);
}

std::optional<double> ServerClock::FrameAt(std::uint64_t ns) const {
  if (!have_) return std::nullopt;
  if (!playing_ || recent_.empty()) return last_frame_;
  const double r = rate();
  // The line through the lowest recent report, at the fitted rate.
  double low = std::numeric_limits<double>::infinity();
  for (const Point& p : recent_) low = std::min(low, p.frame - p.s * r);
  const double s = (static_cast<double>(ns) - static_cast<double>(origin_ns_)) / 1e9;
  return low + s * r;
}

}  // namespace platform
