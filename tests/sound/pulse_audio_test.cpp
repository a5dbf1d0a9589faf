// The libpulse output on a private sound server (run inside pulse-session.sh or
// pipewire-session.sh, one test per server, as some of them stop the server):
// the position follows real time, a suspended sink makes the stream stall, a
// lost sink or server hands over to the monotonic clock without a jump,
// closing a stalled output does not wait on the server, and closing after the
// music has ended lets its end be heard.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench/monitor_recorder.h"
#include "tests/sound/pulse_test_fixture.h"

namespace platform {
namespace {

void Shell(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

// One reading of the position, between two readings of the monotonic clock.
struct Reading {
  double before_ms, position_ms, after_ms;
};

// The position is what a faulty one gets wrong: it runs ahead of the sound
// (nothing can be heard before it was played, nor faster than real time), it
// jumps, or it runs at another rate. Where the server let the stream run dry
// (a loaded machine) the position stands still: such stretches are left out of
// the rate, which is taken over long stretches of steady progress.
TEST_F(PulseAudioTest, PositionFollowsRealTimeAndTheMusicEnds) {
  constexpr int kSeconds = 10;
  music_ = audio_->CreateStream(ToneWav(kSeconds));
  ASSERT_NE(music_, 0u);
  const double played = NowMs();
  audio_->Play(music_, false);
  std::vector<Reading> readings;
  const double length_ms = kSeconds * 1000.0;
  while (audio_->IsActive(music_) == kAudioPlaying && NowMs() - played < length_ms + 60000) {
    Reading reading{NowMs(), 0, 0};
    reading.position_ms = PositionMs();
    reading.after_ms = NowMs();
    readings.push_back(reading);
    SleepMs(20);
  }
  ASSERT_EQ(audio_->IsActive(music_), kAudioStopped) << "the music never ended";
  EXPECT_NEAR(PositionMs(), length_ms, 0.1);

  // Ahead, back, jumps. Where the server's reports came late (a loaded machine)
  // the position stands still or lags, and then catches up: never past the
  // best it was in step with the time before, once the sink has settled its
  // latency (two seconds), nor past the time since Play. The sink's clock runs
  // up to 0.07 % off the monotonic one.
  double best_lead_ms = -1e9, largest_lead_ms = -1e9;
  for (std::size_t i = 0; i < readings.size(); ++i) {
    const Reading& r = readings[i];
    ASSERT_LE(r.position_ms, r.after_ms - played + 10) << "ahead of the sound, reading " << i;
    if (i > 0) {
      ASSERT_GE(r.position_ms, readings[i - 1].position_ms) << "went back, reading " << i;
    }
    if (r.before_ms - played < 2000) continue;
    if (best_lead_ms > -1e9) {
      largest_lead_ms = std::max(largest_lead_ms, r.position_ms - r.after_ms - best_lead_ms);
      ASSERT_LE(r.position_ms - r.after_ms, best_lead_ms + 60)
          << "ran ahead of where it kept step with the time, reading " << i;
    }
    best_lead_ms = std::max(best_lead_ms, r.position_ms - r.before_ms);
  }
  // The rate over runs of readings that all moved by about the time between
  // them, less each run's first and last step (the position may have stood
  // still or caught up in part of them).
  const auto steady = [&readings](std::size_t i) {
    const Reading& r = readings[i];
    const Reading& p = readings[i - 1];
    const double moved = r.position_ms - p.position_ms;
    return moved > 0 && moved < r.after_ms - p.before_ms + 20;
  };
  double moved_ms = 0, wall_ms = 0;
  std::size_t unsteady = 0;
  for (std::size_t begin = 1; begin < readings.size();) {
    std::size_t end = begin;
    while (end < readings.size() && steady(end)) ++end;
    if (end - begin >= 3) {
      const Reading& first = readings[begin];
      const Reading& last = readings[end - 2];
      const double wall = (last.before_ms + last.after_ms - first.before_ms - first.after_ms) / 2;
      if (wall >= 500) {
        moved_ms += last.position_ms - first.position_ms;
        wall_ms += wall;
      }
    }
    if (end < readings.size()) ++unsteady;
    begin = end + 1;
  }
  std::printf("position: rate %.4f over %.0f ms of steady progress; %zu unsteady readings; "
              "furthest past its best step with the time %.1f ms\n",
              wall_ms > 0 ? moved_ms / wall_ms : 0.0, wall_ms, unsteady, largest_lead_ms);
  ASSERT_GE(wall_ms, 3000) << "too little steady progress to judge the rate";
  EXPECT_NEAR(moved_ms / wall_ms, 1.0, 0.03);
}

// Wakes the stopped server however the test ends.
struct ResumeServer {
  bool stopped = false;
  ~ResumeServer() {
    if (stopped) std::system("kill -CONT \"$VOSTREL_SOUND_SERVER_PID\"");
  }
};

// What stops a playing stream's progress: its sink suspended (PulseAudio; PipeWire
// plays a stream on through a suspended sink), or the server stopped. After two
// seconds without progress the stream reports stalled, and closing the output
// does not wait for the server.
TEST_F(PulseAudioTest, NoProgressStallsTheStreamAndClosingDoesNotWait) {
  const char* how = std::getenv("VOSTREL_STALL");
  ASSERT_NE(how, nullptr) << "VOSTREL_STALL=suspend-sink or stop-server";
  const bool suspend = std::string(how) == "suspend-sink";
  // Music that cannot end before the stall shows, however late that is.
  music_ = audio_->CreateStream(ToneWav(40));
  ASSERT_NE(music_, 0u);
  PlayAndWaitHeard();
  ASSERT_EQ(audio_->IsActive(music_), kAudioPlaying);
  ResumeServer resume;
  // The names reach the commands as shell variables, never pasted into them.
  Shell(suspend ? "pactl suspend-sink \"$VOSTREL_SINK\" 1"
                : "kill -STOP \"$VOSTREL_SOUND_SERVER_PID\"");
  resume.stopped = !suspend;
  // The stall is reported no sooner than kStallMs after the position last
  // moved, and it is reported: a stopped server's last report is carried on up
  // to what was written, and then the position stands still for good.
  double moved_before = NowMs(), last_position = PositionMs();
  const double stopped = NowMs();
  while (NowMs() - stopped < 30000) {
    const double before = NowMs();
    const double position = PositionMs();
    if (position > last_position) {
      last_position = position;
      moved_before = before;
    }
    if (audio_->IsActive(music_) != kAudioPlaying) break;
    SleepMs(10);
  }
  const double stalled = NowMs();
  ASSERT_EQ(audio_->IsActive(music_), kAudioStalled) << "no stall reported in 30 s";
  EXPECT_GE(stalled - moved_before, PulseAudio::kStallMs)
      << "stalled before the position stood still that long";
  // Closing must not wait for the server, which stays stopped (or its sink
  // suspended) meanwhile: one that waits would wait for good.
  std::atomic<bool> closed{false};
  double closed_ms = 0;
  std::thread closing([&] {
    const double start = NowMs();
    audio_.reset();
    closed_ms = NowMs() - start;
    closed = true;
  });
  const double deadline = NowMs() + 10000;
  while (!closed && NowMs() < deadline) SleepMs(10);
  const bool closed_in_time = closed;
  if (!suspend) Shell("kill -CONT \"$VOSTREL_SOUND_SERVER_PID\"");
  resume.stopped = false;
  closing.join();
  EXPECT_TRUE(closed_in_time) << "closing waited for the stopped server";
  std::printf("%s: stalled %.0f ms after the position last moved (%.0f ms after the stop); "
              "closed in %.1f ms\n",
              how, stalled - moved_before, stalled - stopped, closed_ms);
}

// Where the music's end was heard: the recording's frame just past its last
// sounding one, and the frame where the end belongs, found from where the
// music's body lies in the recording (left channel, 44.1 kHz both). A held-up
// server drops a cycle of a few ms here and there (a gap, or frames skipped),
// so the body is taken close to the end, from 100 to 50 ms before it.
struct EndHeard {
  bool found = false;
  long belongs = 0, heard = 0;
};

EndHeard FindTheEnd(const std::vector<std::int16_t>& music, const std::vector<std::int16_t>& rec) {
  constexpr long kFrom = 4410, kTo = 2205;  // the body: 100 ms to 50 ms before the end
  const long music_frames = static_cast<long>(music.size() / 2);
  const long rec_frames = static_cast<long>(rec.size() / 2);
  EndHeard end;
  for (long i = rec_frames - 1; i >= 0; --i) {
    if (rec[i * 2] != 0 || rec[i * 2 + 1] != 0) {
      end.heard = i + 1;
      break;
    }
  }
  const long body = music_frames - kFrom, length = kFrom - kTo;
  double body_energy = 0;
  for (long k = 0; k < length; ++k) {
    body_energy += double(music[(body + k) * 2]) * music[(body + k) * 2];
  }
  double best = 0, energy = 0;  // energy: the recording's window at `at`, kept as it slides
  for (long k = 0; k < std::min(length, rec_frames); ++k) energy += double(rec[k * 2]) * rec[k * 2];
  for (long at = 0; at + length <= rec_frames; ++at) {
    if (at > 0) {
      const double out = rec[(at - 1) * 2], in = rec[(at + length - 1) * 2];
      energy = std::max(0.0, energy - out * out + in * in);
    }
    double dot = 0;
    for (long k = 0; k < length; ++k) dot += double(rec[(at + k) * 2]) * music[(body + k) * 2];
    const double correlation = energy > 0 ? dot / std::sqrt(body_energy * energy) : 0;
    if (correlation > best) {
      best = correlation;
      end.belongs = at + kFrom;
    }
  }
  // The server's resampling keeps a match at 0.75 to 0.9 (measured); unrelated
  // noise over 2205 frames correlates about 0.02, rarely past 0.1.
  end.found = best > 0.5;
  return end;
}

// The show ends when its music's last frame is reported heard, and the program
// then closes its output at once. The report is the server's last account moved
// on by the time since; where the server was held up meanwhile (a busy machine),
// the account runs ahead of the sound, and a close that drops what the server
// still holds cuts the end of the music off. Here the server is stopped 150 ms
// before the end, when the whole music has been written (the buffer holds more),
// and woken while the output closes: the music must be heard to its end.
TEST_F(PulseAudioTest, TheMusicsEndIsPlayedOutWhenTheOutputClosesAtIt) {
  constexpr int kSeconds = 2, kPeak = 3000;
  bench::MonitorRecorder recorder(Sink() + ".monitor", 44100);
  ASSERT_TRUE(recorder.ok()) << recorder.error();
  music_ = audio_->CreateStream(NoiseWav(kSeconds, kPeak));
  ASSERT_NE(music_, 0u);
  PlayAndWaitHeard();
  const double played = NowMs();
  while (PositionMs() < kSeconds * 1000 - 150 && NowMs() - played < 30000) SleepMs(2);
  {
    ResumeServer resume;
    Shell("kill -STOP \"$VOSTREL_SOUND_SERVER_PID\"");
    resume.stopped = true;
    const double stopped = NowMs();
    while (audio_->IsActive(music_) == kAudioPlaying && NowMs() - stopped < 10000) SleepMs(2);
    if (audio_->IsActive(music_) != kAudioStopped) {
      // The writer was starved, and the music not written to its end yet.
      GTEST_SKIP() << "the position did not run on to the end while the server was stopped";
    }
    std::thread closing([this] { audio_.reset(); });
    SleepMs(300);
    Shell("kill -CONT \"$VOSTREL_SOUND_SERVER_PID\"");
    resume.stopped = false;
    closing.join();
  }
  SleepMs(1000);  // what the sink still plays, and the recorder's own latency
  recorder.Stop();
  const EndHeard end = FindTheEnd(NoiseFrames(kSeconds, kPeak), recorder.samples());
  ASSERT_TRUE(end.found) << "the music was cut off 50 ms or more before its end";
  const double cut_ms = (end.belongs - end.heard) * 1000.0 / 44100;
  std::printf("the music's end was cut by %.1f ms\n", cut_ms);
  // A held-up server may lose a cycle or two at the end as anywhere else (a few
  // ms each; the dropout tests judge those); a close that drops what the server
  // holds cuts 100 ms and more here.
  EXPECT_LT(cut_ms, 20) << "the last " << cut_ms << " ms of the music were not played";
}

// What takes the output away, and how: the sink unloaded, the server killed.
// Either way the position carries on from where it was: it neither goes back
// nor jumps ahead of the time that passed (it may stand still while the loss
// is found out, longer on a loaded machine), and once the output is lost it
// moves exactly with the monotonic clock.
TEST_F(PulseAudioTest, ALostOutputHandsOverToTheClockWithoutAJump) {
  constexpr double kJumpSlackMs = 60;
  const char* how = std::getenv("VOSTREL_LOSE");
  ASSERT_NE(how, nullptr) << "VOSTREL_LOSE=unload-sink or kill-server";
  music_ = audio_->CreateStream(ToneWav(20));  // plays on past every wait below
  ASSERT_NE(music_, 0u);
  PlayAndWaitHeard();
  SleepMs(500);
  const double before0 = NowMs();
  const double position0 = PositionMs();
  if (std::string(how) == "unload-sink") {
    Shell(
        "pactl unload-module $(pactl list short modules | awk '/module-null-sink/ {print $1; "
        "exit}')");
  } else {
    Shell("kill -9 \"$VOSTREL_SOUND_SERVER_PID\"");
  }
  // PulseAudio ends the stream with its sink; PipeWire moves it to its dummy
  // output, where it plays on.
  while (!audio_->lost() && NowMs() - before0 < 3000) SleepMs(2);
  const bool lost = audio_->lost();
  std::printf("%s: output %s\n", how, lost ? "lost" : "kept");
  Reading previous{before0, position0, before0};
  for (int i = 0; i < 40; ++i) {
    Reading r{NowMs(), 0, 0};
    r.position_ms = PositionMs();
    r.after_ms = NowMs();
    ASSERT_GE(r.position_ms, previous.position_ms) << "went back, read " << i;
    // The slack is a quantum or two of a server that moves the stream to
    // another output (PipeWire's dummy one, with a latency of its own); what
    // was written but not heard is hundreds of ms.
    ASSERT_LE(r.position_ms - position0, r.after_ms - before0 + kJumpSlackMs)
        << "jumped ahead, read " << i;
    if (lost && i > 0) {
      const double moved = r.position_ms - previous.position_ms;
      EXPECT_GE(moved, r.before_ms - previous.after_ms - 1) << "not with the clock, read " << i;
      EXPECT_LE(moved, r.after_ms - previous.before_ms + 1) << "not with the clock, read " << i;
    }
    previous = r;
    SleepMs(25);
  }
  EXPECT_GT(previous.position_ms, position0) << "the position stood still";
  EXPECT_EQ(audio_->IsActive(music_), kAudioPlaying);
  const double closing = NowMs();
  audio_.reset();
  EXPECT_LT(NowMs() - closing, 5000) << "closing waited for the lost server";
}

}  // namespace
}  // namespace platform
