#pragma once
// What the tests of the libpulse output share: the private server's sink, WAV
// files made on the spot, and a fixture whose output plays the tone fixture.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/resources.h"
#include "platform/sdl/pulse_audio.h"

namespace platform {

inline double NowMs() { return static_cast<double>(MonotonicNanos()) / 1e6; }
inline void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

inline std::string Sink() {
  const char* sink = std::getenv("VOSTREL_SINK");
  return sink ? sink : "";
}

// A 44.1 kHz stereo 16-bit WAV file of `frames` frames; `sample(i)` gives frame i
// as (left, right).
std::vector<std::uint8_t> Wav(std::uint32_t frames,
                              const std::function<std::pair<std::int16_t, std::int16_t>(
                                  std::uint32_t)>& sample);
// A 440 Hz tone.
std::vector<std::uint8_t> ToneWav(int seconds);
// Quiet noise (within +-peak), the same on every run, which places any stretch
// of a recording of it in the music.
std::vector<std::uint8_t> NoiseWav(int seconds, int peak);
// The same noise as frames.
std::vector<std::int16_t> NoiseFrames(int seconds, int peak);

class PulseAudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (Sink().empty()) GTEST_SKIP() << "needs tests/sound/pulse-session.sh or pipewire-session.sh";
    audio_ = std::make_unique<PulseAudio>();
    ASSERT_TRUE(audio_->Init(-1, 44100));
    music_ = audio_->CreateStream(FindResource("MP3_TONE"));
    ASSERT_NE(music_, 0u);
  }

  double PositionMs(AudioStream stream) {
    return audio_->BytesToSeconds(stream, audio_->Position(stream)) * 1000.0;
  }
  double PositionMs() { return PositionMs(music_); }

  // Plays, and waits until the music is heard: a loaded machine may take long.
  void PlayAndWaitHeard() {
    audio_->Play(music_, false);
    const double start = NowMs();
    while (PositionMs() <= 0 && NowMs() - start < 30000) SleepMs(5);
    ASSERT_GT(PositionMs(), 0) << "the music was never heard";
  }

  std::unique_ptr<PulseAudio> audio_;
  AudioStream music_ = 0;
};

}  // namespace platform
