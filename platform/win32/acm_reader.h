#pragma once
// The MP3 stream through an ACM codec, a conversion call at a time, before
// any cut: the encoder's delay and the decoder's in front, the padding at the
// end. Codecs differ in how much input a call takes: Wine's takes all of it,
// Windows' own may take part of it, or none while it gives out what it holds.
// Every byte is fed until taken, none is dropped; the last input goes with the
// end flag, so the flush never needs a zero-length source (which a codec may
// refuse).

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/portable/mp3_frames.h"

namespace platform {

// The codec's side of it, so that the feeding can be tried on a stand-in.
class AcmCodec {
 public:
  enum Flags : std::uint32_t { kBlockAlign = 1, kEnd = 2 };
  virtual ~AcmCodec() = default;
  // Opens (or opens again) the conversion; the output a call of `inputBytes`
  // can give at most in `outputBytes`.
  virtual bool Open(const Mp3Layout& layout, std::uint32_t inputBytes,
                    std::uint32_t& outputBytes) = 0;
  // One call: false when the codec refused it.
  virtual bool Convert(std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
                       std::uint32_t flags, std::uint32_t& taken, std::uint32_t& produced) = 0;
};

// The system's ACM MP3 codec.
std::unique_ptr<AcmCodec> SystemMp3Codec();

class AcmReader {
 public:
  AcmReader(std::span<const std::uint8_t> bytes, const Mp3Layout& layout,
            std::unique_ptr<AcmCodec> codec);

  // Opens the codec, or opens it again from the first frame.
  bool Open();
  // Copies the next samples into `out` and returns how many; fewer only at
  // the end. Allocates nothing.
  std::size_t Read(std::span<std::int16_t> out);
  // A conversion call failed: the whole decode gives nothing.
  bool failed() const { return failed_; }

  // The codec is handed this much input at a time (about a third of a second
  // of the music), so that an output that has to decode for itself waits briefly.
  static constexpr std::uint32_t kInputChunk = 8 * 1024;

 private:
  enum class Phase { kRun, kEnd, kDone };

  bool Step();  // one conversion call; false once the codec is done
  bool Convert(std::uint32_t length, std::uint32_t flags, std::uint32_t& taken);

  std::span<const std::uint8_t> bytes_;
  Mp3Layout layout_;
  std::unique_ptr<AcmCodec> codec_;
  std::vector<std::uint8_t> input_;
  std::vector<std::uint8_t> output_;
  std::size_t next_ = 0;       // the next input byte for the codec
  std::uint32_t pending_ = 0;  // bytes in input_ that the codec has not taken
  int idle_ = 0;               // calls in a row that neither took nor gave anything
  Phase phase_ = Phase::kDone;
  bool failed_ = false;
  std::size_t out_at_ = 0, out_count_ = 0;  // samples of output_ not read yet
};

}  // namespace platform
