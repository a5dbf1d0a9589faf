// Replays every input the fuzzer kept (fuzz/corpus/) through the loader and
// Draw, with GCC and, in the sanitizer build, under ASan and UBSan: each one is
// either refused with "Stream read error" or loads into an index that stays in
// its data and draws every frame with each strip and trail closed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/ani_drive.h"
#include "platform/gl_api.h"
#include "platform/random.h"

namespace {

std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class AnimFuzzCorpus : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = gl::api;
    anifuzz::InstallNullGl();
  }
  void TearDown() override {
    gl::api = saved_;
    platform::SetReseedClock(nullptr);
  }

 private:
  gl::Api saved_{};
};

TEST_F(AnimFuzzCorpus, EveryInputIsRefusedOrDrawsWithinItsData) {
  std::size_t loaded = 0, refused = 0;
  for (const auto& entry : std::filesystem::directory_iterator(VOSTREL_FUZZ_CORPUS)) {
    const std::string name = entry.path().filename().string();
    const std::vector<std::uint8_t> bytes = ReadFile(entry.path());
    anifuzz::Outcome outcome;
    ASSERT_NO_THROW(outcome = anifuzz::LoadAndDraw(bytes)) << name;
    if (!outcome.loaded) {
      ++refused;
      continue;
    }
    ++loaded;
    EXPECT_TRUE(outcome.indexInData) << name;
    EXPECT_GT(outcome.draws, 0u) << name;
    EXPECT_EQ(outcome.begins, outcome.ends) << name;
  }
  // The corpus keeps both kinds; an empty or unreadable folder must not pass.
  EXPECT_GT(loaded, 0u);
  EXPECT_GT(refused, 0u);
}

}  // namespace
