// The show's globals, defined here for the scene tests until the demo's start-up,
// which owns them, is linked in.

#include "demo/demo_state.h"

double DemoClock = 0.0;
double LineWidthBase = 1.0;
std::array<std::unique_ptr<PunktRitaAni>, 12> Anims;
platform::AudioStream MusicChannel = 0;
platform::AudioStream BaaChannel = 0;

// Likewise the audio system's switch, until the audio layer is linked in: the scene
// tests always install their fake.
namespace platform {
namespace {
AudioSystem* installed = nullptr;
}  // namespace
AudioSystem& Audio() { return *installed; }
void SetAudioSystem(AudioSystem* system) { installed = system; }
}  // namespace platform
