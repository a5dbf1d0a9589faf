// An effect played over a full buffer of music is written over the queued music
// (see PulseAudio::Rewrite), so that it is heard promptly rather than after the
// buffer. Whether it is heard where the output wrote it is judged on the sink's
// monitor; how soon that is after the Play is a figure, printed here.
//
// The output's trace (VOSTREL_AUDIO_TRACE, read back from stderr) tells whether
// a play was rewritten. A timing answer that came too late to rewrite (a loaded
// machine) is no fault: the effect is played again, up to kTries times, and at
// least one of them must be rewritten.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "bench/monitor_recorder.h"
#include "platform/portable/audio_mixer.h"
#include "tests/sound/pulse_test_fixture.h"

namespace platform {
namespace {

constexpr int kRate = 44100;
constexpr int kTries = 5;
constexpr int kRounds = 3;
constexpr int kMusicSeconds = 30;
constexpr int kMusicPeak = 1500;  // the music, quiet noise that places every recorded stretch
constexpr int kLevel = 8000;      // louder than the music: the effect's onset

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

// Holds this process's stderr in a file, to read the output's trace back.
class CapturedStderr {
 public:
  CapturedStderr() : file_(std::tmpfile()) {
    std::fflush(stderr);
    saved_ = dup(2);
    if (file_) dup2(fileno(file_), 2);
  }
  ~CapturedStderr() {
    std::fflush(stderr);
    dup2(saved_, 2);
    close(saved_);
    // What was said stays on view for whoever reads the test's output.
    std::fputs(Read(0).c_str(), stderr);
    if (file_) std::fclose(file_);
  }
  CapturedStderr(const CapturedStderr&) = delete;
  CapturedStderr& operator=(const CapturedStderr&) = delete;

  // Everything from byte `from` on.
  std::string Read(std::size_t from) const {
    std::fflush(stderr);
    std::string text;
    char buffer[4096];
    ssize_t n = 0;
    auto offset = static_cast<off_t>(from);
    while (file_ && (n = pread(fileno(file_), buffer, sizeof buffer, offset)) > 0) {
      text.append(buffer, static_cast<std::size_t>(n));
      offset += n;
    }
    return text;
  }
  std::size_t size() const { return Read(0).size(); }

 private:
  std::FILE* file_;
  int saved_ = -1;
};

// The rewrite's final word in the trace since `from`: "rewritten", or why not;
// empty while the answer is still awaited.
std::string RewriteOutcome(const std::string& trace) {
  for (const char* outcome : {"audio rewrite: rewritten", "audio rewrite: given up",
                              "audio rewrite: not asked"}) {
    const auto at = trace.find(outcome);
    if (at != std::string::npos) return trace.substr(at, trace.find('\n', at) - at);
  }
  return "";
}

struct Try {
  bool rewritten = false;
  std::string outcome;
  double music_at_play_ms = 0;    // the music's position just before the Play
  double written_at_frame = -1;   // the music frame over which the effect's first frame was written
};

class EffectTest : public PulseAudioTest {
 protected:
  // One measurement: the music, the bleat played over it until a play is
  // rewritten (or kTries), and the recording judged; `usable` false when the
  // recording was not the music.
  void Measure(const CapturedStderr& trace, AudioStream bleat,
               const std::vector<std::int16_t>& music, std::size_t own_onset,
               std::size_t bleat_length, bool& usable);
};

TEST_F(EffectTest, AnEffectIsHeardWhereItWasWrittenOverTheMusic) {
  CapturedStderr trace;
  const auto bleat_bytes = ReadFile(BLEAT_FILE);
  AudioStream bleat = audio_->CreateStream(bleat_bytes);
  ASSERT_NE(bleat, 0u) << BLEAT_FILE;
  // Where the bleat itself first reaches the threshold above the music: the
  // recorded onset less this is where its first frame was heard.
  const auto bleat_frames = DecodeStream(bleat_bytes, kRate);
  ASSERT_TRUE(bleat_frames);
  const auto own_onset = FirstAbove(*bleat_frames, 0, kLevel - kMusicPeak);
  ASSERT_TRUE(own_onset);
  const std::size_t bleat_length = bleat_frames->size() / 2;

  const auto music = NoiseFrames(kMusicSeconds, kMusicPeak);
  // A starved recorder (a loaded machine) loses what it should have recorded:
  // such a recording judges nothing, and the whole measurement is made again.
  for (int round = 1; round <= kRounds; ++round) {
    if (round > 1) {
      audio_.reset();
      audio_ = std::make_unique<PulseAudio>();
      ASSERT_TRUE(audio_->Init(-1, 44100));
      bleat = audio_->CreateStream(bleat_bytes);
    }
    bool usable = false;
    Measure(trace, bleat, music, *own_onset, bleat_length, usable);
    if (usable || HasFatalFailure()) return;
  }
  FAIL() << "no usable recording in " << kRounds << " rounds";
}

void EffectTest::Measure(const CapturedStderr& trace, AudioStream bleat,
                         const std::vector<std::int16_t>& music, std::size_t own_onset,
                         std::size_t bleat_length, bool& usable) {
  music_ = audio_->CreateStream(NoiseWav(kMusicSeconds, kMusicPeak));
  ASSERT_NE(music_, 0u);
  bench::MonitorRecorder recorder(Sink() + ".monitor", kRate);
  ASSERT_TRUE(recorder.ok()) << recorder.error();
  PlayAndWaitHeard();
  // The buffer is full of music, and the sink has settled its latency.
  SleepMs(2000);

  std::vector<Try> tries;
  for (int i = 0; i < kTries && PositionMs() < (kMusicSeconds - 4) * 1000.0; ++i) {
    Try attempt;
    const std::size_t said = trace.size();
    attempt.music_at_play_ms = PositionMs();
    audio_->Play(bleat, false);
    const double played = NowMs();
    while ((attempt.outcome = RewriteOutcome(trace.Read(said))).empty() && NowMs() - played < 5000)
      SleepMs(2);
    attempt.rewritten = attempt.outcome.starts_with("audio rewrite: rewritten");
    // Where the output placed the bleat against the music, by its own account:
    // two readings of the music around one of the bleat, close enough together.
    while (NowMs() - played < 10000) {
      const double music_before = PositionMs();
      const double bleat_ms = PositionMs(bleat);
      const double music_after = PositionMs();
      if (bleat_ms > 0 && music_after - music_before < 1) {
        attempt.written_at_frame = (music_before - bleat_ms) * kRate / 1000.0;
        break;
      }
      SleepMs(1);
    }
    ASSERT_GE(attempt.written_at_frame, 0) << "the bleat never played";
    tries.push_back(attempt);
    if (attempt.rewritten) break;
    // Measured again once the bleat is over.
    while (audio_->IsActive(bleat) == kAudioPlaying && NowMs() - played < 10000) SleepMs(10);
  }
  SleepMs(2500);  // the last bleat, through the sink's latency
  recorder.Stop();
  recorder.Match(music);
  if (recorder.matched() <= recorder.chunks() / 2) {
    std::printf("the recording is not the music (%zu of %zu stretches): measured again\n",
                recorder.matched(), recorder.chunks());
    return;
  }
  usable = true;

  // Each bleat in the recording, in order: its first frame, placed in the music.
  const auto& recorded = recorder.samples();
  std::size_t search_from = 0;
  bool any_rewritten = false;
  for (const Try& attempt : tries) {
    const auto onset = FirstAbove(recorded, search_from, kLevel);
    ASSERT_TRUE(onset) << "a bleat was never recorded";
    ASSERT_GE(*onset, own_onset);
    search_from = *onset - own_onset + bleat_length;
    const auto heard_at = recorder.MusicFrameAt(double(*onset - own_onset), kRate / 2.0);
    ASSERT_TRUE(heard_at) << "no music recorded near the bleat";
    const double off_ms = (*heard_at - attempt.written_at_frame) * 1000.0 / kRate;
    const double after_play_ms = attempt.written_at_frame * 1000.0 / kRate - attempt.music_at_play_ms;
    std::printf("%s\n  written %.1f ms of music after the Play; heard %.1f ms from there\n",
                attempt.outcome.c_str(), after_play_ms, off_ms);
    if (!attempt.rewritten) continue;
    any_rewritten = true;
    // Heard over the music frame it was written over: a rewrite the server never
    // took plays the bleat after the old queue, hundreds of milliseconds on.
    EXPECT_NEAR(off_ms, 0, 5) << "the bleat was not heard where it was written";
  }
  EXPECT_TRUE(any_rewritten) << "no play was rewritten in " << tries.size() << " tries";
}

}  // namespace
}  // namespace platform
