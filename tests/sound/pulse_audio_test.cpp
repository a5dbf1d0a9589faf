// The libpulse output on a private sound server (run inside pulse-session.sh or
// pipewire-session.sh, one test per server, as some of them stop the server):
// the position follows real time, a suspended sink makes the stream stall, a
// lost sink or server hands over to the monotonic clock without a jump,
// closing never waits on the server, and an effect played over a full buffer of
// music is heard promptly.
#include "platform/sdl/pulse_audio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/monitor_recorder.h"
#include "platform/clock.h"
#include "platform/portable/audio_mixer.h"
#include "platform/resources.h"

namespace platform {
namespace {

double NowMs() { return static_cast<double>(MonotonicNanos()) / 1e6; }
void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::string Sink() {
  const char* sink = std::getenv("VOSTREL_SINK");
  return sink ? sink : "";
}

void Shell(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

// A 440 Hz tone as a 44.1 kHz stereo 16-bit WAV file, longer than the MP3 one.
std::vector<std::uint8_t> ToneWav(int seconds) {
  constexpr std::uint32_t kRate = 44100;
  const std::uint32_t frames = kRate * static_cast<std::uint32_t>(seconds);
  std::vector<std::uint8_t> wav;
  const auto put = [&wav](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) wav.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  };
  const auto tag = [&wav](const char* four) { wav.insert(wav.end(), four, four + 4); };
  tag("RIFF");
  put(36 + frames * 4, 4);
  tag("WAVE");
  tag("fmt ");
  put(16, 4);
  put(1, 2);  // PCM
  put(2, 2);
  put(kRate, 4);
  put(kRate * 4, 4);
  put(4, 2);
  put(16, 2);
  tag("data");
  put(frames * 4, 4);
  for (std::uint32_t i = 0; i < frames; ++i) {
    const auto sample =
        static_cast<std::int16_t>(8000 * std::sin(2 * std::numbers::pi * 440 * i / kRate));
    put(static_cast<std::uint16_t>(sample), 2);
    put(static_cast<std::uint16_t>(sample), 2);
  }
  return wav;
}

class PulseAudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (Sink().empty()) GTEST_SKIP() << "needs tests/sound/pulse-session.sh or pipewire-session.sh";
    audio_ = std::make_unique<PulseAudio>();
    ASSERT_TRUE(audio_->Init(-1, 44100));
    music_ = audio_->CreateStream(FindResource("MP3_TONE"));
    ASSERT_NE(music_, 0u);
  }

  double PositionMs() { return audio_->BytesToSeconds(music_, audio_->Position(music_)) * 1000.0; }

  // Plays, and waits until the music is heard.
  void PlayAndWaitHeard() {
    audio_->Play(music_, false);
    const double start = NowMs();
    while (PositionMs() <= 0 && NowMs() - start < 5000) SleepMs(5);
    ASSERT_GT(PositionMs(), 0) << "the music was never heard";
  }

  std::unique_ptr<PulseAudio> audio_;
  AudioStream music_ = 0;
};

TEST_F(PulseAudioTest, PositionFollowsRealTimeAndTheMusicEnds) {
  PlayAndWaitHeard();
  // PulseAudio's null sink settles the latency it was asked for in the first
  // second or two, and reports the time in steps meanwhile.
  SleepMs(2000);
  const double position0 = PositionMs(), wall0 = NowMs();
  SleepMs(1500);
  // The rate, not the smoothness: a loaded machine makes the server's reports late.
  const double moved = PositionMs() - position0, elapsed = NowMs() - wall0;
  EXPECT_NEAR(moved, elapsed, 75);
  EXPECT_EQ(audio_->IsActive(music_), kAudioPlaying);
  const double length_ms = TONE_FRAMES * 1000.0 / 44100;
  while (audio_->IsActive(music_) == kAudioPlaying && NowMs() - wall0 < length_ms + 3000)
    SleepMs(10);
  EXPECT_EQ(audio_->IsActive(music_), kAudioStopped);
  EXPECT_NEAR(PositionMs(), length_ms, 0.1);
}

// What stops a playing stream's progress: its sink suspended (PulseAudio; PipeWire
// plays a stream on through a suspended sink), or the server stopped. After two
// seconds without progress the stream reports stalled, and closing the output
// does not wait for the server.
TEST_F(PulseAudioTest, NoProgressStallsTheStreamAndClosingDoesNotWait) {
  const char* how = std::getenv("VOSTREL_STALL");
  ASSERT_NE(how, nullptr) << "VOSTREL_STALL=suspend-sink or stop-server";
  const bool suspend = std::string(how) == "suspend-sink";
  // Music that cannot end before the stall shows: a stopped server's last report
  // is carried on up to what was written, and a sink that has just started can
  // hold more than a second of it.
  music_ = audio_->CreateStream(ToneWav(12));
  ASSERT_NE(music_, 0u);
  PlayAndWaitHeard();
  // The names reach the commands as shell variables, never pasted into them.
  Shell(suspend ? "pactl suspend-sink \"$VOSTREL_SINK\" 1"
                : "kill -STOP \"$VOSTREL_SOUND_SERVER_PID\"");
  const double stopped = NowMs();
  while (audio_->IsActive(music_) == kAudioPlaying && NowMs() - stopped < 6000) SleepMs(10);
  const double stalled_after = NowMs() - stopped;
  EXPECT_EQ(audio_->IsActive(music_), kAudioStalled);
  // The position may stand still a little before the server has finished with
  // the command, and a stopped server's last report is carried on up to what
  // was written (the buffer).
  EXPECT_GE(stalled_after, PulseAudio::kStallMs - 500);
  EXPECT_LE(stalled_after, PulseAudio::kStallMs + PulseAudio::kBufferMs + 2000);
  const double closing = NowMs();
  audio_.reset();
  const double closed = NowMs() - closing;
  if (!suspend) Shell("kill -CONT \"$VOSTREL_SOUND_SERVER_PID\"");
  EXPECT_LT(closed, 1000);
  std::printf("%s: stalled %.0f ms after; closed in %.1f ms\n", how, stalled_after, closed);
}

// What takes the output away, and how: the sink unloaded, the server killed.
// Either way the position carries on by the monotonic clock from where it was,
// and the music still ends.
TEST_F(PulseAudioTest, ALostOutputHandsOverToTheClockWithoutAJump) {
  const char* how = std::getenv("VOSTREL_LOSE");
  ASSERT_NE(how, nullptr) << "VOSTREL_LOSE=unload-sink or kill-server";
  PlayAndWaitHeard();
  SleepMs(500);
  const double position0 = PositionMs(), wall0 = NowMs();
  if (std::string(how) == "unload-sink") {
    Shell(
        "pactl unload-module $(pactl list short modules | awk '/module-null-sink/ {print $1; "
        "exit}')");
  } else {
    Shell("kill -9 \"$VOSTREL_SOUND_SERVER_PID\"");
  }
  // PulseAudio ends the stream with its sink; PipeWire moves it to its dummy
  // output, where it plays on. Either way the position goes on with the time.
  while (!audio_->lost() && NowMs() - wall0 < 1000) SleepMs(2);
  std::printf("%s: output %s\n", how, audio_->lost() ? "lost" : "kept");
  for (int i = 0; i < 20; ++i) {
    const double position = PositionMs(), wall = NowMs();
    EXPECT_NEAR(position - position0, wall - wall0, 150) << "read " << i;
    SleepMs(25);
  }
  EXPECT_EQ(audio_->IsActive(music_), kAudioPlaying);
  const double closing = NowMs();
  audio_.reset();
  EXPECT_LT(NowMs() - closing, 1000);
}

std::vector<std::uint8_t> ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The first frame from `from` on whose left or right sample reaches `level`.
std::optional<std::size_t> FirstAbove(const std::vector<std::int16_t>& frames, std::size_t from,
                                      int level) {
  for (std::size_t i = from * 2; i < frames.size(); ++i) {
    if (std::abs(frames[i]) >= level) return i / 2;
  }
  return std::nullopt;
}

// The show's bleat at a cue, over music whose buffer is full: it is heard about
// when it is played, not after the buffer, by the output's own account and on
// the sink's monitor. The music, a steady tone below the threshold, shows the
// bleat's onset as the first louder sample.
TEST_F(PulseAudioTest, AnEffectPlayedOverTheMusicIsHeardPromptly) {
  constexpr int kRate = 44100;
  const auto bleat_bytes = ReadFile(BLEAT_FILE);
  const AudioStream bleat = audio_->CreateStream(bleat_bytes);
  ASSERT_NE(bleat, 0u) << BLEAT_FILE;
  // Where the bleat itself first reaches the threshold above the music: the
  // recorded onset less this is where its first frame was heard.
  const auto bleat_frames = DecodeStream(bleat_bytes, kRate);
  ASSERT_TRUE(bleat_frames);
  constexpr int kMusicPeak = 8300;  // the tone at -6 dB, at half volume
  constexpr int kLevel = 12000;
  const auto own_onset = FirstAbove(*bleat_frames, 0, kLevel - kMusicPeak);
  ASSERT_TRUE(own_onset);

  bench::MonitorRecorder recorder(Sink() + ".monitor", kRate);
  ASSERT_TRUE(recorder.ok()) << recorder.error();
  audio_->SetVolume(music_, 50);
  PlayAndWaitHeard();
  // The buffer is full of music, and the null sink has settled its latency.
  SleepMs(2000);
  const double music_before = PositionMs();
  const std::uint64_t played_ns = MonotonicNanos();
  audio_->Play(bleat, false);
  const double played = NowMs();
  while (audio_->Position(bleat) == 0 && NowMs() - played < 3000) SleepMs(1);
  const double own_latency = NowMs() - played;
  // The music's position went on with the time: rewriting the buffer moved
  // nothing the listener had been told.
  EXPECT_NEAR(PositionMs() - music_before, NowMs() - played, 60);
  SleepMs(1500);
  recorder.Stop();

  const auto& recorded = recorder.samples();
  const double play_frame = recorder.FrameAt(played_ns);
  ASSERT_GT(play_frame, kRate / 2) << "the recording started late";
  // The first sample louder than the music (checked below not to come before the Play).
  const auto onset = FirstAbove(recorded, 0, kLevel);
  ASSERT_TRUE(onset) << "the bleat was never recorded";
  const double monitor_latency =
      (static_cast<double>(*onset - *own_onset) - play_frame) * 1000.0 / kRate;
  std::printf("bleat heard after %.1f ms by the output, %.1f ms on the monitor\n", own_latency,
              monitor_latency);
  if (const char* raw = std::getenv("VOSTREL_RECORDING")) {
    std::ofstream(raw, std::ios::binary)
        .write(reinterpret_cast<const char*>(recorded.data()),
               static_cast<std::streamsize>(recorded.size() * sizeof(recorded[0])));
  }
  // Generous for a loaded machine; the whole buffer is 500 ms. The monitor
  // records what the sink takes; the output's own account adds the sink's
  // latency (some 80 ms on PipeWire), which no rewriting of ours can shorten.
  EXPECT_LT(monitor_latency, 100);
  EXPECT_LT(own_latency, 200);
  EXPECT_GT(monitor_latency, -20) << "louder than the music before the bleat";
}

}  // namespace
}  // namespace platform
