// One frame of the show, locked to the music.
#include <cmath>

#include "demo/demo.h"
#include "demo/demo_state.h"
#include "demo/schedule.h"
#include "platform/audio.h"
#include "platform/gl_api.h"

namespace {

// Jumps of this size or more between two frames are not music progress: the
// first frame of a window compares the music with the tick count stored at
// window creation, and a long minimised pause must not fast-forward the show.
constexpr double kClockGuardMs = 30000.0;

}  // namespace

void DemoIdle() {
  if (platform::Audio().IsActive(MusicChannel) != platform::kAudioPlaying) RequestQuit(*DemoWindow);
}

void DemoFrame() {
  platform::AudioSystem& audio = platform::Audio();
  const double position = audio.BytesToSeconds(MusicChannel, audio.Position(MusicChannel)) * 1000.0;
  const double previous = DemoWindow->LastTime;
  const double delta = position - previous;

  if (std::abs(delta) < kClockGuardMs) DemoClock = (DemoClock + position) - previous;

  // This frame is still drawn; the loops end after it.
  if (audio.IsActive(MusicChannel) != platform::kAudioPlaying) RequestQuit(*DemoWindow);

  gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // The jitter timers get the raw delta, even when the guard kept it out of the clock.
  for (SceneId id : ScheduleAt(DemoClock)) SceneRoutines[static_cast<std::size_t>(id)](delta);

  DemoWindow->LastTime = position;
  LastFrameMusicMs = position;
}
