#pragma once
// Which output frame a waveOut device is playing, from its answers to
// waveOutGetPosition and from the buffers it completes. Drivers differ: one
// answers in samples as asked, another in bytes or milliseconds, another in a
// format of no use here (SMPTE, MIDI, ticks) or with an error, and a device
// that goes away (a USB or Bluetooth one pulled out) stops answering and stops
// completing buffers. Whatever the driver answers, the position is widened
// past its 32 bits, carried forward between coarse steps by the monotonic
// clock (never past one buffer beyond the last count, never back), and reported
// stalled when nothing has moved for kStallMs, so the show ends as it does on
// Linux instead of hanging on one picture.

#include <cstdint>

namespace platform {

// One answer of the driver, its format as MMTIME's wType says.
struct WaveOutAnswer {
  enum class Format { kSamples, kBytes, kMilliseconds, kOther, kError };
  Format format = Format::kError;
  std::uint32_t value = 0;
};

class WaveOutClock {
 public:
  static constexpr int kStallMs = 2000;

  // `rate` frames a second of `blockAlign` bytes; buffers of `bufferFrames`.
  WaveOutClock(int rate, int blockAlign, std::uint32_t bufferFrames)
      : rate_(rate), blockAlign_(blockAlign), bufferFrames_(bufferFrames) {}

  // Playing starts at `now_ns` (the device's count is 0 there).
  void Start(std::uint64_t now_ns);
  // The device handed back `frames` more frames (completed buffers).
  void OnCompleted(std::uint64_t frames, std::uint64_t now_ns);
  // The frame heard at `now_ns`, given the driver's answer at that time.
  double Heard(const WaveOutAnswer& answer, std::uint64_t now_ns);
  // True when neither the driver's count nor the completed buffers moved for kStallMs.
  bool Stalled(std::uint64_t now_ns) const;

 private:
  // The device's count in frames, widened; false when the answer gives none.
  bool DeviceFrames(const WaveOutAnswer& answer, std::uint64_t& frames);

  int rate_;
  int blockAlign_;
  std::uint32_t bufferFrames_;
  WaveOutAnswer::Format lastFormat_ = WaveOutAnswer::Format::kError;
  std::uint32_t lastRaw_ = 0;
  std::uint64_t wideRaw_ = 0;      // the raw count of lastFormat_, past 32 bits
  std::uint64_t completed_ = 0;    // frames of the buffers handed back
  std::uint64_t completedNs_ = 0;  // when that last grew
  std::uint64_t device_ = 0;       // the driver's count in frames
  std::uint64_t deviceNs_ = 0;     // when that last grew
  bool deviceCounts_ = true;       // false once the count stood still while buffers completed
  double heard_ = 0;
  bool started_ = false;
};

}  // namespace platform
