// Vostrel in a web page: the page's start screen hands its choices to
// vostrel_start, and the browser's animation frames drive the show one step
// at a time until it ends; the page then shows its start screen again.

#include <emscripten.h>
#include <emscripten/eventloop.h>
#include <emscripten/html5.h>

#include <cstdint>
#include <limits>
#include <memory>

#include "demo/demo.h"
#include "demo/demo_state.h"
#include "glwindow/show_driver.h"
#include "platform/resources.h"
#include "platform/web/web_audio.h"
#include "platform/web/web_gl.h"
#include "platform/web/web_window_system.h"

EM_JS(void, vostrel_decode, (const char* name, const void* bytes, int size),
      { Module.host.decode(UTF8ToString(name), bytes, size); });
EM_JS(void, vostrel_show_ended, (int result), { Module.host.showEnded(result); });
EM_JS(void, vostrel_first_frame, (), { Module.host.firstFrame(); });

namespace {

DemoSettings Settings;
std::unique_ptr<ShowDriver> Driver;
int FramesDrawn = 0;
std::uintptr_t RunNumber = 0;  // a timer left from an earlier show must not drive this one
bool FrameRequested = false;   // an animation frame will call; one at a time
bool IdleTimerSet = false;

enum class Next { Frame, Idle, Done };

// Passes until one draws a frame, has nothing to do, or ends the show.
Next RunPasses() {
  for (;;) {
    switch (Driver->Step()) {
      case ShowDriver::Pass::Handled:
        continue;
      case ShowDriver::Pass::Drew:
        if (++FramesDrawn == 1) vostrel_first_frame();
        return Next::Frame;
      case ShowDriver::Pass::Idle:
        return Next::Idle;
      case ShowDriver::Pass::Ended:
        break;
    }
    const int result = Driver->Result();
    Driver.reset();
    platform::web::WebAudioSystem().StopAll();  // Escape ends the show before its music
    vostrel_show_ended(result);
    return Next::Done;
  }
}

void OnIdleTimer(void*);
EM_BOOL OnAnimationFrame(double timeMs, void*);

void RequestFrames() {
  if (FrameRequested) return;
  FrameRequested = true;
  emscripten_request_animation_frame_loop(OnAnimationFrame, nullptr);
}

void SetIdleTimer() {
  if (IdleTimerSet) return;
  IdleTimerSet = true;
  emscripten_set_timeout(OnIdleTimer, kIdleCheckMs, reinterpret_cast<void*>(RunNumber));
}

// Passes run from a timer or an event: the show goes on by animation frames
// once it draws, by the timer while it cannot be seen.
void PassesOutsideFrame() {
  platform::web::WebWindows().AnimationFrame(std::numeric_limits<double>::quiet_NaN());
  switch (RunPasses()) {
    case Next::Frame:
      RequestFrames();
      break;
    case Next::Idle:
      SetIdleTimer();
      break;
    case Next::Done:
      break;
  }
}

// The browser shows the frame when this returns, and calls again at its next
// animation frame. A show that cannot be seen gets no animation frames: it
// looks now and then on a timer instead, so that it still ends with its music.
EM_BOOL OnAnimationFrame(double timeMs, void*) {
  if (!Driver) {  // the show ended on the timer while the page was hidden
    FrameRequested = false;
    return EM_FALSE;
  }
  platform::web::WebWindows().AnimationFrame(timeMs);
  const Next next = RunPasses();
  if (next == Next::Idle) SetIdleTimer();
  FrameRequested = next == Next::Frame;
  return FrameRequested ? EM_TRUE : EM_FALSE;
}

void OnIdleTimer(void* run) {
  if (!Driver || reinterpret_cast<std::uintptr_t>(run) != RunNumber) return;
  IdleTimerSet = false;
  PassesOutsideFrame();
}

}  // namespace

extern "C" {

// Starts the show with the start screen's choices; false while one runs. The
// page calls it once the music is decoded and its audio context runs (or is
// known not to).
EMSCRIPTEN_KEEPALIVE int vostrel_start(int width, int height, int refresh, int windowed) {
  if (Driver) return 0;
  Settings = DemoSettings{};
  Settings.Width = width;
  Settings.Height = height;
  Settings.Refresh = refresh;
  Settings.BitsPerPixel = 32;
  Settings.VSync = true;  // the browser paces its animation frames to the screen
  Settings.Windowed = windowed != 0;
  Settings.Cancelled = false;
  DemoReset();
  FramesDrawn = 0;
  ++RunNumber;
  IdleTimerSet = false;
  Driver = std::make_unique<ShowDriver>(&Settings, ShowHooks());
  RequestFrames();
  return 1;
}

EMSCRIPTEN_KEEPALIVE void vostrel_key(int virtualKey, int down) {
  platform::web::WebWindows().Key(virtualKey, down != 0);
}

// A hidden page gets no animation frames, so the show hears of it now and goes
// on by the idle timer, which ends it with its music.
EMSCRIPTEN_KEEPALIVE void vostrel_visibility(int visible) {
  platform::web::WebWindows().Visibility(visible != 0);
  if (visible == 0 && Driver) PassesOutsideFrame();
}

// The browser gave the lost WebGL context back: the show draws on it again.
EMSCRIPTEN_KEEPALIVE int vostrel_webgl_restored() { return platform::web::RestoreWebGL() ? 1 : 0; }

// What the page's tests read.
EMSCRIPTEN_KEEPALIVE int vostrel_running() { return Driver ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE int vostrel_frames_drawn() { return FramesDrawn; }
EMSCRIPTEN_KEEPALIVE double vostrel_clock_ms() { return Demo.DemoClock; }
EMSCRIPTEN_KEEPALIVE double vostrel_music_ms() {
  platform::AudioSystem& audio = platform::Audio();
  return audio.BytesToSeconds(Demo.MusicChannel, audio.Position(Demo.MusicChannel)) * 1000.0;
}
EMSCRIPTEN_KEEPALIVE double vostrel_music_decoded_frames() {
  return static_cast<double>(platform::web::WebAudioSystem().DecodedFrames(Demo.MusicChannel));
}
EMSCRIPTEN_KEEPALIVE double vostrel_music_played_frames() {
  return static_cast<double>(platform::web::WebAudioSystem().PlayedFrames(Demo.MusicChannel));
}
EMSCRIPTEN_KEEPALIVE int vostrel_audio_silent() {
  return platform::web::WebAudioSystem().Silent() ? 1 : 0;
}

}  // extern "C"

// The browser decodes the sound while the start screen is up.
int main() {
  for (const char* name : {"MP3_MUSIK", "WAV_BAA"}) {
    const auto bytes = platform::FindResource(name);
    vostrel_decode(name, bytes.data(), static_cast<int>(bytes.size()));
  }
  return 0;
}
