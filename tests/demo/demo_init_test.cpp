// DemoInit: the GL state, swap interval and line width for each new window, the
// twelve animations, and audio that starts once and keeps playing across windows.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "demo/demo.h"
#include "demo/demo_state.h"
#include "platform/fake/fake_window_system.h"
#include "platform/fake/gl_recorder.h"
#include "platform/portable/mp3_frames.h"
#include "platform/portable/wav_decoder.h"
#include "platform/resources.h"
#include "tests/demo/fake_audio.h"
#include "tests/demo/no_swap_control.h"

namespace {

constexpr std::array<const char*, 12> kSlots = {
    "ANIMS_FARLITET", "ANIMS_GETEN",   "ANIMS_BRASMOLOGO", "ANIMS_NAKENTJEJ",
    "ANIMS_KATT",     "ANIMS_BLOMMA",  "ANIMS_BAA",        "ANIMS_VOSTREL",
    "ANIMS_ADEMOBY",  "ANIMS_CREDITS", "ANIMS_GREETS",     "ANIMS_BRASMO",
};

class DemoInitTest : public testing::Test {
 protected:
  void SetUp() override {
    platform::SetAudioSystem(&audio);
    Demo.MusicChannel = Demo.BaaChannel = 0;
    for (auto& slot : Demo.Anims) slot.reset();
    window.Width = 1024;
    window.Height = 768;
  }
  void TearDown() override {
    platform::SetAudioSystem(nullptr);
    Demo.MusicChannel = Demo.BaaChannel = 0;
  }

  platform::FakeWindowSystem windows;
  FakeAudio audio;
  GLWindow window{};
  KeyStates keys{};
  gl::Recorder gl;
};

TEST_F(DemoInitTest, SetsBlendedLinesOnBlackAndNothingElse) {
  ASSERT_TRUE(DemoInit(window, keys));
  std::vector<std::string> names;
  for (const auto& call : gl.Calls()) names.push_back(call.name);
  EXPECT_EQ(names, (std::vector<std::string>{"ClearColor", "ClearDepth", "BlendFunc", "Enable",
                                             "ShadeModel", "Hint"}));
  const auto& calls = gl.Calls();
  EXPECT_EQ(calls[0].args, (std::vector<double>{0, 0, 0, 0.5}));
  EXPECT_EQ(calls[1].args, std::vector<double>{1.0});
  EXPECT_EQ(calls[2].args, (std::vector<double>{770, 771}));
  EXPECT_EQ(calls[3].args, std::vector<double>{3042});
  EXPECT_EQ(calls[4].args, std::vector<double>{7425});
  EXPECT_EQ(calls[5].args, (std::vector<double>{3152, 4354}));
}

TEST_F(DemoInitTest, LineWidthBaseFollowsTheWindowHeight) {
  const std::pair<int, double> cases[] = {{768, 1.28}, {600, 1.0}, {240, 0.4}};
  for (const auto& [height, base] : cases) {
    window.Height = height;
    DemoInit(window, keys);
    EXPECT_DOUBLE_EQ(Demo.LineWidthBase, base) << height;
  }
}

TEST_F(DemoInitTest, SwapIntervalFollowsVSync) {
  window.VSync = true;
  DemoInit(window, keys);
  window.VSync = false;
  DemoInit(window, keys);
  EXPECT_EQ(windows.swapIntervals, (std::vector<int>{1, 0}));
}

TEST_F(DemoInitTest, WithoutSwapControlTheIntervalIsLeftAlone) {
  NoSwapControl noControl;
  window.VSync = true;
  DemoInit(window, keys);
  EXPECT_TRUE(noControl.intervals.empty());
  EXPECT_TRUE(windows.swapIntervals.empty());
}

TEST_F(DemoInitTest, LoadsTheTwelveSlotsInOrder) {
  DemoInit(window, keys);
  for (std::size_t slot = 0; slot < kSlots.size(); ++slot) {
    ASSERT_NE(Demo.Anims[slot], nullptr) << slot;
    const PunktRitaAni expected = PunktRitaAni::FromBytes(platform::FindResource(kSlots[slot]));
    EXPECT_EQ(Demo.Anims[slot]->FrameStarts, expected.FrameStarts) << kSlots[slot];
    EXPECT_EQ(Demo.Anims[slot]->Width, expected.Width) << kSlots[slot];
  }
  // The fixtures differ slot by slot, so a swapped pair would show above.
  EXPECT_NE(Demo.Anims[0]->FrameStarts, Demo.Anims[1]->FrameStarts);
}

TEST_F(DemoInitTest, StartsTheMusicFromTheEmbeddedBytes) {
  DemoInit(window, keys);
  ASSERT_EQ(audio.InitCalls.size(), 1u);
  EXPECT_EQ(audio.InitCalls[0].Device, -1);
  EXPECT_EQ(audio.InitCalls[0].Rate, 44100);
  ASSERT_EQ(audio.Streams.size(), 2u);

  const auto music = platform::FindResource("MP3_MUSIK");
  const auto baa = platform::FindResource("WAV_BAA");
  const FakeAudio::Stream& musicStream = audio.At(Demo.MusicChannel);
  const FakeAudio::Stream& baaStream = audio.At(Demo.BaaChannel);
  // Handed over in place, not copied.
  EXPECT_EQ(musicStream.Data, music.data());
  EXPECT_EQ(musicStream.Size, music.size());
  EXPECT_EQ(baaStream.Data, baa.data());
  EXPECT_EQ(baaStream.Size, baa.size());

  EXPECT_EQ(musicStream.PlayCalls, 1);
  EXPECT_EQ(audio.IsActive(Demo.MusicChannel), platform::kAudioPlaying);
  EXPECT_EQ(musicStream.Bytes, 0u);
  EXPECT_EQ(baaStream.Volume, 60);
  EXPECT_EQ(baaStream.PlayCalls, 0);  // its cue comes from a scene
}

// A system that cannot decode the music (no MP3 codec) still plays the show to
// its end on the clock: silence exactly as long as the music.
TEST_F(DemoInitTest, MusicThatCannotBeDecodedPlaysAsSilenceOfItsLength) {
  audio.RefuseNext = 1;
  DemoInit(window, keys);
  ASSERT_NE(Demo.MusicChannel, 0u);
  const FakeAudio::Stream& silence = audio.At(Demo.MusicChannel);
  EXPECT_EQ(silence.PlayCalls, 1);
  const auto pcm = platform::DecodeWav({silence.Data, silence.Size});
  ASSERT_TRUE(pcm.has_value());
  const auto layout = platform::ReadMp3Layout(platform::FindResource("MP3_MUSIK"));
  ASSERT_TRUE(layout.has_value());
  const double musicSeconds = static_cast<double>(platform::SourceFrames(*layout)) / layout->rate;
  const double frames = static_cast<double>(pcm->samples.size()) / pcm->channels;
  EXPECT_NEAR(frames / pcm->rate, musicSeconds, 1.0 / pcm->rate);
  for (std::int16_t sample : pcm->samples) ASSERT_EQ(sample, 0);
}

TEST_F(DemoInitTest, ASecondWindowKeepsTheMusicAndLoadsFreshAnimations) {
  DemoInit(window, keys);
  const platform::AudioStream music = Demo.MusicChannel;
  const platform::AudioStream baa = Demo.BaaChannel;
  audio.SetPositionMs(music, 12000.0);
  Demo.Anims[0]->Jitter.Countdown = -900.0;  // as a stale countdown would be after a toggle

  GLWindow second{};
  second.Height = 600;
  KeyStates secondKeys{};
  DemoInit(second, secondKeys);

  EXPECT_EQ(audio.InitCalls.size(), 1u);
  EXPECT_EQ(audio.Streams.size(), 2u);  // no second copy of the music
  EXPECT_EQ(Demo.MusicChannel, music);
  EXPECT_EQ(Demo.BaaChannel, baa);
  EXPECT_EQ(audio.At(music).PlayCalls, 1);
  EXPECT_DOUBLE_EQ(audio.BytesToSeconds(music, audio.Position(music)), 12.0);
  for (const auto& slot : Demo.Anims) EXPECT_EQ(slot->Jitter.Countdown, 0.0);
  EXPECT_DOUBLE_EQ(Demo.LineWidthBase, 1.0);
}

TEST_F(DemoInitTest, AWindowMadeByAToggleTakesUpTheClockFromTheLastFrame) {
  Demo.DemoClock = 0.0;
  Demo.LastFrameMusicMs = std::nan("");
  window.LastTime = 4.0e6;  // the tick count stored at window creation
  DemoInit(window, keys);
  EXPECT_EQ(window.LastTime, 4.0e6);  // the first window's first delta is not taken

  window.LastTime = 0.0;
  audio.SetPositionMs(Demo.MusicChannel, 10000.0);
  DemoFrame(window);
  ASSERT_DOUBLE_EQ(Demo.DemoClock, 10000.0);

  // F1: the window is made again while the music plays on for 150 ms.
  window.LastTime = 4.0e6;
  audio.SetPositionMs(Demo.MusicChannel, 10150.0);
  DemoInit(window, keys);
  DemoFrame(window);
  EXPECT_DOUBLE_EQ(Demo.DemoClock, 10150.0);  // still on the music
}

TEST_F(DemoInitTest, HooksAreTheShows) {
  const DemoHooks& hooks = ShowHooks();
  EXPECT_EQ(hooks.Init, &DemoInit);
  EXPECT_EQ(hooks.Update, &DemoUpdate);  // the framework's keys: Escape and F1
  EXPECT_EQ(hooks.Frame, &DemoFrame);
  EXPECT_EQ(hooks.Shutdown, &DemoShutdown);
  EXPECT_EQ(hooks.Idle, &DemoIdle);
}

}  // namespace
