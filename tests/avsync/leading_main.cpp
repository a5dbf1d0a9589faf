// The program exactly as users run it (dialog, show, its own sound output), but
// every frame is drawn for the music VOSTREL_LEAD_MS ahead of what the output
// reports heard: a picture with a known lead, for the outside meter to read
// back.
#include "app/run_sequence.h"
#include "demo/demo.h"
#include "platform/audio.h"

namespace {

class LeadingAudio : public platform::AudioSystem {
 public:
  explicit LeadingAudio(platform::AudioSystem& real) : real_(real) {}
  bool Init(int device, int rate) override { return real_.Init(device, rate); }
  platform::AudioStream CreateStream(std::span<const std::uint8_t> bytes) override {
    return real_.CreateStream(bytes);
  }
  void SetVolume(platform::AudioStream stream, int percent) override {
    real_.SetVolume(stream, percent);
  }
  void Play(platform::AudioStream stream, bool restart) override { real_.Play(stream, restart); }
  std::uint64_t Position(platform::AudioStream stream) override {
    const std::uint64_t heard = real_.Position(stream);
    // Only once the music is heard: a lead before it starts would be a jump.
    return heard > 0 ? heard + kLeadBytes : 0;
  }
  double BytesToSeconds(platform::AudioStream stream, std::uint64_t bytes) override {
    return real_.BytesToSeconds(stream, bytes);
  }
  int IsActive(platform::AudioStream stream) override { return real_.IsActive(stream); }

 private:
  // 16-bit stereo at 44100 Hz.
  static constexpr std::uint64_t kLeadBytes = VOSTREL_LEAD_MS * 441 / 10 * 4;
  platform::AudioSystem& real_;
};

}  // namespace

int main() {
  LeadingAudio audio(platform::Audio());
  platform::SetAudioSystem(&audio);
  return RunProgram(ShowHooks());
}
