// The mixer on plain buffers: volume, clamping, where streams start and end, and
// the play and state rules the show relies on.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/portable/audio_mixer.h"

namespace platform {
namespace {

std::vector<std::int16_t> Constant(std::size_t frames, std::int16_t left, std::int16_t right) {
  std::vector<std::int16_t> out;
  for (std::size_t i = 0; i < frames; ++i) {
    out.push_back(left);
    out.push_back(right);
  }
  return out;
}

TEST(MixInto, ScalesByVolumeAndClampsTheSum) {
  struct Case {
    int percent;
    std::int16_t sample;
    std::int32_t already;
    std::int16_t expected;
  };
  const Case cases[] = {
      {100, 1000, 0, 1000},          {60, 1000, 0, 600},
      {60, -1000, 0, -600},          {0, 32767, 0, 0},
      {60, 32767, 0, 19660},         {100, 30000, 10000, 32767},
      {100, -30000, -10000, -32768}, {60, 20000, 20000, 32000},
  };
  for (const Case& c : cases) {
    std::vector<std::int32_t> mix(2, c.already);
    const std::vector<std::int16_t> source(2, c.sample);
    MixInto(mix, source, c.percent);
    std::vector<std::int16_t> out(2);
    ClampMix(mix, out);
    EXPECT_EQ(out[0], c.expected) << c.percent << "% of " << c.sample << " onto " << c.already;
    EXPECT_EQ(out[1], c.expected);
  }
}

class MixerTest : public ::testing::Test {
 protected:
  // Renders `frames` output frames and returns them.
  std::vector<std::int16_t> Render(std::size_t frames) {
    std::vector<std::int16_t> out(frames * 2, 12345);  // stale data must be overwritten
    std::vector<std::int32_t> scratch(frames * 2);
    mixer.Render(out, scratch, handed);
    handed += frames;
    return out;
  }

  AudioMixer mixer{44100, AudioMixer::Timing::kDevice};
  std::uint64_t handed = 0;
};

TEST_F(MixerTest, MixesThePlayingStreamsWithTheirVolumes) {
  const AudioStream music = mixer.Add(Constant(100, 1000, -1000));
  const AudioStream effect = mixer.Add(Constant(30, 10000, 20000));
  const AudioStream idle = mixer.Add(Constant(100, 5000, 5000));
  ASSERT_NE(music, 0u);
  ASSERT_NE(effect, 0u);
  ASSERT_NE(idle, 0u);
  mixer.SetVolume(effect, 60);
  mixer.Play(music, false, -1);
  mixer.Play(effect, false, -1);

  const auto out = Render(50);
  for (std::size_t i = 0; i < 30; ++i) {
    ASSERT_EQ(out[2 * i], 1000 + 6000) << i;
    ASSERT_EQ(out[2 * i + 1], -1000 + 12000) << i;
  }
  for (std::size_t i = 30; i < 50; ++i) {  // the effect has ended
    ASSERT_EQ(out[2 * i], 1000) << i;
    ASSERT_EQ(out[2 * i + 1], -1000) << i;
  }
  const auto rest = Render(80);
  for (std::size_t i = 0; i < 50; ++i) ASSERT_EQ(rest[2 * i], 1000) << i;
  for (std::size_t i = 50; i < 80; ++i) ASSERT_EQ(rest[2 * i], 0) << "silence after the end";
}

TEST_F(MixerTest, AStreamIsHeardFromTheFrameItWasFirstMixedAt) {
  Render(1000);  // the device ran before the stream was played
  const AudioStream s = mixer.Add(Constant(5000, 1, 1));
  mixer.Play(s, false, 200.0);
  EXPECT_EQ(mixer.PositionFrames(s, 600.0), 0u) << "played, not yet mixed";
  Render(1024);  // mixed from output frame 1000 on
  EXPECT_EQ(mixer.PositionFrames(s, 999.0), 0u);
  EXPECT_EQ(mixer.PositionFrames(s, 1500.5), 500u);
  EXPECT_EQ(mixer.PositionFrames(s, 1400.0), 500u) << "a device position never goes back";
  EXPECT_EQ(mixer.IsActive(s, 1600.0), kAudioPlaying);
}

// A device whose queue can be overwritten takes frames back so that a stream
// played now is heard sooner. The music is a ramp (sample = its frame), so the
// frames rendered again show where it was taken back to; the effect adds 1000.
TEST(AudioMixer, RewindRendersTheTakenBackFramesAgain) {
  struct Case {
    const char* what;
    std::uint64_t effect_frames;
    std::int64_t effect_played_after;  // rendered frames before the effect's Play; -1: none
    std::uint64_t rendered, to;
    bool rewound;
    std::int64_t effect_from;  // output frame where the effect is heard after; -1: not there
  };
  const Case cases[] = {
      {"inside the music alone", 0, -1, 400, 250, true, -1},
      {"a stream played and not mixed yet starts at the frame", 5000, 400, 400, 250, true, 250},
      {"a stream first mixed there starts at the frame", 5000, 300, 400, 250, true, 250},
      {"a stream ended before the frame is left alone", 50, 300, 400, 360, true, -1},
      {"a stream that ended there is refused", 50, 300, 400, 320, false, -1},
      {"nothing to take back is refused", 0, -1, 400, 400, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AudioMixer mixer{44100, AudioMixer::Timing::kDevice};
    std::vector<std::int16_t> ramp;
    for (std::int16_t i = 0; i < 2000; ++i)
      ramp.insert(ramp.end(), {i, static_cast<std::int16_t>(-i)});
    const AudioStream music = mixer.Add(ramp);
    const AudioStream effect =
        c.effect_frames ? mixer.Add(Constant(c.effect_frames, 1000, 1000)) : 0;
    std::uint64_t handed = 0;
    const auto render = [&](std::uint64_t frames) {
      std::vector<std::int16_t> out(frames * 2);
      std::vector<std::int32_t> scratch(frames * 2);
      mixer.Render(out, scratch, handed);
      handed += frames;
      return out;
    };
    mixer.Play(music, false, 0);
    if (c.effect_played_after >= 0) {
      render(static_cast<std::uint64_t>(c.effect_played_after));
      mixer.Play(effect, false, static_cast<double>(handed) - 100);
    }
    render(c.rendered - handed);
    const std::uint64_t music_heard = mixer.PositionFrames(music, 240.0);

    ASSERT_EQ(mixer.Rewind(c.rendered, c.to), c.rewound);
    if (c.rewound) handed = c.to;
    const auto again = render(c.rendered + 100 - handed);
    for (std::size_t i = 0; i < again.size() / 2; ++i) {
      const auto frame = static_cast<std::int64_t>(handed - again.size() / 2 + i);
      const bool with_effect = c.effect_from >= 0 && frame >= c.effect_from &&
                               frame < c.effect_from + static_cast<std::int64_t>(c.effect_frames);
      ASSERT_EQ(again[2 * i], frame + (with_effect ? 1000 : 0)) << "output frame " << frame;
      ASSERT_EQ(again[2 * i + 1], -frame + (with_effect ? 1000 : 0)) << "output frame " << frame;
    }
    EXPECT_EQ(mixer.PositionFrames(music, 240.0), music_heard) << "the music's position moved";
    EXPECT_EQ(mixer.PositionFrames(music, 480.0), 480u);
    if (c.effect_from >= 0) {
      EXPECT_EQ(mixer.PositionFrames(effect, static_cast<double>(c.effect_from) + 10), 10u);
    }
  }
}

TEST(AudioMixer, RewindIsRefusedByAClockOutput) {
  AudioMixer mixer;  // nothing is mixed, so nothing can be taken back
  const AudioStream s = mixer.Add(Constant(1000, 1, 1));
  mixer.Play(s, false, 0);
  EXPECT_FALSE(mixer.Rewind(500, 100));
}

TEST(AudioMixer, PlayWithoutRestartKeepsThePosition) {
  AudioMixer mixer;  // a clock output: heard from the moment of Play
  const AudioStream s = mixer.Add(Constant(44100, 1, 1));
  mixer.Play(s, false, 1000.0);
  EXPECT_EQ(mixer.PositionFrames(s, 6000.0), 5000u);
  mixer.Play(s, false, 6000.0);
  EXPECT_EQ(mixer.PositionFrames(s, 6000.0), 5000u);
  EXPECT_EQ(mixer.PositionFrames(s, 7000.0), 6000u);
  mixer.Play(s, true, 7000.0);
  EXPECT_EQ(mixer.PositionFrames(s, 7000.0), 0u);
  EXPECT_EQ(mixer.PositionFrames(s, 7250.0), 250u);
}

TEST(AudioMixer, IsActiveOnlyWhileTheStreamIsHeard) {
  AudioMixer mixer;
  const AudioStream s = mixer.Add(Constant(1000, 1, 1));
  EXPECT_EQ(mixer.IsActive(0, 0.0), kAudioStopped);
  EXPECT_EQ(mixer.IsActive(s + 1, 0.0), kAudioStopped) << "unknown handle";
  EXPECT_EQ(mixer.IsActive(s, 0.0), kAudioStopped) << "never played";
  mixer.Play(s, false, 100.0);
  EXPECT_EQ(mixer.IsActive(s, 100.0), kAudioPlaying);
  EXPECT_EQ(mixer.IsActive(s, 1099.0), kAudioPlaying) << "the last frame is being heard";
  EXPECT_EQ(mixer.IsActive(s, 1100.0), kAudioStopped);
  EXPECT_EQ(mixer.PositionFrames(s, 5000.0), 1000u) << "stays at its end";
  EXPECT_EQ(mixer.PositionFrames(0, 5000.0), 0u);

  mixer.Play(s, false, 5000.0);  // an ended stream starts again
  EXPECT_EQ(mixer.IsActive(s, 5000.0), kAudioPlaying);
  EXPECT_EQ(mixer.PositionFrames(s, 5010.0), 10u);
}

// An output that closes while something still sounds cuts it (the show was
// stopped); once every stream played was heard to its end, whether or not its
// end was asked for, nothing is cut and the output may let its queue play out.
TEST(AudioMixer, SoundsWhileAPlayingStreamHasFramesNotHeard) {
  AudioMixer mixer;
  const AudioStream music = mixer.Add(Constant(1000, 1, 1));
  const AudioStream bleat = mixer.Add(Constant(100, 2, 2));
  EXPECT_FALSE(mixer.Sounding(0.0)) << "nothing played";
  mixer.Play(music, false, 100.0);
  mixer.Play(bleat, false, 200.0);
  EXPECT_TRUE(mixer.Sounding(250.0)) << "both";
  EXPECT_TRUE(mixer.Sounding(500.0)) << "the music, the bleat heard to its end";
  EXPECT_TRUE(mixer.Sounding(1099.0)) << "the music's last frame is being heard";
  EXPECT_FALSE(mixer.Sounding(1100.0)) << "both heard to their ends, neither asked about";
}

TEST(AudioMixer, RefusesEmptyStreamsAndIgnoresUnknownHandles) {
  AudioMixer mixer;
  EXPECT_EQ(mixer.Add({}), 0u);
  mixer.Play(7, false, 0.0);
  mixer.SetVolume(7, 50);
  EXPECT_FALSE(mixer.Known(7));
  EXPECT_EQ(mixer.Frames(7), 0u);
}

}  // namespace
}  // namespace platform
