/*
 * Forwards each call to a clock-timed AudioMixer, giving it the caller-set time converted to
 * output frames as the moment the call is heard; positions and lengths come back as frames times
 * kBytesPerFrame.
 */
#include "platform/portable/virtual_audio.h"

namespace platform {

bool VirtualAudio::Init(int /*device*/, int rate) {
  // A rate of 0 or less keeps the current one, 44100 at first; the device is ignored.
  if (rate > 0) mixer_.set_rate(rate);
  return true;
}

AudioStream VirtualAudio::CreateStream(std::span<const std::uint8_t> bytes) {
  auto source = OpenStream(bytes, mixer_.rate());
  return source ? mixer_.AddSource(std::move(*source)) : 0;
}

void VirtualAudio::SetVolume(AudioStream stream, int percent) { mixer_.SetVolume(stream, percent); }

void VirtualAudio::Play(AudioStream stream, bool restart) { mixer_.Play(stream, restart, Heard()); }

std::uint64_t VirtualAudio::Position(AudioStream stream) {
  return mixer_.PositionFrames(stream, Heard()) * kBytesPerFrame;
}

double VirtualAudio::BytesToSeconds(AudioStream stream, std::uint64_t bytes) {
  if (!mixer_.Known(stream)) return -1;
  return static_cast<double>(bytes) / kBytesPerFrame / mixer_.rate();
}

int VirtualAudio::IsActive(AudioStream stream) { return mixer_.IsActive(stream, Heard()); }

std::uint64_t VirtualAudio::Length(AudioStream stream) const {
  return mixer_.Frames(stream) * kBytesPerFrame;
}

}  // namespace platform
