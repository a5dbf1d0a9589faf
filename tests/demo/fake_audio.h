#pragma once
// An audio system whose music position a test sets by hand. It hands out stream
// handles 1, 2, ... and records what was done to each.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/audio.h"

class FakeAudio : public platform::AudioSystem {
 public:
  // 44.1 kHz stereo 16-bit, as the decoded music.
  static constexpr double kBytesPerSecond = 44100.0 * 4.0;

  struct Stream {
    const std::uint8_t* Data = nullptr;  // the bytes as handed over: never copied
    std::size_t Size = 0;
    int Volume = 100;
    int PlayCalls = 0;
    int State = platform::kAudioStopped;
    std::uint64_t Bytes = 0;  // position
  };

  bool Init(int device, int rate) override {
    InitCalls.push_back({device, rate});
    return true;
  }
  platform::AudioStream CreateStream(std::span<const std::uint8_t> bytes) override {
    if (RefuseNext > 0) {
      --RefuseNext;
      return 0;  // as a system without the codec for these bytes
    }
    Streams.push_back({bytes.data(), bytes.size()});
    return static_cast<platform::AudioStream>(Streams.size());
  }
  void SetVolume(platform::AudioStream stream, int percent) override {
    At(stream).Volume = percent;
  }
  void Play(platform::AudioStream stream, bool restart) override {
    Stream& s = At(stream);
    ++s.PlayCalls;
    if (restart) s.Bytes = 0;
    s.State = platform::kAudioPlaying;
  }
  std::uint64_t Position(platform::AudioStream stream) override {
    return stream == 0 ? 0 : At(stream).Bytes;
  }
  double BytesToSeconds(platform::AudioStream, std::uint64_t bytes) override {
    return static_cast<double>(bytes) / kBytesPerSecond;
  }
  int IsActive(platform::AudioStream stream) override {
    return stream == 0 ? platform::kAudioStopped : At(stream).State;
  }

  // Sets a stream's position to `ms` (whole bytes of 4-byte frames, so that
  // multiples of 10 ms come back exactly).
  void SetPositionMs(platform::AudioStream stream, double ms) {
    At(stream).Bytes = static_cast<std::uint64_t>(ms * 44.1 + 0.5) * 4;
  }

  Stream& At(platform::AudioStream stream) { return Streams.at(stream - 1); }

  struct InitCall {
    int Device, Rate;
  };
  std::vector<InitCall> InitCalls;
  std::vector<Stream> Streams;
  int RefuseNext = 0;  // this many streams are refused before any is made
};
