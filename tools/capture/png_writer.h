#pragma once
// Writes 8-bit RGB images as PNG files.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The PNG bytes of a width x height image given as RGB rows from top to bottom.
std::vector<std::uint8_t> EncodePng(int width, int height, std::span<const std::uint8_t> rgb);

// Throws std::runtime_error when the file cannot be written.
void WritePng(const std::string& path, int width, int height, std::span<const std::uint8_t> rgb);
