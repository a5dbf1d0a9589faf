// MPEG audio decoded by the system's ACM MP3 codec, gapless: the Info frame is
// not handed to the codec, and of what it gives back the encoder's delay and
// the decoder's own are cut before, the encoder's padding after, so the music
// is as long as the source that was encoded and starts where it started.

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/portable/mp3_decoder.h"
#include "platform/portable/mp3_frames.h"
#include "platform/win32/acm_reader.h"
#include "platform/win32/win32.h"

namespace platform {
namespace {

// The system's codec behind the reader's seam.
class SystemCodec final : public AcmCodec {
 public:
  ~SystemCodec() override { Close(); }

  bool Open(const Mp3Layout& layout, std::uint32_t inputBytes,
            std::uint32_t& outputBytes) override {
    Close();
    MPEGLAYER3WAVEFORMAT source{};
    source.wfx.wFormatTag = WAVE_FORMAT_MPEGLAYER3;
    source.wfx.nChannels = static_cast<WORD>(layout.channels);
    source.wfx.nSamplesPerSec = static_cast<DWORD>(layout.rate);
    source.wfx.nAvgBytesPerSec = static_cast<DWORD>(layout.bitrateKbps * 1000 / 8);
    source.wfx.nBlockAlign = 1;
    source.wfx.cbSize = MPEGLAYER3_WFX_EXTRA_BYTES;
    source.wID = MPEGLAYER3_ID_MPEG;
    source.fdwFlags = MPEGLAYER3_FLAG_PADDING_OFF;
    source.nBlockSize = static_cast<WORD>(layout.frameBytes);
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
    DWORD size = 0;
    if (acmStreamSize(stream_, inputBytes, &size, ACM_STREAMSIZEF_SOURCE) != MMSYSERR_NOERROR) {
      return false;
    }
    outputBytes = size;
    return true;
  }

  bool Convert(std::span<const std::uint8_t> in, std::span<std::uint8_t> out, std::uint32_t flags,
               std::uint32_t& taken, std::uint32_t& produced) override {
    ACMSTREAMHEADER header{};
    header.cbStruct = sizeof header;
    header.pbSrc = const_cast<std::uint8_t*>(in.data());
    header.cbSrcLength = static_cast<DWORD>(in.size());
    header.pbDst = out.data();
    header.cbDstLength = static_cast<DWORD>(out.size());
    if (acmStreamPrepareHeader(stream_, &header, 0) != MMSYSERR_NOERROR) return false;
    const DWORD acmFlags = ((flags & kBlockAlign) ? ACM_STREAMCONVERTF_BLOCKALIGN : 0) |
                           ((flags & kEnd) ? ACM_STREAMCONVERTF_END : 0);
    const MMRESULT result = acmStreamConvert(stream_, &header, acmFlags);
    taken = header.cbSrcLengthUsed;
    produced = header.cbDstLengthUsed;
    header.cbSrcLength = static_cast<DWORD>(in.size());  // as prepared
    acmStreamUnprepareHeader(stream_, &header, 0);
    return result == MMSYSERR_NOERROR;
  }

 private:
  void Close() {
    if (stream_ != nullptr) acmStreamClose(stream_, 0);
    stream_ = nullptr;
  }
  HACMSTREAM stream_ = nullptr;
};

}  // namespace

std::unique_ptr<AcmCodec> SystemMp3Codec() { return std::make_unique<SystemCodec>(); }

namespace {

// The music as the output plays it: the codec's output less the delays in
// front, exactly as long as the source (the padding at the end is not read).
class AcmFrames : public FrameDecoder {
 public:
  AcmFrames(std::span<const std::uint8_t> bytes, const Mp3Layout& layout)
      : reader_(bytes, layout, SystemMp3Codec()),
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
  AcmReader reader(bytes, *layout, SystemMp3Codec());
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
