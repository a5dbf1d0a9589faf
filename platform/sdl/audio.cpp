#include "platform/audio.h"

#include "platform/sdl/sdl_audio.h"

namespace platform {
namespace {

AudioSystem* installed = nullptr;

}  // namespace

AudioSystem& Audio() {
  // Built on first use and closed at exit, after the show has stopped asking.
  static SdlAudio real;
  return installed ? *installed : real;
}

void SetAudioSystem(AudioSystem* system) { installed = system; }

}  // namespace platform
