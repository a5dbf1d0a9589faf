/*
 * Plays the portable mixer's output through the default waveOut device. Init opens the device
 * once, and OpenDevice fills a ring of buffers while the device is paused, then starts a feeding
 * thread. That thread wakes on the event the device sets, renders every completed buffer afresh,
 * writes it back and tells WaveOutClock how many frames came back. Heard turns the driver's
 * position answer into the output frame heard now, which Play, Position and IsActive pass to the
 * mixer. mutex_ guards the mixer, the buffers and the clock for every public call and for the
 * feeder.
 */
#include "platform/win32/waveout_audio.h"

#include <cstring>

#include "platform/clock.h"
#include "platform/win32/win32.h"

namespace platform {

namespace {

// Eight buffers of 1024 frames (about 186 ms queued at 44.1 kHz). The picture
// follows the device's played count, so the queue's length costs only the delay
// of a newly started sound; a short queue ran dry on a busy machine.
constexpr std::size_t kBufferCount = 8;
// Also given to the clock as the furthest it may carry a count past its last step.
constexpr std::size_t kBufferFrames = 1024;

HWAVEOUT Device(void* device) { return static_cast<HWAVEOUT>(device); }

}  // namespace

// The header's lpData points into `samples`, which is sized once in OpenDevice and never resized
// afterwards.
struct WaveOutAudio::Buffer {
  WAVEHDR header{};
  std::vector<std::int16_t> samples;
};

WaveOutAudio::WaveOutAudio()
    : mixer_(44100, AudioMixer::Timing::kClock), clock_(44100, 4, kBufferFrames) {}

// Wakes the feeder with stopping_ set, then joins it before the reset, so no buffer is written
// again while the device hands them all back for unpreparing.
WaveOutAudio::~WaveOutAudio() {
  if (device_ == nullptr) return;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  SetEvent(static_cast<HANDLE>(wake_));
  if (feeder_.joinable()) feeder_.join();
  waveOutReset(Device(device_));
  for (Buffer& buffer : buffers_) {
    waveOutUnprepareHeader(Device(device_), &buffer.header, sizeof buffer.header);
  }
  waveOutClose(Device(device_));
  CloseHandle(static_cast<HANDLE>(wake_));
}

// Only the first call acts; later calls return true at once. The result is true even when the
// silent output is chosen.
bool WaveOutAudio::Init(int /*device: always the default output*/, int rate) {
  std::lock_guard lock(mutex_);
  if (initialised_) return true;
  initialised_ = true;
  if (rate <= 0) rate = 44100;
  mixer_.set_rate(rate);
  clock_ = WaveOutClock(rate, static_cast<int>(kBytesPerFrame), kBufferFrames);
  if (!OpenDevice(rate)) {
    mixer_.set_timing(AudioMixer::Timing::kClock);
    // Frame 0 of the silent output is heard from this moment on.
    silentStartNs_ = MonotonicNanos();
  }
  return true;
}

bool WaveOutAudio::OpenDevice(int rate) {
  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = 2;
  format.nSamplesPerSec = static_cast<DWORD>(rate);
  format.wBitsPerSample = 16;
  format.nBlockAlign = 4;
  format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;

  // An auto-reset event: the device sets it each time it finishes a buffer.
  HANDLE wake = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  if (wake == nullptr) return false;
  HWAVEOUT device = nullptr;
  if (waveOutOpen(&device, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(wake), 0,
                  CALLBACK_EVENT) != MMSYSERR_NOERROR) {
    CloseHandle(wake);
    return false;
  }
  device_ = device;
  wake_ = wake;
  mixer_.set_timing(AudioMixer::Timing::kDevice);
  scratch_.resize(kBufferFrames * 2);
  buffers_.resize(kBufferCount);
  // Paused while the ring is filled, so the played count starts with frame 0.
  waveOutPause(device);
  for (Buffer& buffer : buffers_) {
    buffer.samples.resize(kBufferFrames * 2);
    buffer.header.lpData = reinterpret_cast<LPSTR>(buffer.samples.data());
    buffer.header.dwBufferLength = static_cast<DWORD>(kBufferFrames * kBytesPerFrame);
    waveOutPrepareHeader(device, &buffer.header, sizeof buffer.header);
    // Each buffer is rendered from the frame count handed so far, so buffer k starts at frame k ×
    // 1024.
    mixer_.Render(buffer.samples, scratch_, handed_);
    handed_ += kBufferFrames;
    waveOutWrite(device, &buffer.header, sizeof buffer.header);
  }
  waveOutRestart(device);
  clock_.Start(MonotonicNanos());
  // Init still holds mutex_ here, so the feeder's first pass waits until Init returns.
  feeder_ = std::thread([this] { Feed(); });
  return true;
}

void WaveOutAudio::Feed() {
  // A late refill is heard as a gap; a refill takes microseconds.
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
  for (;;) {
    // One wake can stand for several finished buffers, so every buffer's WHDR_DONE flag is
    // checked. For example, two done buffers give completed = 2048.
    WaitForSingleObject(static_cast<HANDLE>(wake_), INFINITE);
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    std::uint64_t completed = 0;
    for (Buffer& buffer : buffers_) {
      if ((buffer.header.dwFlags & WHDR_DONE) == 0) continue;
      completed += kBufferFrames;
      mixer_.Render(buffer.samples, scratch_, handed_);
      handed_ += kBufferFrames;
      waveOutWrite(Device(device_), &buffer.header, sizeof buffer.header);
    }
    // A wake with no finished buffer passes 0, which the clock ignores.
    clock_.OnCompleted(completed, MonotonicNanos());
  }
}

double WaveOutAudio::Heard() {
  if (device_ != nullptr) {
    MMTIME time{};
    time.wType = TIME_SAMPLES;
    // The answer stays kError when the call fails, and the clock then goes by the completed
    // buffers.
    WaveOutAnswer answer;
    if (waveOutGetPosition(Device(device_), &time, sizeof time) == MMSYSERR_NOERROR) {
      // A driver may answer in another format than the one asked for.
      switch (time.wType) {
        case TIME_SAMPLES:
          answer = {WaveOutAnswer::Format::kSamples, time.u.sample};
          break;
        case TIME_BYTES:
          answer = {WaveOutAnswer::Format::kBytes, time.u.cb};
          break;
        case TIME_MS:
          answer = {WaveOutAnswer::Format::kMilliseconds, time.u.ms};
          break;
        default:
          answer = {WaveOutAnswer::Format::kOther, 0};
          break;
      }
    }
    return clock_.Heard(answer, MonotonicNanos());
  }
  if (!initialised_) return 0;
  // For example, 1.5 s after Init at 44100 Hz this gives 66150 frames.
  return static_cast<double>(MonotonicNanos() - silentStartNs_) * mixer_.rate() / 1e9;
}

AudioStream WaveOutAudio::CreateStream(std::span<const std::uint8_t> bytes) {
  int rate = 0;
  {
    std::lock_guard lock(mutex_);
    rate = mixer_.rate();
  }
  // Decoding without the lock keeps the feeder from waiting on it; 0 is the failed stream.
  auto source = OpenStream(bytes, rate);  // opened (or decoded whole) without the lock
  if (!source) return 0;
  std::lock_guard lock(mutex_);
  return mixer_.AddSource(std::move(*source));
}

void WaveOutAudio::SetVolume(AudioStream stream, int percent) {
  std::lock_guard lock(mutex_);
  mixer_.SetVolume(stream, percent);
}

void WaveOutAudio::Play(AudioStream stream, bool restart) {
  std::lock_guard lock(mutex_);
  mixer_.Play(stream, restart, Heard());
}

std::uint64_t WaveOutAudio::Position(AudioStream stream) {
  std::lock_guard lock(mutex_);
  return mixer_.PositionFrames(stream, Heard()) * kBytesPerFrame;
}

double WaveOutAudio::BytesToSeconds(AudioStream stream, std::uint64_t bytes) {
  std::lock_guard lock(mutex_);
  if (!mixer_.Known(stream)) return -1;
  // The reverse of Position: 176400 bytes at 44100 Hz is 1 second. −1 marks an unknown stream.
  return static_cast<double>(bytes) / kBytesPerFrame / mixer_.rate();
}

int WaveOutAudio::IsActive(AudioStream stream) {
  std::lock_guard lock(mutex_);
  const int state = mixer_.IsActive(stream, Heard());
  // Only a real device can stall; the silent output never reports it.
  return state == kAudioPlaying && device_ != nullptr && clock_.Stalled(MonotonicNanos())
             ? kAudioStalled
             : state;
}

namespace {
AudioSystem* installed = nullptr;
}  // namespace

AudioSystem& Audio() {
  static WaveOutAudio real;
  return installed ? *installed : real;
}

void SetAudioSystem(AudioSystem* system) { installed = system; }

}  // namespace platform
