#include "app/signal_hooks.h"

#include "app/quit_signals.h"

namespace {

const DemoHooks* Show = nullptr;
bool CloseSent = false;

// A signal that arrived while the window was being made (during a message box,
// say) ends the run before the show starts.
bool Init(GLWindow& window, KeyStates& keys) {
  CloseSent = false;
  if (QuitSignalled()) return false;
  return Show->Init(window, keys);
}

void CloseOnSignal(const GLWindow& window) {
  if (QuitSignalled() && !CloseSent) {
    platform::Windows().PostMessage(window.Wnd, platform::WM_CLOSE, 0, 0);
    CloseSent = true;
  }
}

void Update(GLWindow& window, const KeyStates& keys) {
  CloseOnSignal(window);
  Show->Update(window, keys);
}

// A minimised show hears a signal too.
void Idle(GLWindow& window) {
  CloseOnSignal(window);
  if (Show->Idle != nullptr) Show->Idle(window);
}

void Frame(GLWindow& window) { Show->Frame(window); }
void Shutdown() { Show->Shutdown(); }

}  // namespace

const DemoHooks& QuitOnSignal(const DemoHooks& show) {
  Show = &show;
  static const DemoHooks hooks{Init, Update, Frame, Shutdown, Idle};
  return hooks;
}
