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

constexpr DWORD kInputChunk = 64 * 1024;

class AcmStream {
 public:
  explicit AcmStream(HACMSTREAM stream) : stream_(stream) {}
  ~AcmStream() { acmStreamClose(stream_, 0); }
  AcmStream(const AcmStream&) = delete;
  AcmStream& operator=(const AcmStream&) = delete;
  HACMSTREAM get() const { return stream_; }

 private:
  HACMSTREAM stream_;
};

// One conversion call over `input`; appends the PCM to `out` and returns the
// input bytes the codec took.
bool Convert(HACMSTREAM stream, std::vector<std::uint8_t>& input, DWORD used, DWORD flags,
             std::vector<std::uint8_t>& output, std::vector<std::int16_t>& out, DWORD& taken) {
  ACMSTREAMHEADER header{};
  header.cbStruct = sizeof header;
  header.pbSrc = input.data();
  header.cbSrcLength = used;
  header.pbDst = output.data();
  header.cbDstLength = static_cast<DWORD>(output.size());
  if (acmStreamPrepareHeader(stream, &header, 0) != MMSYSERR_NOERROR) return false;
  const MMRESULT result = acmStreamConvert(stream, &header, flags);
  taken = header.cbSrcLengthUsed;
  const DWORD produced = header.cbDstLengthUsed;
  header.cbSrcLength = used;  // as prepared
  acmStreamUnprepareHeader(stream, &header, 0);
  if (result != MMSYSERR_NOERROR) return false;
  const auto* samples = reinterpret_cast<const std::int16_t*>(output.data());
  out.insert(out.end(), samples, samples + produced / sizeof(std::int16_t));
  return true;
}

}  // namespace

std::optional<Pcm> DecodeMp3(std::span<const std::uint8_t> bytes) {
  const std::optional<Mp3Layout> layout = ReadMp3Layout(bytes);
  if (!layout) return std::nullopt;

  MPEGLAYER3WAVEFORMAT source{};
  source.wfx.wFormatTag = WAVE_FORMAT_MPEGLAYER3;
  source.wfx.nChannels = static_cast<WORD>(layout->channels);
  source.wfx.nSamplesPerSec = static_cast<DWORD>(layout->rate);
  source.wfx.nAvgBytesPerSec = static_cast<DWORD>(layout->bitrateKbps * 1000 / 8);
  source.wfx.nBlockAlign = 1;
  source.wfx.cbSize = MPEGLAYER3_WFX_EXTRA_BYTES;
  source.wID = MPEGLAYER3_ID_MPEG;
  source.fdwFlags = MPEGLAYER3_FLAG_PADDING_OFF;
  source.nBlockSize = static_cast<WORD>(layout->frameBytes);
  source.nFramesPerBlock = 1;

  WAVEFORMATEX pcm{};
  pcm.wFormatTag = WAVE_FORMAT_PCM;
  pcm.nChannels = source.wfx.nChannels;
  pcm.nSamplesPerSec = source.wfx.nSamplesPerSec;
  pcm.wBitsPerSample = 16;
  pcm.nBlockAlign = static_cast<WORD>(2 * pcm.nChannels);
  pcm.nAvgBytesPerSec = pcm.nSamplesPerSec * pcm.nBlockAlign;

  HACMSTREAM handle = nullptr;
  if (acmStreamOpen(&handle, nullptr, &source.wfx, &pcm, nullptr, 0, 0,
                    ACM_STREAMOPENF_NONREALTIME) != MMSYSERR_NOERROR) {
    return std::nullopt;
  }
  AcmStream stream(handle);
  DWORD outputSize = 0;
  if (acmStreamSize(handle, kInputChunk, &outputSize, ACM_STREAMSIZEF_SOURCE) != MMSYSERR_NOERROR) {
    return std::nullopt;
  }
  std::vector<std::uint8_t> output(outputSize);

  // The Info frame holds no audio: the codec starts at the frame after it.
  std::size_t next = layout->firstFrame;
  if (layout->hasInfoFrame) {
    const std::uint8_t padding = (bytes[next + 2] >> 1) & 1;
    next += layout->frameBytes + padding;
  }

  std::vector<std::int16_t> samples;
  std::vector<std::uint8_t> input(kInputChunk);
  DWORD pending = 0;
  for (;;) {
    const std::size_t room = kInputChunk - pending;
    const std::size_t fresh = std::min(room, bytes.size() - std::min(next, bytes.size()));
    if (fresh > 0) std::memcpy(input.data() + pending, bytes.data() + next, fresh);
    next += fresh;
    pending += static_cast<DWORD>(fresh);
    const bool last = next >= bytes.size();
    if (pending == 0) break;
    DWORD taken = 0;
    if (!Convert(handle, input, pending, ACM_STREAMCONVERTF_BLOCKALIGN, output, samples, taken)) {
      return std::nullopt;
    }
    if (taken == 0 && fresh == 0) {
      // A full buffer the codec takes nothing of (damage it cannot get past):
      // drop a frame's worth and go on, so a damaged file ends instead of hanging.
      if (last) break;
      taken = std::min<DWORD>(pending, static_cast<DWORD>(layout->frameBytes));
    }
    std::memmove(input.data(), input.data() + taken, pending - taken);
    pending -= taken;
    if (last && taken == 0) break;
  }
  // Whatever the codec still holds.
  DWORD taken = 0;
  Convert(handle, input, pending, ACM_STREAMCONVERTF_END, output, samples, taken);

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

// The codec is handed the whole file at once here: the music is decoded whole.
std::unique_ptr<FrameDecoder> OpenMp3Frames(std::span<const std::uint8_t> /*bytes*/, int /*rate*/) {
  return nullptr;
}

}  // namespace platform
