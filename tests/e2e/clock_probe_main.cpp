// The program as app/main.cpp runs it, with a probe between the framework and
// the show that logs each window and each frame's music time and DemoClock to
// the file named by the first argument: the soak test reads the clock's lock
// to the music from it. The probe adds a line of buffered output per frame.
#include <cstdio>

#include "app/run_sequence.h"
#include "demo/demo.h"
#include "demo/demo_state.h"
#include "platform/clock.h"

namespace {

const DemoHooks* Show = nullptr;
std::FILE* Log = nullptr;
int Generation = 0;

double WallMs() { return static_cast<double>(platform::MonotonicNanos()) / 1e6; }

bool Init(GLWindow& window, KeyStates& keys) {
  ++Generation;
  std::fprintf(Log, "window %d %d %.3f\n", Generation, window.FullScreen ? 1 : 0, WallMs());
  std::fflush(Log);  // the soak test waits for this line before its next toggle
  return Show->Init(window, keys);
}

void Update() { Show->Update(); }

// The wall time is taken where DemoFrame reads the music; afterwards LastTime
// holds the music time this frame was drawn at.
void Frame() {
  const double wall = WallMs();
  Show->Frame();
  std::fprintf(Log, "frame %d %.3f %.6f %.6f\n", Generation, wall, DemoWindow->LastTime, DemoClock);
}

void Shutdown() { Show->Shutdown(); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || (Log = std::fopen(argv[1], "w")) == nullptr) {
    std::fprintf(stderr, "usage: %s LOG-FILE\n", argv[0]);
    return 2;
  }
  Show = &ShowHooks();
  static const DemoHooks probe{Init, Update, Frame, Shutdown, [] { Show->Idle(); }};
  const int status = RunProgram(probe);
  std::fclose(Log);
  return status;
}
