// bleat OUT.wav: writes the sheep's bleat as an 8 kHz mono 16-bit WAV.
#include <cstdio>
#include <exception>

#include "tools/synth/bleat.h"
#include "tools/synth/wav.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bleat OUT.wav\n");
    return 2;
  }
  try {
    synth::WriteFile(argv[1], synth::EncodeWav(synth::SynthesizeBleat(), 1, synth::kBleatRate));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bleat: %s\n", error.what());
    return 1;
  }
  return 0;
}
