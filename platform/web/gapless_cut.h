#pragma once
// Where the music starts and how long it lasts in what a browser decoded.
// Chromium cuts the encoder's delay and padding as the Info frame gives them;
// a browser that does not keeps them around the music, with or without the
// decoder's own delay in front. Our reading of the Info frame says which.

#include <cstdint>
#include <span>

namespace platform::web {

struct PlayedPart {
  std::uint64_t offset = 0;  // frames to skip at the start
  std::uint64_t frames = 0;  // frames to play from there
};

// `decodedFrames` at `rate` Hz, decoded from `bytes`. Anything that is not an
// MP3 with an Info frame is played whole.
PlayedPart GaplessCut(std::span<const std::uint8_t> bytes, std::uint64_t decodedFrames, int rate);

// The length of the music from its Info frame alone, in frames at `rate`; 0
// when the bytes do not say.
std::uint64_t InfoFrameLength(std::span<const std::uint8_t> bytes, int rate);

}  // namespace platform::web
