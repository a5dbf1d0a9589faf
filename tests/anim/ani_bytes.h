#pragma once
// Builds animation bytes in a test: values as little-endian 32-bit integers,
// and the usual header (first-frame offset 32, then the unread filler bytes).

#include <cstdint>
#include <vector>

namespace anitest {

using Bytes = std::vector<std::uint8_t>;

inline Bytes Values(const std::vector<std::int32_t>& values) {
  Bytes out;
  for (std::int32_t value : values) {
    const auto u = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) out.push_back(std::uint8_t(u >> shift));
  }
  return out;
}

inline Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// 12 zero bytes, then the double 1.0, as every shipped drawing has them.
inline Bytes Filler() { return Bytes(18, 0) + Bytes{0xF0, 0x3F}; }

// A whole animation with the body at offset 32.
inline Bytes Ani(std::int32_t width, std::int32_t height, const std::vector<std::int32_t>& body) {
  return Values({32, width, height}) + Filler() + Values(body);
}

}  // namespace anitest
