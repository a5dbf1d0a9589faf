#pragma once
// Writes 16-bit stereo PCM as a WAV file, the soundtrack handed to ffmpeg.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The bytes of a WAV file holding interleaved stereo `samples` at `rate` Hz.
std::vector<std::uint8_t> EncodeWav(int rate, std::span<const std::int16_t> samples);

// Throws std::runtime_error when the file cannot be written.
void WriteWav(const std::string& path, int rate, std::span<const std::int16_t> samples);
