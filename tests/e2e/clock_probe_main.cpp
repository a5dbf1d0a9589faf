// The program as app/main.cpp runs it, with a probe between the framework and
// the show that logs each window and each frame's music time and DemoClock to
// the file named by the first argument: the soak test reads the clock's lock
// to the music from it. The probe adds a line of buffered output per frame.
//
// Each frame's wall time is read on both sides of the music position, so that
// a reader can tell a pair taken together from one split by a preemption.
// Given a number of windows as the second argument, a show whose music ends
// before that many windows were opened holds its last moment (the music stays
// at its end, and the show does not quit) until they were: the toggles then
// need not fit into the music, however slowly they come.
#include <cstdio>
#include <cstdlib>

#include "app/run_sequence.h"
#include "demo/demo.h"
#include "demo/demo_state.h"
#include "platform/audio.h"
#include "platform/clock.h"

namespace {

const DemoHooks* Show = nullptr;
std::FILE* Log = nullptr;
int Generation = 0;
int HoldUntilWindow = 0;

double WallMs() { return static_cast<double>(platform::MonotonicNanos()) / 1e6; }

// The real audio system, with the music's position read between two wall times
// and its end held back while the soak test still wants windows.
class ProbeAudio : public platform::AudioSystem {
 public:
  explicit ProbeAudio(platform::AudioSystem& real) : real_(real) {}
  bool Init(int device, int rate) override { return real_.Init(device, rate); }
  platform::AudioStream CreateStream(std::span<const std::uint8_t> bytes) override {
    return real_.CreateStream(bytes);
  }
  void SetVolume(platform::AudioStream stream, int percent) override {
    real_.SetVolume(stream, percent);
  }
  void Play(platform::AudioStream stream, bool restart) override { real_.Play(stream, restart); }
  std::uint64_t Position(platform::AudioStream stream) override {
    const double before = WallMs();
    const std::uint64_t position = real_.Position(stream);
    const double after = WallMs();
    if (stream == Demo.MusicChannel) {
      wallBefore = before;
      wallAfter = after;
    }
    return position;
  }
  double BytesToSeconds(platform::AudioStream stream, std::uint64_t bytes) override {
    return real_.BytesToSeconds(stream, bytes);
  }
  int IsActive(platform::AudioStream stream) override {
    const int state = real_.IsActive(stream);
    if (stream != Demo.MusicChannel || state == platform::kAudioPlaying ||
        Generation >= HoldUntilWindow)
      return state;
    if (!holding) {
      holding = true;
      std::fprintf(Log, "held %d %.3f\n", Generation, WallMs());
    }
    return platform::kAudioPlaying;
  }

  double wallBefore = 0, wallAfter = 0;
  bool holding = false;

 private:
  platform::AudioSystem& real_;
};

ProbeAudio* Audio = nullptr;

bool Init(GLWindow& window, KeyStates& keys) {
  ++Generation;
  std::fprintf(Log, "window %d %d %.3f\n", Generation, window.FullScreen ? 1 : 0, WallMs());
  std::fflush(Log);  // the soak test waits for this line before its next toggle
  return Show->Init(window, keys);
}

void Update(GLWindow& window, const KeyStates& keys) { Show->Update(window, keys); }

// "frame GENERATION WALL MUSIC CLOCK SPREAD": WALL is the middle of the wall
// times around the music's position, SPREAD their distance; afterwards LastTime
// holds the music time this frame was drawn at.
void Frame(GLWindow& window) {
  Show->Frame(window);
  std::fprintf(Log, "frame %d %.3f %.6f %.6f %.3f\n", Generation,
               (Audio->wallBefore + Audio->wallAfter) / 2, window.LastTime, Demo.DemoClock,
               Audio->wallAfter - Audio->wallBefore);
}

void Shutdown() { Show->Shutdown(); }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3 || (Log = std::fopen(argv[1], "w")) == nullptr) {
    std::fprintf(stderr, "usage: %s LOG-FILE [WINDOWS]\n", argv[0]);
    return 2;
  }
  if (argc == 3) HoldUntilWindow = std::atoi(argv[2]);
  static ProbeAudio probeAudio(platform::Audio());
  Audio = &probeAudio;
  platform::SetAudioSystem(Audio);
  Show = &ShowHooks();
  static const DemoHooks probe{Init, Update, Frame, Shutdown,
                               [](GLWindow& window) { Show->Idle(window); }};
  const int status = RunProgram(probe);
  platform::SetAudioSystem(nullptr);
  std::fclose(Log);
  return status;
}
