// One frame of the show, locked to the music.
#include <algorithm>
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

// The most a frame is drawn ahead of the music heard when it begins: a few
// refreshes. A larger lead is not a presentation time but a wrong one.
constexpr double kMaxLeadMs = 100.0;

// The music as it will be heard when this frame is on screen: the audible
// position plus the driver's estimate of the time until then. Before the music
// is heard the lead grows in with it, so the first frames do not run ahead of a
// sound that has not begun; and a lead that shrinks never takes the picture
// back (a step back of the music itself passes, as it always did).
double PresentedPosition(const GLWindow& window, double heard) {
  const double lead = std::clamp(window.PresentLeadMs, 0.0, kMaxLeadMs);
  const double position = heard + std::min(lead, std::max(heard, 0.0));
  if (position < Demo.LastFrameMusicMs && position > Demo.LastFrameMusicMs - kMaxLeadMs) {
    return Demo.LastFrameMusicMs;
  }
  return position;
}

}  // namespace

bool DemoMusicPlaying() {
  return platform::Audio().IsActive(Demo.MusicChannel) == platform::kAudioPlaying;
}

void DemoIdle(GLWindow& window) {
  if (!DemoMusicPlaying()) RequestQuit(window);
}

void DemoFrame(GLWindow& window) {
  platform::AudioSystem& audio = platform::Audio();
  const double position = PresentedPosition(
      window, audio.BytesToSeconds(Demo.MusicChannel, audio.Position(Demo.MusicChannel)) * 1000.0);
  const double previous = window.LastTime;
  const double delta = position - previous;

  if (std::abs(delta) < kClockGuardMs) Demo.DemoClock = (Demo.DemoClock + position) - previous;

  // This frame is still drawn; the loops end after it.
  if (!DemoMusicPlaying()) RequestQuit(window);

  gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // The jitter timers get the raw delta, even when the guard kept it out of the clock.
  for (SceneId id : ScheduleAt(Demo.DemoClock)) SceneRoutines[static_cast<std::size_t>(id)](delta);

  window.LastTime = position;
  Demo.LastFrameMusicMs = position;
}
