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
    const std::int32_t value = ReadAt(bytes_.data(), Size(), position_);
    position_ += 4;
    return value;
  }

  // The same checked reads for a tight loop. A cursor is a local value, so its
  // position stays in a register; the stream's own position lives in memory and
  // has to be stored and reloaded around every call the loop makes (the renderer
  // calls into GL between reads). Seek the stream to the cursor's position
  // afterwards where the stream must end up where the reads did.
  class Cursor {
   public:
    Cursor(const std::uint8_t* bytes, std::int64_t size, std::int64_t position)
        : bytes_(bytes), size_(size), position_(position) {}
    std::int32_t ReadInt32() {
      const std::int32_t value = ReadAt(bytes_, size_, position_);
      position_ += 4;
      return value;
    }
    std::int64_t Position() const { return position_; }

   private:
    const std::uint8_t* bytes_;
    std::int64_t size_;
    std::int64_t position_;
  };
  Cursor CursorAt(std::int64_t Position) const { return Cursor(bytes_.data(), Size(), Position); }

 private:
  static std::int32_t ReadAt(const std::uint8_t* bytes, std::int64_t size, std::int64_t position) {
    if (position < 0 || position > size - 4) throw StreamReadError();
    const std::uint8_t* p = bytes + position;
    return static_cast<std::int32_t>(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 |
                                     std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24);
  }

  std::vector<std::uint8_t> bytes_;
  std::int64_t position_ = 0;
};
