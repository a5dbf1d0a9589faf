// The frame a sound server plays, followed from its timing reports. The reports
// are made here as each server makes them: PulseAudio's read index moves
// smoothly; PipeWire's moves a whole graph quantum at the start of each cycle
// and is stamped somewhere within the cycle. Both servers' clocks drift from
// ours.
#include "platform/sdl/server_clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>

namespace platform {
namespace {

constexpr int kRate = 44100;
constexpr double kToleranceFrames = kRate * 0.003;  // 3 ms

// A server playing from time 0 at its own rate; `quantum` 0 reads smoothly.
struct Server {
  double quantum;  // frames read at once
  double ppm;      // its clock against ours
  double jitter_frames;

  double rate() const { return kRate * (1 + ppm * 1e-6); }
  // The output asks for a report at the first frame 50 ms after the last: 50 to
  // 67 ms apart at 60 frames a second.
  static double NextAsk(double s, std::uint32_t& noise) {
    noise = noise * 1664525u + 1013904223u;
    return s + 0.05 + (noise >> 8) / double(1 << 24) * 0.0167;
  }
  // What it plays at `s` seconds: the truth the clock must find.
  double Played(double s) const { return s * rate(); }
  // What its report stamped at `s` says.
  double Reported(double s, std::uint32_t& noise) const {
    noise = noise * 1664525u + 1013904223u;
    const double jitter = ((noise >> 8) / double(1 << 24) - 0.5) * 2 * jitter_frames;
    if (quantum <= 0) return Played(s) + jitter;
    // The cycle's quantum is read whole as the cycle starts.
    return (std::floor(Played(s) / quantum) + 1) * quantum;
  }
};

std::uint64_t Ns(double s) { return static_cast<std::uint64_t>(s * 1e9); }

struct Case {
  std::string name;
  Server server;
  double report_every_s;  // 0: as the output asks for them
};

// A case prints as its name, not as its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ServerClockFollows : public ::testing::TestWithParam<Case> {};

// Reports as the output asks for them, each stamped at a time that falls
// anywhere in a quantum; the frame is read every 7 ms between them, after the
// first seconds (the fit of the rate) throughout a show's length.
TEST_P(ServerClockFollows, ThePlayedFrameWithinThreeMs) {
  const Case& c = GetParam();
  ServerClock clock(kRate);
  std::uint32_t noise = 7;
  double worst = 0;
  double next_report = 0.003;
  for (double s = 0; s < 57; s += 0.007) {
    while (next_report <= s) {
      clock.Report(Ns(next_report), c.server.Reported(next_report, noise), true);
      next_report = c.report_every_s > 0 ? next_report + c.report_every_s
                                         : Server::NextAsk(next_report, noise);
    }
    if (s < 3) continue;
    const auto frame = clock.FrameAt(Ns(s));
    ASSERT_TRUE(frame.has_value());
    worst = std::max(worst, std::abs(*frame - c.server.Played(s)));
  }
  EXPECT_LE(worst, kToleranceFrames) << "worst " << worst * 1000 / kRate << " ms off";
  EXPECT_NEAR(clock.rate(), c.server.rate(), kRate * 50e-6);
}

INSTANTIATE_TEST_SUITE_P(Servers, ServerClockFollows,
                         ::testing::Values(
                             // 2048 frames of a 48 kHz graph, at 44.1 kHz.
                             Case{"PipeWire48k", {1881.6, -650, 0}, 0},
                             Case{"PipeWire44k", {2048, -650, 0}, 0},
                             Case{"PipeWireSmallQuantum", {235.2, 300, 0}, 0},
                             Case{"PulseAudio", {0, 400, 10}, 0},
                             // Only its own reports, which come every 1.5 s once it plays.
                             Case{"PulseAudioSeldom", {0, 400, 10}, 1.5}),
                         [](const auto& info) { return info.param.name; });

TEST(ServerClock, KnowsNothingWithoutAReport) {
  const ServerClock clock(kRate);
  EXPECT_FALSE(clock.FrameAt(Ns(1)).has_value());
}

// A stream not playing (waiting for the sink, run dry) stands where its report says.
TEST(ServerClock, AStreamNotPlayingStandsStill) {
  ServerClock clock(kRate);
  clock.Report(Ns(1), 1000, false);
  EXPECT_EQ(clock.FrameAt(Ns(1)), 1000);
  EXPECT_EQ(clock.FrameAt(Ns(5)), 1000);
}

// The stream ran dry and played again later: the line starts afresh (the time
// it stood is no drift of the server's clock), and a cycle the server dropped
// (it plays a quantum later from then on) is followed at the next report.
TEST(ServerClock, FollowsAStreamThatStoodOrLostACycle) {
  const Server server{1881.6, 0, 0};
  struct Gap {
    const char* what;
    bool reported_dry;
    double late_s;  // how much later the stream plays after the gap
  };
  for (const Gap gap :
       {Gap{"ran dry for 300 ms", true, 0.3}, Gap{"lost a cycle", false, 1881.6 / kRate}}) {
    SCOPED_TRACE(gap.what);
    ServerClock clock(kRate);
    std::uint32_t noise = 3;
    // Before the gap at 10 s the server plays on time; after it, late_s later.
    const auto played = [&](double s) { return server.Played(s < 10 ? s : s - gap.late_s); };
    double worst = 0;
    for (double s = 0.003; s < 20; s = Server::NextAsk(s, noise)) {
      const double shifted = s < 10 ? s : s - gap.late_s;
      if (gap.reported_dry && s >= 10 && s < 10 + gap.late_s) {
        clock.Report(Ns(s), server.Played(10), false);
        continue;
      }
      clock.Report(Ns(s), server.Reported(shifted, noise), true);
      // Two seconds after the gap (a new line, or the reports after the lost
      // cycle, have met most phases of a quantum by then) it is followed.
      if ((s > 10 + gap.late_s + 2 && s < 13 + gap.late_s) || s > 15) {
        worst = std::max(worst, std::abs(*clock.FrameAt(Ns(s + 0.02)) - played(s + 0.02)));
      }
    }
    // The new line's rate is fitted from fewer reports for a while: 5 ms.
    EXPECT_LE(worst, kRate * 0.005) << "worst " << worst * 1000 / kRate << " ms off";
  }
}

}  // namespace
}  // namespace platform
