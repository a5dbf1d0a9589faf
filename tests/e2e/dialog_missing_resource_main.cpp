// The real program entry with a show whose start-up asks for a resource that
// is not embedded, as a show built without one of its assets would.
#include "app/run_sequence.h"
#include "platform/resources.h"

namespace {

bool Init(GLWindow&, KeyStates&) {
  platform::FindResource("ANIMS_NOT_EMBEDDED");
  return true;
}
void Nothing() {}
void NoUpdate(GLWindow&, const KeyStates&) {}
void NoFrame(GLWindow&) {}

}  // namespace

int main() {
  static const DemoHooks hooks{Init, NoUpdate, NoFrame, Nothing};
  return RunProgram(hooks);
}
