#include <cstring>

#include "platform/portable/mp3_decoder.h"

namespace platform {

// Shared by every backend's decoder: the header check is the file format's, not
// the codec's.
bool LooksLikeMp3(std::span<const std::uint8_t> bytes) {
  if (bytes.size() >= 3 && std::memcmp(bytes.data(), "ID3", 3) == 0) return true;
  // Frame sync, a known MPEG version, a layer, a bit-rate index other than
  // "bad" and a sample-rate index other than "reserved".
  return bytes.size() >= 4 && bytes[0] == 0xFF && (bytes[1] & 0xE0) == 0xE0 &&
         (bytes[1] & 0x18) != 0x08 && (bytes[1] & 0x06) != 0 && (bytes[2] & 0xF0) != 0xF0 &&
         (bytes[2] & 0x0C) != 0x0C;
}

}  // namespace platform
