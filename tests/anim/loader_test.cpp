/*
 * Checks how PunktRitaAni indexes frames from raw 32-bit values, which inputs it refuses with
 * StreamReadError, that a resource's bytes are copied, and how FileOpenError names a file it will
 * not open. ExpectIndex checks the state a fresh load must leave: canvas size, frame starts, one
 * zeroed, stale jitter offset per stored value, countdown 0 and read position 0.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "anim/punkt_rita_ani.h"
#include "platform/resources.h"
#include "tests/anim/ani_bytes.h"

using namespace anitest;

namespace {

// Expected index for one byte string; offsetEntries counts each frame's values including its
// ending -1.
struct IndexCase {
  const char* name;
  Bytes bytes;
  std::int32_t width, height;
  std::vector<std::int32_t> frameStarts;
  std::vector<std::size_t> offsetEntries;  // per frame
};

// FrameStarts has one entry more than there are frames, the last where the closing -1 sits: two
// frames of 1, 2, -1 and 3, 4, -1 give 32, 44, 56.
void ExpectIndex(const PunktRitaAni& ani, const IndexCase& c) {
  EXPECT_EQ(ani.Width, c.width);
  EXPECT_EQ(ani.Height, c.height);
  EXPECT_EQ(ani.FrameStarts, c.frameStarts);
  const auto frames = c.offsetEntries.size();
  EXPECT_EQ(ani.LastFrame, std::int32_t(frames) - 1);
  ASSERT_EQ(ani.Jitter.Offsets.size(), frames);
  ASSERT_EQ(ani.Jitter.Stale.size(), frames);
  for (std::size_t i = 0; i < frames; ++i) {
    EXPECT_EQ(ani.Jitter.Offsets[i].size(), c.offsetEntries[i]) << "frame " << i;
    for (const auto& offset : ani.Jitter.Offsets[i]) {
      EXPECT_EQ(offset.DX, 0.0);
      EXPECT_EQ(offset.DY, 0.0);
    }
    EXPECT_TRUE(ani.Jitter.Stale[i]);
  }
  EXPECT_EQ(ani.Jitter.Countdown, 0.0);
  EXPECT_EQ(ani.Data.Position(), 0);
}

// Eleven values, 44 bytes after the 32 before them, 76 in all; frame 0 holds ten of them, from 32
// to 72, and the last -1 closes.
const std::vector<std::int32_t> kExampleBody = {10, 20, 30, 40, -2, 50, 60, 70, 80, -1, -1};

}  // namespace

// A -1 ends a frame and a second -1 right after it closes the index, so {-1, -1} is one empty
// frame; the first header value says where frame 0 starts, so junk before it is skipped.
TEST(Loader, IndexesFramesFromTheRawValues) {
  // clang-format off
  const IndexCase cases[] = {
      {"the 76-byte example", Ani(100, 50, kExampleBody), 100, 50, {32, 72}, {10}},
      {"two frames", Ani(100, 50, {1, 2, -1, 3, 4, -1, -1}), 100, 50, {32, 44, 56}, {3, 3}},
      {"one empty frame", Ani(7, 9, {-1, -1}), 7, 9, {32, 36}, {1}},
      {"first frame at 40, junk skipped",
       Values({40, 100, 50}) + Bytes(28, 0xFF) + Values({5, 6, -1, -1}), 100, 50, {40, 52}, {3}},
      {"bytes after the closing pair ignored",
       Ani(100, 50, {5, 6, -1, -1}) + Values({-1, 7, 8}) + Bytes{1, 2}, 100, 50, {32, 44}, {3}},
      {"a later frame of one stroke-end marker",
       Ani(100, 50, {1, 2, -1, -2, -1, -1}), 100, 50, {32, 44, 52}, {3, 2}},
  };
  // clang-format on
  for (const IndexCase& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectIndex(PunktRitaAni::FromBytes(c.bytes), c);
  }
  EXPECT_EQ(Ani(100, 50, kExampleBody).size(), 76u);
}

// Every case, from cut-short data to a first-frame offset outside the data, must throw
// StreamReadError with exactly this text; no other exception type is caught.
TEST(Loader, MalformedDataRaisesStreamReadError) {
  const struct {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"ends after a single -1", Ani(100, 50, {10, 20, 30, 40, -1})},
      {"no frame-end marker at all", Ani(100, 50, {10, 20, 30, 40})},
      {"first-frame offset beyond the end", Values({400, 100, 50}) + Filler() + Values({-1, -1})},
      {"first-frame offset negative", Values({-8, 100, 50}) + Filler() + Values({-1, -1})},
      {"first-frame offset huge", Values({0x7FFFFFFC, 100, 50}) + Filler() + Values({-1, -1})},
      {"closing -1 cut short", Ani(100, 50, {-1}) + Bytes{0xFF, 0xFF, 0xFF}},
      {"three bytes", Bytes{32, 0, 0}},
      {"empty", Bytes{}},
      {"header only", Values({32, 100, 50})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      PunktRitaAni::FromBytes(c.bytes);
      ADD_FAILURE() << "loaded";
    } catch (const StreamReadError& error) {
      EXPECT_STREQ(error.what(), "Stream read error");
    }
  }
}

// Compares with the resource's bytes and then their addresses, and expects the same index as the
// example built from bytes.
TEST(Loader, LoadsTheExactBytesOfAResource) {
  PunktRitaAni ani("ANIMS_EXAMPLE", true);
  const auto resource = platform::FindResource("ANIMS_EXAMPLE");
  EXPECT_EQ(ani.Data.Bytes(), Bytes(resource.begin(), resource.end()));
  // A copy, not a view: the animation owns its bytes.
  EXPECT_NE(ani.Data.Bytes().data(), resource.data());
  ExpectIndex(ani, {"", {}, 100, 50, {32, 72}, {10}});

  PunktRitaAni two("ANIMS_TWOFRAMES", true);
  ExpectIndex(two, {"", {}, 100, 50, {32, 44, 56}, {3, 3}});
}

// A missing name fails in the resource lookup with its own message, while a present but cut-short
// resource fails later in the loader.
TEST(Loader, ResourceErrorsCarryTheirMessages) {
  try {
    PunktRitaAni("ANIMS_NOPE", true);
    ADD_FAILURE() << "loaded";
  } catch (const platform::ResourceError& error) {
    EXPECT_STREQ(error.what(), "Resource ANIMS_NOPE not found");
  }
  EXPECT_THROW(PunktRitaAni("ANIMS_TRUNCATED", true), StreamReadError);
}

// With the second argument false the name is a path; the same fixtures give the same index and
// error as the resources.
TEST(Loader, LoadsAFile) {
  const std::string path = std::string(ANIM_FIXTURE_DIR) + "/ANIMS_TWOFRAMES";
  PunktRitaAni ani(path.c_str(), false);
  ExpectIndex(ani, {"", {}, 100, 50, {32, 44, 56}, {3, 3}});
  const std::string truncated = std::string(ANIM_FIXTURE_DIR) + "/ANIMS_TRUNCATED";
  EXPECT_THROW(PunktRitaAni(truncated.c_str(), false), StreamReadError);
}

// A name that is not an animation's file is refused before it is read, with
// the full path and the reason: a device or a pipe would never end (or never
// start), and a file past the format's 32-bit offsets could not be read whole.
TEST(Loader, FileThatCannotBeOpenedNamesTheFullPathAndTheReason) {
  const auto here = std::filesystem::current_path();
  // Removes the scratch folder on every exit, including an ASSERT returning early.
  struct Scratch {
    std::filesystem::path path;
    ~Scratch() { std::filesystem::remove_all(path); }
  } scratch;
  char scratchTemplate[] = "/tmp/vostrel-loader-XXXXXX";
  ASSERT_NE(::mkdtemp(scratchTemplate), nullptr);
  scratch.path = scratchTemplate;
  const std::string fifo = scratch.path / "pipe", huge = scratch.path / "huge";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);  // no writer: opening it would wait
  // One byte past the limit, sparse: it takes no disk, and a reader that read
  // it would take 2 GB of memory.
  std::ofstream(huge, std::ios::binary).close();
  // MaxFileBytes + 1 is the smallest size the loader must refuse with EFBIG.
  std::filesystem::resize_file(huge, std::uintmax_t(PunktRitaAni::MaxFileBytes) + 1);
  const struct {
    std::string name, fullName, reason;
  } cases[] = {
      {"no/such/ANIMS_FILE", (here / "no/such/ANIMS_FILE").string(), std::strerror(ENOENT)},
      {ANIM_FIXTURE_DIR, ANIM_FIXTURE_DIR, std::strerror(EISDIR)},
      {"/dev/zero", "/dev/zero", "Not a regular file"},
      {fifo, fifo, "Not a regular file"},
      {huge, huge, std::strerror(EFBIG)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      PunktRitaAni(c.name.c_str(), false);
      ADD_FAILURE() << "loaded";
    } catch (const FileOpenError& error) {
      EXPECT_EQ(std::string(error.what()), "Cannot open file \"" + c.fullName + "\". " + c.reason);
    }
  }
}
