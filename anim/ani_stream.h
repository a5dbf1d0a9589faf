#pragma once
// The bytes of one animation with a movable read position. Every read is
// checked: an animation file is untrusted input, and a read that would run past
// either end raises "Stream read error" instead of touching memory it does not own.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

class StreamReadError : public std::runtime_error {
 public:
  StreamReadError() : std::runtime_error("Stream read error") {}
};

class AniStream {
 public:
  AniStream() = default;
  explicit AniStream(std::vector<std::uint8_t> Bytes) : bytes_(std::move(Bytes)) {}

  // Any position may be set, even outside the data (a malformed header asks
  // for that); only reading from there fails.
  void Seek(std::int64_t Position) { position_ = Position; }
  std::int64_t Position() const { return position_; }
  std::int64_t Size() const { return static_cast<std::int64_t>(bytes_.size()); }
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

  // A little-endian signed 32-bit value; the position moves past it.
  std::int32_t ReadInt32() {
    if (position_ < 0 || position_ > Size() - 4) throw StreamReadError();
    const std::uint8_t* p = bytes_.data() + position_;
    position_ += 4;
    return static_cast<std::int32_t>(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 |
                                     std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24);
  }

 private:
  std::vector<std::uint8_t> bytes_;
  std::int64_t position_ = 0;
};
