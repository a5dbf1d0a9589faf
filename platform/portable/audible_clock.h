#pragma once
// Which output frame the listener hears, from the device callback's accounting:
// at a callback, everything handed before it is either heard already or still in
// the device buffer, so the frame heard is the frames handed so far less that
// buffer. Between callbacks the monotonic clock carries it forward, but never
// past what the next callback will find, so the answer neither runs ahead of the
// speaker nor moves in steps of a callback, and never goes back.

#include <cstdint>

namespace platform {

class AudibleClock {
 public:
  AudibleClock(int rate, std::uint32_t device_frames)
      : rate_(rate), device_frames_(device_frames) {}

  // At the start of a callback that will hand `frames` frames after the
  // `handed_before` handed so far.
  void OnCallback(std::uint64_t handed_before, std::uint32_t frames, std::uint64_t now_ns) {
    base_ = static_cast<double>(handed_before) - device_frames_;
    limit_ = base_ + frames;
    base_ns_ = now_ns;
    started_ = true;
  }

  // Output frame heard at `now_ns` (fractional; negative before the first frame).
  double Heard(std::uint64_t now_ns) {
    if (!started_) return heard_;
    const double elapsed = now_ns > base_ns_ ? static_cast<double>(now_ns - base_ns_) : 0.0;
    double heard = base_ + elapsed * rate_ / 1e9;
    if (heard > limit_) heard = limit_;
    if (heard > heard_) heard_ = heard;
    return heard_;
  }

 private:
  int rate_;
  double device_frames_;
  double base_ = 0;
  double limit_ = 0;
  std::uint64_t base_ns_ = 0;
  bool started_ = false;
  double heard_ = -1e18;
};

}  // namespace platform
