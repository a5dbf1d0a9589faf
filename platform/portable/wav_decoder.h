#pragma once
// PCM WAV (RIFF) files: 8 or 16 bits, mono or stereo, any rate. Every size read
// from the file is checked against the bytes that are really there.

#include <cstdint>
#include <optional>
#include <span>

#include "platform/portable/pcm.h"

namespace platform {

bool LooksLikeWav(std::span<const std::uint8_t> bytes);

// The samples as 16-bit; nothing when the header is damaged or the format is
// not plain PCM. A data chunk that claims more bytes than the file holds gives
// the whole frames that are there.
std::optional<Pcm> DecodeWav(std::span<const std::uint8_t> bytes);

}  // namespace platform
