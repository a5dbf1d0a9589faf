#include "anim/punkt_rita_ani.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/resources.h"

// Windows has none of these flags' needs: its handles are not inherited unless
// asked, it has no pipes or terminals to open by name, but without O_BINARY it
// would read the file as text.
#ifndef O_CLOEXEC
#define O_CLOEXEC 0
#endif
#ifndef O_BINARY
#define O_BINARY 0
#endif
#ifndef O_NONBLOCK
#define O_NONBLOCK 0
#endif
#ifndef O_NOCTTY
#define O_NOCTTY 0
#endif

namespace {

constexpr std::int32_t kFrameEnd = -1;
constexpr std::int32_t kStrokeEnd = -2;
// Values from -16 to -1 are markers (or reserved for them), never coordinates.
constexpr std::uint32_t kFirstMarker = 0xFFFFFFF0u;

bool IsMarker(std::int32_t v) { return v == kFrameEnd || v == kStrokeEnd; }

[[noreturn]] void ThrowCannotOpen(const char* Name, const std::string& reason) {
  std::error_code ignored;
  const std::string full = std::filesystem::absolute(Name, ignored).string();
  throw FileOpenError("Cannot open file \"" + full + "\". " + reason);
}
[[noreturn]] void ThrowCannotOpen(const char* Name, int error) {
  ThrowCannotOpen(Name, std::strerror(error));
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() { ::close(fd_); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

 private:
  int fd_;
};

// The whole file, read straight into the buffer the animation keeps. Only a
// regular file of at most MaxFileBytes is read: a device or a pipe is refused
// before a byte is read, and a file that grows while read stops one byte past
// the limit, so neither /dev/zero nor a runaway writer can fill the memory.
std::vector<std::uint8_t> ReadWholeFile(const char* Name) {
  // O_NONBLOCK: opening a pipe without a writer would wait for one. The checks
  // follow the open, on what was opened.
  const int fd = ::open(Name, O_RDONLY | O_CLOEXEC | O_BINARY | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) ThrowCannotOpen(Name, errno);
  const Descriptor file(fd);
  struct stat info {};
  if (::fstat(fd, &info) != 0) ThrowCannotOpen(Name, errno);
  if (S_ISDIR(info.st_mode)) ThrowCannotOpen(Name, EISDIR);
  if (!S_ISREG(info.st_mode)) ThrowCannotOpen(Name, "Not a regular file");
  constexpr auto most = static_cast<std::uint64_t>(PunktRitaAni::MaxFileBytes);
  const auto size = static_cast<std::uint64_t>(info.st_size);
  if (size > most) ThrowCannotOpen(Name, EFBIG);

  // Sized by fstat with a byte to spare, so that the read which finds the end
  // needs no larger buffer.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size) + 1);
  std::size_t have = 0;
  for (;;) {
    if (have == bytes.size()) {
      if (have > most) ThrowCannotOpen(Name, EFBIG);
      bytes.resize(static_cast<std::size_t>(
          std::min<std::uint64_t>(most + 1, std::max<std::uint64_t>(2 * have, have + 65536))));
    }
    const auto want = static_cast<unsigned>(std::min<std::size_t>(bytes.size() - have, 1u << 30));
    const auto got = ::read(fd, bytes.data() + have, want);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      ThrowCannotOpen(Name, errno);
    }
    have += static_cast<std::size_t>(got);
  }
  bytes.resize(have);
  return bytes;
}

std::vector<std::uint8_t> CopyOf(std::span<const std::uint8_t> bytes) {
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace

PunktRitaAni::PunktRitaAni(std::vector<std::uint8_t> Bytes) : Data(std::move(Bytes)) {
  BuildIndex();
  DecodeFrames();
}

PunktRitaAni::PunktRitaAni(const char* Name, bool FromResource)
    : PunktRitaAni(FromResource ? CopyOf(platform::FindResource(Name)) : ReadWholeFile(Name)) {}

PunktRitaAni PunktRitaAni::FromBytes(std::span<const std::uint8_t> bytes) {
  return PunktRitaAni(CopyOf(bytes));
}

// Two linear passes over the values: the first counts the frames, the second
// records where each begins. A frame-end marker followed by another -1 closes
// the animation; any other value after it is the first value of the next frame.
// A file without that closing pair runs into the end of Data, which raises.
void PunktRitaAni::BuildIndex() {
  Data.Seek(0);
  const std::int32_t firstFrame = Data.ReadInt32();
  Width = Data.ReadInt32();
  Height = Data.ReadInt32();

  Data.Seek(firstFrame);
  LastFrame = 0;
  for (;;) {
    if (Data.ReadInt32() != kFrameEnd) continue;
    const std::int64_t afterMarker = Data.Position();
    if (Data.ReadInt32() == kFrameEnd) break;
    Data.Seek(afterMarker);
    ++LastFrame;
  }

  FrameStarts.assign(static_cast<std::size_t>(LastFrame) + 2, 0);
  Data.Seek(firstFrame);
  FrameStarts[0] = firstFrame;
  for (std::size_t i = 0;;) {
    if (Data.ReadInt32() != kFrameEnd) continue;
    const std::int64_t afterMarker = Data.Position();
    if (Data.ReadInt32() == kFrameEnd) {
      FrameStarts[static_cast<std::size_t>(LastFrame) + 1] =
          static_cast<std::int32_t>(Data.Position() - 4);
      break;
    }
    Data.Seek(afterMarker);
    FrameStarts[++i] = static_cast<std::int32_t>(afterMarker);
  }

  const auto frames = static_cast<std::size_t>(LastFrame) + 1;
  Jitter.Offsets.assign(frames, {});
  Jitter.Stale.assign(frames, true);
  for (std::size_t i = 0; i < frames; ++i) {
    const auto n = static_cast<std::uint32_t>(FrameStarts[i + 1] - 4 - FrameStarts[i]) >> 2;
    Jitter.Offsets[i].assign(std::size_t(n) + 1, JitterOffset{});
  }
  Jitter.Countdown = 0.0;
  Data.Seek(0);
}

// Each frame read once, the way Draw's passes read it: the reveal counts every
// value outside -16..-1 up to the frame end, and the strokes take a value that
// is not a marker as an x and whatever follows it as its y, marker or not (so a
// malformed frame decodes exactly as the passes over its bytes would read it).
void PunktRitaAni::DecodeFrames() {
  Frames.assign(static_cast<std::size_t>(LastFrame) + 1, {});
  const auto height = static_cast<std::int64_t>(Height);
  for (std::size_t i = 0; i < Frames.size(); ++i) {
    DecodedFrame& frame = Frames[i];
    AniStream::Cursor values = Data.CursorAt(FrameStarts[i]);
    for (std::int32_t v = 0; v != kFrameEnd;) {
      v = values.ReadInt32();
      if (std::uint32_t(v) < kFirstMarker) ++frame.Coordinates;
    }

    values = Data.CursorAt(FrameStarts[i]);
    for (;;) {
      std::int32_t run = 0;
      std::int32_t v = values.ReadInt32();
      while (!IsMarker(v)) {
        const std::int32_t y = values.ReadInt32();
        frame.Points.push_back(
            {double(std::uint32_t(v)), double(height - std::int64_t(std::uint32_t(y)))});
        ++run;
        v = values.ReadInt32();
      }
      frame.RunLengths.push_back(run);
      if (v == kFrameEnd) break;
    }
  }
}
