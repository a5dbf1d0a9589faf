#pragma once
// Reading a file that a user named: it must be a regular file no larger than
// its format can hold. A device, a FIFO or a directory is refused before a byte
// is read, and a file that grows while it is read stops at one byte past the
// limit, so neither /dev/zero nor a runaway writer can fill the memory.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace tools {

// what() is one line: "PATH: reason".
struct InputError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct InputLimits {
  std::uint64_t most = 0;   // bytes the format can hold at most
  std::uint64_t least = 0;  // fewer bytes than this cannot be one
  const char* kind = "";    // "an animation file", for the messages
};

// Text sources (drawings, fonts, the score) have no size in their format; the
// largest shipped one is under 20 KB, so this leaves a thousandfold room.
inline constexpr InputLimits kTextSource{16u << 20, 1, "a text source"};

// The whole file; throws InputError.
std::vector<std::uint8_t> ReadBoundedFile(const std::string& path, const InputLimits& limits);
std::string ReadBoundedText(const std::string& path, const InputLimits& limits = kTextSource);

}  // namespace tools
