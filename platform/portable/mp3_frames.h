#pragma once
// What the start of an MP3 file says about the whole: the first frame's format
// and, from the LAME/Xing "Info" frame that encoders put first, how many audio
// frames follow and how many samples the encoder added before (delay) and
// after (padding) the source. A codec that decodes every frame gives back
// delay + source + padding samples, shifted by the decoder's own delay.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace platform {

struct Mp3Layout {
  std::size_t firstFrame = 0;  // offset of the first frame (after any ID3v2 tag)
  int rate = 0;
  int channels = 0;
  int bitrateKbps = 0;
  std::size_t frameBytes = 0;     // of the first frame, without its padding byte
  int samplesPerFrame = 0;        // 1152 for MPEG-1 Layer III, 576 for MPEG-2/2.5
  bool hasInfoFrame = false;      // the first frame is the Xing/Info frame, not audio
  std::uint32_t audioFrames = 0;  // frames after the Info frame; 0 when unknown
  std::uint32_t streamBytes = 0;  // of the frames, the Info frame's own included; 0 when unknown
  int encoderDelay = 0;
  int encoderPadding = 0;
};

// Nothing when the bytes do not begin with a Layer III frame.
std::optional<Mp3Layout> ReadMp3Layout(std::span<const std::uint8_t> bytes);

// The samples per channel that the encoder's source had, when the Info frame
// says; 0 otherwise.
std::uint64_t SourceFrames(const Mp3Layout& layout);

// True when the Info frame gives the stream's size and `bytes` hold all of it
// (a file cut short decodes to less than its Info frame says).
bool HoldsWholeStream(const Mp3Layout& layout, std::span<const std::uint8_t> bytes);

// Every standard Layer III decoder's output lags its input by this many samples.
inline constexpr int kDecoderDelay = 529;

}  // namespace platform
