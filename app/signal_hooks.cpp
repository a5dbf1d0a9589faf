#include "app/signal_hooks.h"

#include "app/quit_signals.h"

namespace {

const DemoHooks* Show = nullptr;
GLWindow* Window = nullptr;
bool CloseSent = false;

// A signal that arrived while the window was being made (during a message box,
// say) ends the run before the show starts.
bool Init(GLWindow& window, KeyStates& keys) {
  Window = &window;
  CloseSent = false;
  if (QuitSignalled()) return false;
  return Show->Init(window, keys);
}

void CloseOnSignal() {
  if (QuitSignalled() && !CloseSent) {
    platform::Windows().PostMessage(Window->Wnd, platform::WM_CLOSE, 0, 0);
    CloseSent = true;
  }
}

void Update() {
  CloseOnSignal();
  Show->Update();
}

// A minimised show hears a signal too.
void Idle() {
  CloseOnSignal();
  if (Show->Idle != nullptr) Show->Idle();
}

void Frame() { Show->Frame(); }
void Shutdown() { Show->Shutdown(); }

}  // namespace

const DemoHooks& QuitOnSignal(const DemoHooks& show) {
  Show = &show;
  static const DemoHooks hooks{Init, Update, Frame, Shutdown, Idle};
  return hooks;
}
