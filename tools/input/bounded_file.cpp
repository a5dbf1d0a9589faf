#include "tools/input/bounded_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tools {

namespace {

[[noreturn]] void Refuse(const std::string& path, const std::string& reason) {
  throw InputError(path + ": " + reason);
}

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISFIFO(mode)) return "a pipe";
  if (S_ISSOCK(mode)) return "a socket";
  return "an unknown kind of file";
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() { ::close(fd_); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

std::vector<std::uint8_t> ReadBoundedFile(const std::string& path, const InputLimits& limits) {
  // O_NONBLOCK: opening a FIFO without a writer would otherwise wait for one.
  // The checks follow the open, on what was opened, so the name cannot be
  // swapped for something else in between.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) Refuse(path, std::string("cannot open: ") + std::strerror(errno));
  const Descriptor file(fd);
  struct stat info {};
  if (::fstat(fd, &info) != 0) Refuse(path, std::string("cannot read: ") + std::strerror(errno));
  if (!S_ISREG(info.st_mode))
    Refuse(path, std::string("not a regular file (") + KindOf(info.st_mode) + ")");
  const std::string most = "(at most " + std::to_string(limits.most) + ")";
  const auto size = static_cast<std::uint64_t>(info.st_size);
  if (size > limits.most)
    Refuse(path, std::to_string(size) + " bytes, too large for " + limits.kind + " " + most);

  // Sized by fstat with a byte to spare, so that the read which finds the end
  // needs no larger buffer; a file that grows while read is read on to one
  // byte past the limit, which tells one that grew too large from one that merely grew.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size) + 1);
  std::size_t have = 0;
  for (;;) {
    if (have == bytes.size()) {
      if (have > limits.most)
        Refuse(path, std::string("grew while read, too large for ") + limits.kind + " " + most);
      bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(
          limits.most + 1, std::max<std::uint64_t>(2 * have, have + 4096))));
    }
    const ssize_t got = ::read(fd, bytes.data() + have, bytes.size() - have);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      Refuse(path, std::string("cannot read: ") + std::strerror(errno));
    }
    have += static_cast<std::size_t>(got);
  }
  bytes.resize(have);
  if (have == 0 && limits.least > 0) Refuse(path, "empty file");
  if (have < limits.least) {
    Refuse(path, std::to_string(have) + " bytes, too short for " + limits.kind + " (at least " +
                     std::to_string(limits.least) + ")");
  }
  return bytes;
}

std::string ReadBoundedText(const std::string& path, const InputLimits& limits) {
  const std::vector<std::uint8_t> bytes = ReadBoundedFile(path, limits);
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace tools
