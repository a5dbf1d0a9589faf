// Renders what the mixer makes of the test streams into a WAV file, to look at
// and listen to: the 4 s MP3 tone at full volume, and from 1 s on the 8 kHz
// effect tone at 60, mixed in device-sized chunks as the SDL callback does.
//
//   audio_mix_render out.wav [music-volume effect-volume]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "platform/portable/audio_mixer.h"
#include "platform/resources.h"

namespace {

void Put(std::ofstream& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 4) {
    std::fprintf(stderr, "usage: %s out.wav [music-volume effect-volume]\n", argv[0]);
    return 2;
  }
  constexpr int kRate = 44100;
  constexpr std::size_t kChunk = 1024;
  platform::AudioMixer mixer(kRate, platform::AudioMixer::Timing::kDevice);
  const auto music = mixer.Add(*platform::DecodeStream(platform::FindResource("MP3_TONE"), kRate));
  const auto effect = mixer.Add(*platform::DecodeStream(platform::FindResource("WAV_TONE"), kRate));
  mixer.SetVolume(music, argc == 4 ? std::atoi(argv[2]) : 100);
  mixer.SetVolume(effect, argc == 4 ? std::atoi(argv[3]) : 60);
  mixer.Play(music, false, 0);

  std::vector<std::int16_t> mixed;
  std::vector<std::int16_t> chunk(kChunk * 2);
  std::vector<std::int32_t> scratch(kChunk * 2);
  for (std::uint64_t handed = 0; handed < 5 * kRate; handed += kChunk) {
    if (handed >= kRate && handed < kRate + kChunk) mixer.Play(effect, false, 0);
    mixer.Render(chunk, scratch, handed);
    mixed.insert(mixed.end(), chunk.begin(), chunk.end());
  }

  std::ofstream out(argv[1], std::ios::binary);
  const auto data_bytes = static_cast<std::uint32_t>(mixed.size() * 2);
  out.write("RIFF", 4);
  Put(out, 36 + data_bytes, 4);
  out.write("WAVEfmt ", 8);
  Put(out, 16, 4);
  Put(out, 1, 2);
  Put(out, 2, 2);
  Put(out, kRate, 4);
  Put(out, kRate * 4, 4);
  Put(out, 4, 2);
  Put(out, 16, 2);
  out.write("data", 4);
  Put(out, data_bytes, 4);
  for (std::int16_t sample : mixed) Put(out, static_cast<std::uint16_t>(sample), 2);
  return out ? 0 : 1;
}
