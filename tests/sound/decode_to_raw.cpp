// Writes a music or effect file as the audio layer decodes it (16-bit stereo at
// 44100 Hz, raw little-endian), for the playback tests to compare a recording
// against and for their control to play.
//
//   decode_to_raw IN.mp3|IN.wav OUT.raw
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/portable/audio_mixer.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s IN OUT.raw\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
  const auto frames = platform::DecodeStream(bytes, 44100);
  if (!frames) {
    std::fprintf(stderr, "%s: cannot decode\n", argv[1]);
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary);
  out.write(reinterpret_cast<const char*>(frames->data()),
            static_cast<std::streamsize>(frames->size() * sizeof(std::int16_t)));
  return out ? 0 : 1;
}
