#pragma once
// MPEG audio decoded from memory, gapless: the encoder's delay and padding are
// cut, so the decoded length equals the length of the source that was encoded,
// and positions in the music mean the same as in its source. Each backend
// decodes with its own codec.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "platform/portable/decode_ahead.h"
#include "platform/portable/pcm.h"

namespace platform {

// True when the bytes start like an MP3 file (an ID3v2 tag or a frame header).
bool LooksLikeMp3(std::span<const std::uint8_t> bytes);

// The whole stream as 16-bit samples; nothing when it cannot be decoded.
std::optional<Pcm> DecodeMp3(std::span<const std::uint8_t> bytes);

// The same frames as DecodeMp3 gives, decoded as they are asked for, when the
// stream is stereo at `rate` and its exact length is known from its header
// without decoding (an Info frame with the encoder's delay and padding, over
// the whole file). Nothing otherwise: such a stream is decoded whole.
std::unique_ptr<FrameDecoder> OpenMp3Frames(std::span<const std::uint8_t> bytes, int rate);

}  // namespace platform
