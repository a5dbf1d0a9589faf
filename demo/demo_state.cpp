// The show's globals (see demo_state.h) and the references DemoInit keeps.
#include "demo/demo_state.h"

#include <limits>

#include "demo/demo.h"

double DemoClock = 0.0;
double LineWidthBase = 1.0;
std::array<std::unique_ptr<PunktRitaAni>, 12> Anims;
platform::AudioStream MusicChannel = 0;
platform::AudioStream BaaChannel = 0;

GLWindow* DemoWindow = nullptr;
KeyStates* DemoKeys = nullptr;
double LastFrameMusicMs = std::numeric_limits<double>::quiet_NaN();

void DemoReset() {
  DemoClock = 0.0;
  LineWidthBase = 1.0;
  for (auto& anim : Anims) anim.reset();
  MusicChannel = 0;
  BaaChannel = 0;
  DemoWindow = nullptr;
  DemoKeys = nullptr;
  LastFrameMusicMs = std::numeric_limits<double>::quiet_NaN();
}
