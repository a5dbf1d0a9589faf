#include "platform/win32/acm_reader.h"

#include <algorithm>
#include <cstring>

namespace platform {
namespace {

// Calls in a row that take and give nothing before the codec is taken to be
// stuck (damage it cannot get past): the stream then ends there.
constexpr int kIdleCalls = 4;

}  // namespace

AcmReader::AcmReader(std::span<const std::uint8_t> bytes, const Mp3Layout& layout,
                     std::unique_ptr<AcmCodec> codec)
    : bytes_(bytes), layout_(layout), codec_(std::move(codec)) {}

bool AcmReader::Open() {
  phase_ = Phase::kDone;
  std::uint32_t outputSize = 0;
  if (!codec_->Open(layout_, kInputChunk, outputSize)) return false;
  input_.resize(kInputChunk);
  output_.resize(outputSize);

  // The Info frame holds no audio: the codec starts at the frame after it.
  next_ = layout_.firstFrame;
  if (layout_.hasInfoFrame) {
    const std::uint8_t padding = (bytes_[next_ + 2] >> 1) & 1;
    next_ += layout_.frameBytes + padding;
  }
  pending_ = 0;
  idle_ = 0;
  out_at_ = out_count_ = 0;
  failed_ = false;
  phase_ = Phase::kRun;
  return true;
}

// One conversion call over the first `length` pending bytes; its PCM waits in output_.
bool AcmReader::Convert(std::uint32_t length, std::uint32_t flags, std::uint32_t& taken) {
  out_at_ = out_count_ = 0;
  taken = 0;
  std::uint32_t produced = 0;
  if (!codec_->Convert(std::span(input_).first(length), output_, flags, taken, produced)) {
    return false;
  }
  taken = std::min(taken, length);
  out_count_ = std::min<std::size_t>(produced, output_.size()) / sizeof(std::int16_t);
  std::memmove(input_.data(), input_.data() + taken, pending_ - taken);
  pending_ -= taken;
  return true;
}

bool AcmReader::Step() {
  if (phase_ == Phase::kDone) return false;
  std::uint32_t taken = 0;
  if (phase_ == Phase::kEnd) {
    // The last input with the end flag: the codec gives what it still holds.
    // One that gives more than a call's room is asked again.
    if (!Convert(pending_, AcmCodec::kEnd, taken)) {
      phase_ = Phase::kDone;  // the tail the codec kept is short; it is silence
      return true;
    }
    if (pending_ == 0 || (taken == 0 && out_count_ == 0) || ++idle_ > 64) phase_ = Phase::kDone;
    return true;
  }
  const std::size_t fresh =
      std::min<std::size_t>(kInputChunk - pending_, bytes_.size() - std::min(next_, bytes_.size()));
  if (fresh > 0) std::memcpy(input_.data() + pending_, bytes_.data() + next_, fresh);
  next_ += fresh;
  pending_ += static_cast<std::uint32_t>(fresh);
  const bool last = next_ >= bytes_.size();
  // Once all input is in, its last frame is kept for the end call.
  const std::uint32_t held =
      last ? std::min<std::uint32_t>(pending_, static_cast<std::uint32_t>(layout_.frameBytes + 1))
           : 0;
  if (pending_ - held == 0) {
    phase_ = Phase::kEnd;
    idle_ = 0;
    return true;
  }
  if (!Convert(pending_ - held, AcmCodec::kBlockAlign, taken)) {
    failed_ = true;
    phase_ = Phase::kDone;
    return false;
  }
  // A call that gives output without taking input is progress (the codec
  // emptying what it holds); only calls that do neither count as stuck.
  idle_ = taken == 0 && out_count_ == 0 ? idle_ + 1 : 0;
  if (idle_ >= kIdleCalls) {
    phase_ = Phase::kEnd;
    idle_ = 0;
  }
  return true;
}

std::size_t AcmReader::Read(std::span<std::int16_t> out) {
  std::size_t n = 0;
  while (n < out.size()) {
    if (out_count_ > 0) {
      const std::size_t k = std::min(out_count_, out.size() - n);
      std::memcpy(out.data() + n, output_.data() + out_at_ * sizeof(std::int16_t),
                  k * sizeof(std::int16_t));
      out_at_ += k;
      out_count_ -= k;
      n += k;
    } else if (!Step()) {
      break;
    }
  }
  return n;
}

}  // namespace platform
