#pragma once
// What the scene tests share: small stand-in animations in every slot, a GL
// recording cut into the drawings the scenes made, the expected Draw of a look,
// and a fake audio system that records Play.
//
// Every slot holds one stroke of 100 points, (k, y) for k = 0..99 on a 100 x 100
// canvas, with y = 4 * slot + 2, so a recorded vertex tells the slot, the Scale,
// the jitter amplitude (the offsets are rolled from a reseed clock the fixture
// controls) and the reveal (how many points were drawn).

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/audio.h"
#include "platform/fake/gl_recorder.h"

namespace scenes_test {

constexpr int kPoints = 100;
constexpr double kLineWidthBase = 1.5;
constexpr std::uint32_t kFirstSeed = 1000;

// Fresh fixture animations in all twelve slots, LineWidthBase and the reseed clock
// set, the reseed counter back at kFirstSeed. Call before each case: a fresh
// animation re-rolls its jitter on its first Draw.
void ResetShow(double Pattern);

// How many times a Draw re-rolled its jitter since ResetShow.
int ReRolls();

struct Translation {
  double X, Y, Z;
};
struct Rotation {
  double Angle, X, Y, Z;
};

// One Draw as the GL saw it: the model-view steps since the last glLoadIdentity,
// the line width in force, and the strip with its colour.
struct Drawing {
  std::vector<Translation> Translations;
  std::vector<Rotation> Rotations;
  double LineWidth = 0;
  std::array<double, 4> Colour{};
  std::vector<std::array<double, 3>> Vertices;
};

std::vector<Drawing> Drawings(const gl::Recorder& Recorder);

// The fixed part of a Draw: slot, line factor, colour without alpha, Scale, jitter.
struct Look {
  int Slot;
  double LineFactor;
  double Red, Green, Blue;
  double Scale;
  double JitterAmplitude;
};

// The vertices Draw issues for the fixture of Look.Slot, rolled from Seed.
std::vector<std::array<double, 3>> ExpectedVertices(const Look& L, double Progress,
                                                    std::uint32_t Seed);

// The n-th value of the generator after Randomize(Seed), counting from 0.
double NthRandom(std::uint32_t Seed, int N);

// Offsets rolled per fixture animation: one entry per value of the frame, plus one.
constexpr int kRandomsPerReRoll = 2 * (2 * kPoints + 1);

// Records Play and answers IsActive for BaaChannel as the test sets it.
class FakeAudio : public platform::AudioSystem {
 public:
  FakeAudio() { platform::SetAudioSystem(this); }
  ~FakeAudio() override { platform::SetAudioSystem(nullptr); }

  bool Init(int, int) override { return true; }
  platform::AudioStream CreateStream(std::span<const std::uint8_t>) override { return 0; }
  void SetVolume(platform::AudioStream, int) override {}
  void Play(platform::AudioStream Stream, bool Restart) override {
    Plays.push_back({Stream, Restart});
  }
  std::uint64_t Position(platform::AudioStream) override { return 0; }
  double BytesToSeconds(platform::AudioStream, std::uint64_t) override { return 0; }
  int IsActive(platform::AudioStream Stream) override {
    return Stream == PlayingStream ? platform::kAudioPlaying : platform::kAudioStopped;
  }

  struct PlayCall {
    platform::AudioStream Stream;
    bool Restart;
  };
  std::vector<PlayCall> Plays;
  platform::AudioStream PlayingStream = 0;  // the one stream that answers "playing"
};

}  // namespace scenes_test
