// MPEG audio decoded by the system's ACM MP3 codec, gapless: the Info frame is
// not handed to the codec, and of what it gives back the encoder's delay and
// the decoder's own are cut before, the encoder's padding after, so the music
// is as long as the source that was encoded and starts where it started.

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/portable/mp3_decoder.h"
#include "platform/portable/mp3_frames.h"
#include "platform/win32/win32.h"

namespace platform {
namespace {

// The codec is handed this much input at a time (about a third of a second of
// the music), so that an output that has to decode for itself waits briefly.
constexpr DWORD kInputChunk = 8 * 1024;

// What the codec gives, a conversion call at a time, before any cut: the
// encoder's delay and the decoder's in front, the padding at the end.
class AcmReader {
 public:
  AcmReader(std::span<const std::uint8_t> bytes, const Mp3Layout& layout)
      : bytes_(bytes), layout_(layout) {}
  ~AcmReader() { Close(); }
  AcmReader(const AcmReader&) = delete;
  AcmReader& operator=(const AcmReader&) = delete;

  // Opens the codec, or opens it again from the first frame.
  bool Open();
  // Copies the next samples into `out` and returns how many; fewer only at
  // the end. Allocates nothing.
  std::size_t Read(std::span<std::int16_t> out);
  // A conversion call failed: the whole decode gives nothing.
  bool failed() const { return failed_; }

 private:
  enum class Phase { kRun, kEnd, kDone };

  void Close();
  bool Step();  // one conversion call; false once the codec is done
  bool Convert(DWORD flags, DWORD& taken);

  std::span<const std::uint8_t> bytes_;
  Mp3Layout layout_;
  HACMSTREAM stream_ = nullptr;
  std::vector<std::uint8_t> input_;
  std::vector<std::uint8_t> output_;
  std::size_t next_ = 0;  // the next input byte for the codec
  DWORD pending_ = 0;     // bytes in input_ that the codec has not taken
  Phase phase_ = Phase::kDone;
  bool failed_ = false;
  std::size_t out_at_ = 0, out_count_ = 0;  // samples of output_ not read yet
};

bool AcmReader::Open() {
  Close();
  phase_ = Phase::kDone;
  MPEGLAYER3WAVEFORMAT source{};
  source.wfx.wFormatTag = WAVE_FORMAT_MPEGLAYER3;
  source.wfx.nChannels = static_cast<WORD>(layout_.channels);
  source.wfx.nSamplesPerSec = static_cast<DWORD>(layout_.rate);
  source.wfx.nAvgBytesPerSec = static_cast<DWORD>(layout_.bitrateKbps * 1000 / 8);
  source.wfx.nBlockAlign = 1;
  source.wfx.cbSize = MPEGLAYER3_WFX_EXTRA_BYTES;
  source.wID = MPEGLAYER3_ID_MPEG;
  source.fdwFlags = MPEGLAYER3_FLAG_PADDING_OFF;
  source.nBlockSize = static_cast<WORD>(layout_.frameBytes);
  source.nFramesPerBlock = 1;

  WAVEFORMATEX pcm{};
  pcm.wFormatTag = WAVE_FORMAT_PCM;
  pcm.nChannels = source.wfx.nChannels;
  pcm.nSamplesPerSec = source.wfx.nSamplesPerSec;
  pcm.wBitsPerSample = 16;
  pcm.nBlockAlign = static_cast<WORD>(2 * pcm.nChannels);
  pcm.nAvgBytesPerSec = pcm.nSamplesPerSec * pcm.nBlockAlign;

  HACMSTREAM stream = nullptr;
  if (acmStreamOpen(&stream, nullptr, &source.wfx, &pcm, nullptr, 0, 0,
                    ACM_STREAMOPENF_NONREALTIME) != MMSYSERR_NOERROR) {
    return false;
  }
  stream_ = stream;
  DWORD outputSize = 0;
  if (acmStreamSize(stream_, kInputChunk, &outputSize, ACM_STREAMSIZEF_SOURCE) !=
      MMSYSERR_NOERROR) {
    return false;
  }
  input_.resize(kInputChunk);
  output_.resize(outputSize);

  // The Info frame holds no audio: the codec starts at the frame after it.
  next_ = layout_.firstFrame;
  if (layout_.hasInfoFrame) {
    const std::uint8_t padding = (bytes_[next_ + 2] >> 1) & 1;
    next_ += layout_.frameBytes + padding;
  }
  pending_ = 0;
  out_at_ = out_count_ = 0;
  failed_ = false;
  phase_ = Phase::kRun;
  return true;
}

void AcmReader::Close() {
  if (stream_ != nullptr) acmStreamClose(stream_, 0);
  stream_ = nullptr;
}

// One conversion call over the pending input; its PCM waits in output_.
bool AcmReader::Convert(DWORD flags, DWORD& taken) {
  out_at_ = out_count_ = 0;
  taken = 0;
  ACMSTREAMHEADER header{};
  header.cbStruct = sizeof header;
  header.pbSrc = input_.data();
  header.cbSrcLength = pending_;
  header.pbDst = output_.data();
  header.cbDstLength = static_cast<DWORD>(output_.size());
  if (acmStreamPrepareHeader(stream_, &header, 0) != MMSYSERR_NOERROR) return false;
  const MMRESULT result = acmStreamConvert(stream_, &header, flags);
  taken = header.cbSrcLengthUsed;
  const DWORD produced = header.cbDstLengthUsed;
  header.cbSrcLength = pending_;  // as prepared
  acmStreamUnprepareHeader(stream_, &header, 0);
  if (result != MMSYSERR_NOERROR) return false;
  out_count_ = produced / sizeof(std::int16_t);
  return true;
}

bool AcmReader::Step() {
  DWORD taken = 0;
  if (phase_ == Phase::kDone) return false;
  if (phase_ == Phase::kEnd) {
    Convert(ACM_STREAMCONVERTF_END, taken);  // whatever the codec still holds
    phase_ = Phase::kDone;
    return true;
  }
  const std::size_t room = kInputChunk - pending_;
  const std::size_t fresh = std::min(room, bytes_.size() - std::min(next_, bytes_.size()));
  if (fresh > 0) std::memcpy(input_.data() + pending_, bytes_.data() + next_, fresh);
  next_ += fresh;
  pending_ += static_cast<DWORD>(fresh);
  const bool last = next_ >= bytes_.size();
  if (pending_ == 0) {
    phase_ = Phase::kEnd;
    return true;
  }
  if (!Convert(ACM_STREAMCONVERTF_BLOCKALIGN, taken)) {
    failed_ = true;
    phase_ = Phase::kDone;
    return false;
  }
  if (taken == 0 && fresh == 0) {
    // A full buffer the codec takes nothing of (damage it cannot get past):
    // drop a frame's worth and go on, so a damaged file ends instead of hanging.
    if (last) {
      phase_ = Phase::kEnd;
      return true;
    }
    taken = std::min<DWORD>(pending_, static_cast<DWORD>(layout_.frameBytes));
  }
  std::memmove(input_.data(), input_.data() + taken, pending_ - taken);
  pending_ -= taken;
  if (last && taken == 0) phase_ = Phase::kEnd;
  return true;
}

std::size_t AcmReader::Read(std::span<std::int16_t> out) {
  std::size_t n = 0;
  while (n < out.size()) {
    if (out_count_ > 0) {
      const std::size_t k = std::min(out_count_, out.size() - n);
      std::memcpy(out.data() + n, output_.data() + out_at_ * sizeof(std::int16_t),
                  k * sizeof(std::int16_t));
      out_at_ += k;
      out_count_ -= k;
      n += k;
    } else if (!Step()) {
      break;
    }
  }
  return n;
}

// The music as the output plays it: the codec's output less the delays in
// front, exactly as long as the source (the padding at the end is not read).
class AcmFrames : public FrameDecoder {
 public:
  AcmFrames(std::span<const std::uint8_t> bytes, const Mp3Layout& layout)
      : reader_(bytes, layout),
        frames_(SourceFrames(layout)),
        skip_(static_cast<std::size_t>(layout.encoderDelay + kDecoderDelay) *
              static_cast<std::size_t>(layout.channels)) {}
  bool Open() {
    given_ = 0;
    skipped_ = 0;
    return ok_ = reader_.Open();
  }

  std::uint64_t frames() const override { return frames_; }
  std::size_t Decode(std::span<std::int16_t> out) override {
    const auto want =
        static_cast<std::size_t>(std::min<std::uint64_t>(out.size() / 2, frames_ - given_));
    const auto wanted = out.first(want * 2);
    while (ok_ && skipped_ < skip_ && !wanted.empty()) {
      const std::size_t got = reader_.Read(wanted.first(std::min(wanted.size(), skip_ - skipped_)));
      if (got == 0) break;
      skipped_ += got;
    }
    const std::size_t got = ok_ && skipped_ >= skip_ ? reader_.Read(wanted) : 0;
    // A codec that keeps its last delay's worth when the stream ends leaves the
    // tail short: it is silence, as the whole decode pads it.
    std::fill(wanted.begin() + static_cast<std::ptrdiff_t>(got), wanted.end(), std::int16_t{0});
    given_ += want;
    return want;
  }
  void Restart() override { Open(); }

 private:
  AcmReader reader_;
  const std::uint64_t frames_;
  const std::size_t skip_;
  std::uint64_t given_ = 0;
  std::size_t skipped_ = 0;
  bool ok_ = false;
};

}  // namespace

std::optional<Pcm> DecodeMp3(std::span<const std::uint8_t> bytes) {
  const std::optional<Mp3Layout> layout = ReadMp3Layout(bytes);
  if (!layout) return std::nullopt;
  AcmReader reader(bytes, *layout);
  if (!reader.Open()) return std::nullopt;
  std::vector<std::int16_t> samples;
  std::int16_t chunk[16 * 1024];
  for (;;) {
    const std::size_t n = reader.Read(chunk);
    samples.insert(samples.end(), chunk, chunk + n);
    if (n < std::size(chunk)) break;
  }
  if (reader.failed()) return std::nullopt;

  Pcm result;
  result.channels = layout->channels;
  result.rate = layout->rate;
  const std::uint64_t sourceFrames = SourceFrames(*layout);
  const std::size_t have = samples.size() / static_cast<std::size_t>(layout->channels);
  if (sourceFrames == 0) {
    // No Info frame: nothing says what to cut, so all of it is the music.
    result.samples = std::move(samples);
    return result;
  }
  const std::size_t skip = static_cast<std::size_t>(layout->encoderDelay + kDecoderDelay);
  const auto channels = static_cast<std::size_t>(layout->channels);
  std::size_t frames = have > skip ? have - skip : 0;
  // A codec that keeps its last delay's worth when the stream ends leaves the
  // source's tail in the padding short by at most that much: it is silence.
  // A cut file stays as short as what is there.
  if (frames < sourceFrames && frames + kDecoderDelay >= sourceFrames) frames = sourceFrames;
  frames = std::min<std::size_t>(frames, sourceFrames);
  result.samples.assign(frames * channels, 0);
  const std::size_t decoded = std::min(frames, have > skip ? have - skip : 0);
  if (decoded > 0) {
    std::copy_n(samples.begin() + static_cast<std::ptrdiff_t>(skip * channels), decoded * channels,
                result.samples.begin());
  }
  return result;
}

std::unique_ptr<FrameDecoder> OpenMp3Frames(std::span<const std::uint8_t> bytes, int rate) {
  // The Info frame's length over the whole file: the music is that long.
  const std::optional<Mp3Layout> layout = ReadMp3Layout(bytes);
  if (!layout || layout->channels != 2 || layout->rate != rate || SourceFrames(*layout) == 0 ||
      !HoldsWholeStream(*layout, bytes)) {
    return nullptr;
  }
  auto frames = std::make_unique<AcmFrames>(bytes, *layout);
  if (!frames->Open()) return nullptr;
  return frames;
}

}  // namespace platform
