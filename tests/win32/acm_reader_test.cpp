// Feeding an ACM codec: a stand-in that takes its input in odd amounts, or
// none for a call, holds some output back until the end, and refuses a
// zero-length source. Whatever it does, every input byte comes out once, in
// order, with the held tail.

#include "platform/win32/acm_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using platform::AcmCodec;

constexpr std::size_t kInputBytes = 50'000;
constexpr std::uint32_t kHeld = 300;  // samples the stand-in keeps until the end

// Turns input byte number i into the sample i: what comes out shows which
// bytes went in, how often and in which order.
class StandInCodec final : public AcmCodec {
 public:
  explicit StandInCodec(std::vector<std::uint32_t> takes) : takes_(std::move(takes)) {}

  bool Open(const platform::Mp3Layout&, std::uint32_t inputBytes,
            std::uint32_t& outputBytes) override {
    consumed_ = 0;
    held_.clear();
    call_ = 0;
    outputBytes = (inputBytes + kHeld) * 2;
    return true;
  }

  bool Convert(std::span<const std::uint8_t> in, std::span<std::uint8_t> out, std::uint32_t flags,
               std::uint32_t& taken, std::uint32_t& produced) override {
    if (in.empty()) return false;  // as a codec may refuse it
    const bool end = (flags & kEnd) != 0;
    taken = end ? static_cast<std::uint32_t>(in.size())
                : std::min<std::uint32_t>(takes_[call_++ % takes_.size()],
                                          static_cast<std::uint32_t>(in.size()));
    for (std::uint32_t i = 0; i < taken; ++i)
      held_.push_back(static_cast<std::int16_t>(consumed_++));
    const std::size_t give =
        end ? held_.size() : held_.size() - std::min<std::size_t>(held_.size(), kHeld);
    produced = static_cast<std::uint32_t>(std::min(give * 2, out.size()));
    std::copy_n(reinterpret_cast<const std::uint8_t*>(held_.data()), produced, out.begin());
    held_.erase(held_.begin(), held_.begin() + produced / 2);
    return true;
  }

 private:
  std::vector<std::uint32_t> takes_;
  std::size_t call_ = 0;
  std::uint32_t consumed_ = 0;
  std::vector<std::int16_t> held_;
};

struct FeedCase {
  const char* name;
  std::vector<std::uint32_t> takes;  // bytes taken by successive calls, in a cycle
};

class AcmFeeding : public testing::TestWithParam<FeedCase> {};

TEST_P(AcmFeeding, EveryByteGoesInOnceAndTheTailComesOut) {
  const std::vector<std::uint8_t> bytes(kInputBytes, 0xAB);
  platform::Mp3Layout layout;
  layout.frameBytes = 417;
  platform::AcmReader reader(bytes, layout, std::make_unique<StandInCodec>(GetParam().takes));
  ASSERT_TRUE(reader.Open());

  std::vector<std::int16_t> got;
  std::int16_t chunk[1000];
  for (std::size_t n; (n = reader.Read(chunk)) > 0;) got.insert(got.end(), chunk, chunk + n);
  EXPECT_FALSE(reader.failed());
  ASSERT_EQ(got.size(), kInputBytes);
  for (std::size_t i = 0; i < got.size(); ++i) {
    ASSERT_EQ(got[i], static_cast<std::int16_t>(i)) << "sample " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Codecs, AcmFeeding,
                         testing::Values(FeedCase{"TakesAll", {1u << 20}},
                                         FeedCase{"TakesOddAmounts", {333, 1, 4097}},
                                         FeedCase{"TakesNothingAtTimes", {0, 500, 0, 0, 1200}},
                                         FeedCase{"TakesNothingThreeTimesInARow", {0, 0, 0, 7000}},
                                         FeedCase{"TakesAWholeFrameAtMost", {417}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
