// The waveOut position under the answers drivers give: each case is a script
// of the driver's answers and the buffers it hands back over time, and what
// the show must then see.

#include "platform/win32/waveout_clock.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using platform::WaveOutAnswer;
using platform::WaveOutClock;
using Format = WaveOutAnswer::Format;

constexpr int kRate = 44100;
constexpr std::uint32_t kBuffer = 1024;
constexpr std::uint64_t kMs = 1'000'000;

struct Step {
  std::uint64_t ms;         // since the start
  std::uint64_t completed;  // frames handed back just before
  WaveOutAnswer answer;     // the driver's answer then
  double heard;             // expected frame heard, < 0: not checked
  double tolerance;
  bool stalled;
};

struct ClockCase {
  const char* name;
  std::function<std::vector<Step>()> script;
};

// A driver that answers every 10 ms with the frames played so far, in the
// format asked for or another, for `ms` milliseconds.
std::vector<Step> Steady(Format format, std::uint64_t ms) {
  std::vector<Step> steps;
  for (std::uint64_t t = 10; t <= ms; t += 10) {
    const std::uint64_t frames = t * kRate / 1000;
    std::uint32_t value = 0;
    if (format == Format::kSamples) value = static_cast<std::uint32_t>(frames);
    if (format == Format::kBytes) value = static_cast<std::uint32_t>(frames * 4);
    if (format == Format::kMilliseconds) value = static_cast<std::uint32_t>(t);
    steps.push_back({t, 0, {format, value}, static_cast<double>(frames), 1.0, false});
  }
  return steps;
}

// A driver that gives no usable count, while its buffers come back on time:
// the position follows the buffers.
std::vector<Step> ByBuffers(WaveOutAnswer answer) {
  std::vector<Step> steps;
  const std::uint64_t bufferMs = kBuffer * 1000 / kRate;  // 23
  for (int i = 1; i <= 200; ++i) {
    const std::uint64_t t = static_cast<std::uint64_t>(i) * bufferMs;
    const double frames = static_cast<double>(i) * kBuffer;
    steps.push_back({t, kBuffer, answer, frames, 1.0, false});
  }
  return steps;
}

// Playing, then from 1 s on nothing moves: stalled after two seconds of it,
// never before, and the position frozen within a buffer of where it stopped.
std::vector<Step> Stops(WaveOutAnswer frozen) {
  std::vector<Step> steps = Steady(Format::kSamples, 1000);
  for (std::uint64_t t = 1100; t <= 3000; t += 100) {
    steps.push_back({t, 0, frozen, -1, 0, false});
  }
  steps.push_back({3000, 0, frozen, 44100 + kBuffer, kBuffer, false});
  steps.push_back({3100, 0, frozen, 44100 + kBuffer, kBuffer, true});
  steps.push_back({6000, 0, frozen, 44100 + kBuffer, kBuffer, true});
  return steps;
}

const ClockCase kCases[] = {
    {"Samples", [] { return Steady(Format::kSamples, 3000); }},
    {"Bytes", [] { return Steady(Format::kBytes, 3000); }},
    {"Milliseconds", [] { return Steady(Format::kMilliseconds, 3000); }},
    {"OtherFormatFollowsTheBuffers",
     [] {
       return ByBuffers({Format::kOther, 12345});
     }},
    {"ErrorsFollowTheBuffers",
     [] {
       return ByBuffers({Format::kError, 0});
     }},
    {"CountThatStopsStalls",
     [] {
       return Stops({Format::kSamples, 44100});
     }},
    {"DeviceThatGoesAwayStalls",
     [] {
       return Stops({Format::kError, 0});
     }},
    {"SamplesWrapPast32Bits",
     [] {
       // Started just short of the wrap: the count goes on past it.
       const std::uint32_t start = 0xFFFFFF00u;
       return std::vector<Step>{
           {10, 0, {Format::kSamples, start}, start, 1.0, false},
           {20, 0, {Format::kSamples, start + 441}, double{start} + 441, 1.0, false},
           {30, 0, {Format::kSamples, start + 882}, double{start} + 882, 1.0, false},
       };
     }},
    {"CoarseStepsAreSmoothedNeverBack",
     [] {
       // A count in 100 ms steps: between them the clock carries it on, up to a
       // buffer past the step, and a step that lags that does not take it back.
       std::vector<Step> steps;
       for (std::uint64_t t = 100; t <= 1000; t += 5) {
         const std::uint64_t stepMs = t / 100 * 100;
         const auto value = static_cast<std::uint32_t>(stepMs * kRate / 1000);
         const double carried = std::min<double>((t - stepMs) * kRate / 1000.0, kBuffer);
         steps.push_back({t, 0, {Format::kSamples, value}, value + carried, 1.0, false});
       }
       return steps;
     }},
    {"BuffersDoNotRunAheadOfTheCount",
     [] {
       // The buffers come back a buffer ahead of what is heard; the count rules.
       return std::vector<Step>{
           {10, 2 * kBuffer, {Format::kSamples, 441}, 441, 1.0, false},
           {20, kBuffer, {Format::kSamples, 882}, 882, 1.0, false},
       };
     }},
    {"ACountStuckWhileBuffersComeBackGivesWayToThem",
     [] {
       std::vector<Step> steps;
       const std::uint64_t bufferMs = kBuffer * 1000 / kRate;
       for (int i = 1; i <= 150; ++i) {
         steps.push_back({static_cast<std::uint64_t>(i) * bufferMs,
                          kBuffer,
                          {Format::kSamples, 441},
                          -1,
                          0,
                          false});
       }
       steps.push_back(
           {151 * bufferMs, kBuffer, {Format::kSamples, 441}, 151.0 * kBuffer, 1.0, false});
       return steps;
     }},
};

class WaveOutClockTest : public testing::TestWithParam<ClockCase> {};

TEST_P(WaveOutClockTest, FollowsWhatTheDriverGives) {
  WaveOutClock clock(kRate, 4, kBuffer);
  const std::uint64_t start = 5'000 * kMs;
  clock.Start(start);
  double last = 0;
  for (const Step& step : GetParam().script()) {
    const std::uint64_t now = start + step.ms * kMs;
    clock.OnCompleted(step.completed, now);
    const double heard = clock.Heard(step.answer, now);
    ASSERT_GE(heard, last) << "went back at " << step.ms << " ms";
    last = heard;
    if (step.heard >= 0) {
      ASSERT_NEAR(heard, step.heard, step.tolerance) << "at " << step.ms << " ms";
    }
    ASSERT_EQ(clock.Stalled(now), step.stalled) << "at " << step.ms << " ms";
  }
}

INSTANTIATE_TEST_SUITE_P(Drivers, WaveOutClockTest, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
