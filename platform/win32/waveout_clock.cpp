#include "platform/win32/waveout_clock.h"

#include <algorithm>

namespace platform {

void WaveOutClock::Start(std::uint64_t now_ns) {
  *this = WaveOutClock(rate_, blockAlign_, bufferFrames_);
  started_ = true;
  completedNs_ = deviceNs_ = now_ns;
}

void WaveOutClock::OnCompleted(std::uint64_t frames, std::uint64_t now_ns) {
  if (frames == 0) return;
  completed_ += frames;
  completedNs_ = now_ns;
}

bool WaveOutClock::DeviceFrames(const WaveOutAnswer& answer, std::uint64_t& frames) {
  using Format = WaveOutAnswer::Format;
  if (answer.format == Format::kOther || answer.format == Format::kError) return false;
  if (answer.format != lastFormat_) {
    // A driver that changes its format starts its count afresh for us.
    lastFormat_ = answer.format;
    wideRaw_ = answer.value;
  } else {
    wideRaw_ += static_cast<std::uint32_t>(answer.value - lastRaw_);  // wraps in 32 bits
  }
  lastRaw_ = answer.value;
  switch (answer.format) {
    case Format::kSamples:
      frames = wideRaw_;
      break;
    case Format::kBytes:
      frames = wideRaw_ / static_cast<std::uint64_t>(blockAlign_);
      break;
    default:  // milliseconds
      frames = wideRaw_ * static_cast<std::uint64_t>(rate_) / 1000;
      break;
  }
  return true;
}

double WaveOutClock::Heard(const WaveOutAnswer& answer, std::uint64_t now_ns) {
  if (!started_) return 0;
  // The driver's count says what is heard; the buffers it hands back are
  // taken ahead of that, so they stand in only while the driver gives no
  // count, or a count that stands still while they go on.
  std::uint64_t device = 0;
  const bool answered = DeviceFrames(answer, device);
  if (answered && device > device_) {
    device_ = device;
    deviceNs_ = now_ns;
  }
  const auto still = static_cast<std::uint64_t>(kStallMs) * 1'000'000;
  if (now_ns > deviceNs_ && now_ns - deviceNs_ > still && completedNs_ > deviceNs_) {
    deviceCounts_ = false;
  }
  const bool byDevice = answered && deviceCounts_;
  const std::uint64_t count = byDevice ? device_ : completed_;
  const std::uint64_t countNs = byDevice ? deviceNs_ : completedNs_;
  // Between steps of the count, the clock carries it on, but only as far as a
  // buffer: a count that stands still is not run past by much.
  const double elapsed = now_ns > countNs ? static_cast<double>(now_ns - countNs) : 0.0;
  const double carried = std::min(elapsed * rate_ / 1e9, static_cast<double>(bufferFrames_));
  heard_ = std::max(heard_, static_cast<double>(count) + carried);
  return heard_;
}

bool WaveOutClock::Stalled(std::uint64_t now_ns) const {
  const std::uint64_t moved = std::max(deviceNs_, completedNs_);
  return started_ && now_ns > moved &&
         now_ns - moved > static_cast<std::uint64_t>(kStallMs) * 1'000'000;
}

}  // namespace platform
