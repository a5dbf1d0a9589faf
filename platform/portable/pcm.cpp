#include "platform/portable/pcm.h"

#include <SDL.h>

#include <cstring>

namespace platform {

// SDL's converter keeps the exact frame count (rate ratio times the source frames),
// which the positions of a stream rely on; SDL_AudioStream loses frames at the end.
std::optional<std::vector<std::int16_t>> ToOutputFormat(Pcm pcm, int rate) {
  if (pcm.channels < 1 || pcm.channels > 2 || pcm.rate <= 0 || rate <= 0) return std::nullopt;
  if (pcm.channels == 2 && pcm.rate == rate) return std::move(pcm.samples);

  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(pcm.channels), pcm.rate,
                        AUDIO_S16SYS, 2, rate) < 0) {
    return std::nullopt;
  }
  const std::size_t in_bytes = pcm.samples.size() * sizeof(std::int16_t);
  if (in_bytes > static_cast<std::size_t>(INT32_MAX / (cvt.len_mult > 0 ? cvt.len_mult : 1))) {
    return std::nullopt;
  }
  std::vector<std::int16_t> buffer((in_bytes * cvt.len_mult + 1) / sizeof(std::int16_t));
  std::memcpy(buffer.data(), pcm.samples.data(), in_bytes);
  cvt.buf = reinterpret_cast<Uint8*>(buffer.data());
  cvt.len = static_cast<int>(in_bytes);
  if (SDL_ConvertAudio(&cvt) < 0) return std::nullopt;
  buffer.resize(static_cast<std::size_t>(cvt.len_cvt) / sizeof(std::int16_t) / 2 * 2);
  // The converter's working room is many times the result (about 1.3 MB for
  // the bleat's 0.3 MB), and a stream keeps its frames for the whole show.
  buffer.shrink_to_fit();
  return buffer;
}

}  // namespace platform
