// Files the tools must refuse: an endless device, a pipe with no writer, a
// directory, a file one byte past what its format can hold, an empty file and a
// missing one. Each tool runs as a process under an address-space limit and a
// deadline, and must answer with one line that names the file and the reason
// and a non-zero status, reading nothing it does not need.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/drawing/anim_file.h"
#include "tools/input/bounded_file.h"

namespace {

namespace fs = std::filesystem;

// ASan reserves terabytes of address space up front, so its builds get only the deadline.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSpaceLimit = false;
#else
constexpr bool kAddressSpaceLimit = true;
#endif
// 768 MiB: far above what any tool needs for a refusal, far below what reading
// the inputs would take. In bytes: Debian 12's prlimit crashes on "768MiB".
constexpr const char* kAddressSpace = "805306368";
// A refusal takes milliseconds; only a read without end or a wait for a
// writer comes near this.
constexpr int kDeadlineSeconds = 60;

std::string Quote(const std::string& word) { return "'" + word + "'"; }

// A scratch folder of the test's own, emptied when the test ends.
class Scratch {
 public:
  explicit Scratch(const std::string& name)
      : dir_(fs::path(TOOL_INPUT_SCRATCH_DIR) / (name + "." + std::to_string(::getpid()))) {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  ~Scratch() { fs::remove_all(dir_); }
  std::string operator/(const std::string& name) const { return (dir_ / name).string(); }

 private:
  fs::path dir_;
};

// A file of `size` bytes that takes no room on the disk (all zeros, a hole).
std::string SparseFile(const Scratch& scratch, const std::string& name, std::uint64_t size) {
  const std::string path = scratch / name;
  { std::ofstream create(path); }
  fs::resize_file(path, size);
  return path;
}

struct Outcome {
  int status = 0;  // exit status, or 128 + signal
  std::string err;
};

Outcome RunTool(const std::string& command, const Scratch& scratch) {
  const std::string errFile = scratch / "stderr";
  std::string line = "exec timeout -s KILL " + std::to_string(kDeadlineSeconds) + " ";
  if (kAddressSpaceLimit) line += std::string("prlimit --as=") + kAddressSpace + " -- ";
  line += command + " </dev/null >/dev/null 2>" + Quote(errFile);
  const int raw = std::system(line.c_str());
  Outcome outcome;
  outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  std::ifstream in(errFile);
  std::stringstream text;
  text << in.rdbuf();
  outcome.err = text.str();
  return outcome;
}

// One of the tools, with where the input goes on its command line.
struct Tool {
  const char* name;
  tools::InputLimits limits;
  // The command line for a file to read, given the scratch folder.
  std::string (*command)(const std::string& input, const Scratch& scratch);
  // What the line says before the reason: the tool's name where it gives it,
  // then the path it was given.
  std::string (*names)(const std::string& input, const Scratch& scratch);
};

void PrintTo(const Tool& tool, std::ostream* os) { *os << tool.name; }

std::string JustThePath(const std::string& input, const Scratch&) { return input + ": "; }

const Tool kTools[] = {
    {"punktrita_info", drawing::kAnimationFile,
     [](const std::string& input, const Scratch&) {
       return Quote(PUNKTRITA) + " info " + Quote(input);
     },
     JustThePath},
    {"punktrita_preview", drawing::kAnimationFile,
     [](const std::string& input, const Scratch& scratch) {
       return Quote(PUNKTRITA) + " preview " + Quote(input) + " " + Quote(scratch / "out.png");
     },
     JustThePath},
    {"punktrita_build", tools::kTextSource,
     [](const std::string& input, const Scratch& scratch) {
       return Quote(PUNKTRITA) + " build " + Quote(input) + " " + Quote(scratch / "out");
     },
     JustThePath},
    // A font the source asks for: the input stands in the fonts' folder as bad.jhf.
    {"punktrita_build_font", tools::kTextSource,
     [](const std::string& input, const Scratch& scratch) {
       fs::create_directories(scratch / "fonts");
       fs::remove(scratch / "fonts/bad.jhf");
       fs::create_symlink(input, scratch / "fonts/bad.jhf");
       std::ofstream(scratch / "font.drawing") << "canvas 100 100\nfont bad\n";
       return Quote(PUNKTRITA) + " build " + Quote(scratch / "font.drawing") + " " +
              Quote(scratch / "out") + " --fonts " + Quote(scratch / "fonts");
     },
     [](const std::string&, const Scratch& scratch) {
       return scratch / "font.drawing" + ": line 2: " + scratch / "fonts/bad.jhf" + ": ";
     }},
    {"vostrel_picture", drawing::kAnimationFile,
     [](const std::string& input, const Scratch& scratch) {
       return Quote(PICTURE_TOOL) + " " + Quote(scratch / "out.bmp") + " " +
              Quote(scratch / "out.ico") + " " + Quote("ANIMS_KATT=" + input);
     },
     [](const std::string& input, const Scratch&) { return "vostrel_picture: " + input + ": "; }},
    {"synth", tools::kTextSource,
     [](const std::string& input, const Scratch& scratch) {
       return Quote(SYNTH_TOOL) + " " + Quote(input) + " " + Quote(scratch / "out.wav");
     },
     [](const std::string& input, const Scratch&) { return "synth: " + input + ": "; }},
};

class BadInput : public testing::TestWithParam<Tool> {};

TEST_P(BadInput, IsRefusedWithOneLineAndANonZeroStatus) {
  const Tool& tool = GetParam();
  const Scratch scratch(tool.name);
  const std::string fifo = scratch / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directories(scratch / "folder");
  const std::string most = std::to_string(tool.limits.most);

  struct Case {
    const char* what;
    std::string input, reason;
  };
  const Case cases[] = {
      {"an endless device", "/dev/zero", "not a regular file (a character device)"},
      {"a pipe without a writer", fifo, "not a regular file (a pipe)"},
      {"a directory", scratch / "folder", "not a regular file (a directory)"},
      {"one byte past the limit", SparseFile(scratch, "over", tool.limits.most + 1),
       std::to_string(tool.limits.most + 1) + " bytes, too large for " + tool.limits.kind +
           " (at most " + most + ")"},
      {"an empty file", SparseFile(scratch, "empty", 0), "empty file"},
      {"a missing file", scratch / "missing", "cannot open: No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(tool.name) + " given " + c.what);
    const Outcome outcome = RunTool(tool.command(c.input, scratch), scratch);
    EXPECT_EQ(outcome.status, 1) << outcome.err;
    EXPECT_EQ(outcome.err, tool.names(c.input, scratch) + c.reason + "\n");
  }
}

INSTANTIATE_TEST_SUITE_P(Tools, BadInput, testing::ValuesIn(kTools),
                         [](const testing::TestParamInfo<Tool>& info) {
                           return std::string(info.param.name);
                         });

// A text source exactly at the limit is read and handed on: whatever the tool
// then says about its content, it is not the size. (An animation file at its
// limit would take 2 GB to read.)
TEST(TextSourceAtTheLimit, IsReadWhole) {
  for (const Tool& tool : kTools) {
    if (tool.limits.most != tools::kTextSource.most) continue;
    SCOPED_TRACE(tool.name);
    const Scratch scratch(tool.name);
    const std::string input = SparseFile(scratch, "at", tool.limits.most);
    const Outcome outcome = RunTool(tool.command(input, scratch), scratch);
    EXPECT_LT(outcome.status, 128) << outcome.err;
    EXPECT_EQ(outcome.err.find("too large"), std::string::npos) << outcome.err;
  }
}

// The reader itself, at small limits where the edges are cheap to reach.
TEST(BoundedFile, TakesAFileFromItsLeastToItsMostSize) {
  const Scratch scratch("bounded_file");
  const tools::InputLimits limits{8, 3, "a test file"};
  struct Case {
    std::string bytes;
    const char* error;  // nullptr: read whole
  };
  const Case cases[] = {
      {"", "empty file"},
      {"ab", "2 bytes, too short for a test file (at least 3)"},
      {"abc", nullptr},
      {"abcdefgh", nullptr},
      {"abcdefghi", "9 bytes, too large for a test file (at most 8)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    const std::string path = scratch / "file";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
    try {
      const std::vector<std::uint8_t> got = tools::ReadBoundedFile(path, limits);
      EXPECT_EQ(c.error, nullptr);
      EXPECT_EQ(std::string(got.begin(), got.end()), c.bytes);
    } catch (const tools::InputError& e) {
      ASSERT_NE(c.error, nullptr) << e.what();
      EXPECT_EQ(e.what(), path + ": " + c.error);
    }
  }
}

// A regular file whose size fstat does not know (the kernel's files say 0):
// the read itself stops one byte past the limit.
TEST(BoundedFile, StopsAFileThatOutgrowsItsSize) {
  const std::string path = "/proc/self/maps";
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  ASSERT_TRUE(S_ISREG(info.st_mode));
  ASSERT_EQ(info.st_size, 0);
  EXPECT_GT(tools::ReadBoundedFile(path, {1 << 20, 0, "a test file"}).size(), 16u);
  try {
    tools::ReadBoundedFile(path, {16, 0, "a test file"});
    ADD_FAILURE() << "read whole";
  } catch (const tools::InputError& e) {
    EXPECT_EQ(std::string(e.what()),
              path + ": grew while read, too large for a test file (at most 16)");
  }
}

}  // namespace
