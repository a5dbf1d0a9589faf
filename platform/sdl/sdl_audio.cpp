#include "platform/sdl/sdl_audio.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/clock.h"

namespace platform {
namespace {

// Frames per callback: about 23 ms at 44.1 kHz, as a small callback keeps the
// music and the picture close, and a large one survives a busy machine.
constexpr Uint16 kCallbackFrames = 1024;

bool IsVirtualDriver(const char* name) {
  const std::string_view driver = name ? name : "";
  return driver.empty() || driver == "dummy" || driver == "disk";
}

}  // namespace

SdlAudio::SdlAudio(bool accept_any_driver) : accept_any_driver_(accept_any_driver) {}

SdlAudio::~SdlAudio() {
  if (device_) SDL_CloseAudioDevice(device_);
  if (sdl_audio_started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudio::Init(int /*device: always the default output*/, int rate) {
  if (initialised_) return true;
  initialised_ = true;
  if (rate <= 0) rate = 44100;
  mixer_.set_rate(rate);
  if (!OpenDevice(rate)) {
    mixer_.set_timing(AudioMixer::Timing::kClock);
    silent_start_ns_ = MonotonicNanos();
  }
  return true;
}

bool SdlAudio::OpenDevice(int rate) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  if (!accept_any_driver_ && IsVirtualDriver(SDL_GetCurrentAudioDriver())) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }

  SDL_AudioSpec wanted{};
  wanted.freq = rate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 2;
  wanted.samples = kCallbackFrames;
  wanted.callback = &SdlAudio::Callback;
  wanted.userdata = this;
  SDL_AudioSpec obtained{};
  // No changes allowed: the mixer delivers exactly this format, and SDL converts
  // for a device that wants another.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  if (device_ == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  sdl_audio_started_ = true;

  // The device keeps about two periods ahead of the speaker: the one playing
  // and the one written last.
  device_clock_ = std::make_unique<AudibleClock>(rate, 2u * obtained.samples);
  scratch_.resize(static_cast<std::size_t>(obtained.samples) * 2);
  mixer_.set_timing(AudioMixer::Timing::kDevice);
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlAudio::Callback(void* userdata, Uint8* out, int length) {
  auto* self = static_cast<SdlAudio*>(userdata);
  const auto frames = static_cast<std::uint32_t>(length / kBytesPerFrame);
  const std::size_t samples = std::min<std::size_t>(frames * 2, self->scratch_.size());
  self->device_clock_->OnCallback(self->handed_, frames, MonotonicNanos());
  self->mixer_.Render(std::span(reinterpret_cast<std::int16_t*>(out), samples), self->scratch_,
                      self->handed_);
  // A callback longer than the opened size (SDL never does this) is padded with silence.
  std::memset(out + samples * 2, 0, static_cast<std::size_t>(length) - samples * 2);
  self->handed_ += frames;
}

double SdlAudio::Heard() {
  if (device_) return device_clock_->Heard(MonotonicNanos());
  if (!initialised_) return 0;
  return static_cast<double>(MonotonicNanos() - silent_start_ns_) * mixer_.rate() / 1e9;
}

AudioStream SdlAudio::CreateStream(std::span<const std::uint8_t> bytes) {
  auto source = OpenStream(bytes, mixer_.rate());
  if (!source) return 0;
  Lock lock(device_);
  return mixer_.AddSource(std::move(*source));
}

void SdlAudio::SetVolume(AudioStream stream, int percent) {
  Lock lock(device_);
  mixer_.SetVolume(stream, percent);
}

void SdlAudio::Play(AudioStream stream, bool restart) {
  Lock lock(device_);
  mixer_.Play(stream, restart, Heard());
}

std::uint64_t SdlAudio::Position(AudioStream stream) {
  Lock lock(device_);
  return mixer_.PositionFrames(stream, Heard()) * kBytesPerFrame;
}

double SdlAudio::BytesToSeconds(AudioStream stream, std::uint64_t bytes) {
  Lock lock(device_);
  if (!mixer_.Known(stream)) return -1;
  return static_cast<double>(bytes) / kBytesPerFrame / mixer_.rate();
}

int SdlAudio::IsActive(AudioStream stream) {
  Lock lock(device_);
  return mixer_.IsActive(stream, Heard());
}

}  // namespace platform
