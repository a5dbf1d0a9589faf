#pragma once
// MPEG audio decoded from memory with libmpg123, gapless: the encoder's delay and
// padding are cut, so the decoded length equals the length of the source that
// was encoded, and positions in the music mean the same as in its source.

#include <cstdint>
#include <optional>
#include <span>

#include "platform/portable/pcm.h"

namespace platform {

// True when the bytes start like an MP3 file (an ID3v2 tag or a frame header).
bool LooksLikeMp3(std::span<const std::uint8_t> bytes);

// The whole stream as 16-bit samples; nothing when it cannot be decoded.
std::optional<Pcm> DecodeMp3(std::span<const std::uint8_t> bytes);

}  // namespace platform
