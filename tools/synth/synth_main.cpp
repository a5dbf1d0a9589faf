// synth SCORE OUT.wav [TRACK]: renders the score to a 16-bit stereo WAV for the
// encoder; with a track name, that track alone, for balancing the mix.
#include <cstdio>
#include <exception>
#include <string>

#include "tools/input/bounded_file.h"
#include "tools/synth/render.h"
#include "tools/synth/score.h"
#include "tools/synth/wav.h"

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: synth SCORE OUT.wav [TRACK]\n");
    return 2;
  }
  try {
    const synth::Score score = synth::ParseScore(tools::ReadBoundedText(argv[1]));
    const std::vector<int16_t> pcm = synth::RenderScore(score, argc == 4 ? argv[3] : "");
    synth::WriteFile(argv[2], synth::EncodeWav(pcm, 2, score.sample_rate));
  } catch (const tools::InputError& error) {  // names the file itself
    std::fprintf(stderr, "synth: %s\n", error.what());
    return 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "synth: %s: %s\n", argv[1], error.what());
    return 1;
  }
  return 0;
}
