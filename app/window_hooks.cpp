/*
 * Hands out one shared set of hooks: Init keeps the window and key state, Update passes them to
 * DemoUpdate, and Frame clears colour and depth to black.
 */
#include "app/window_hooks.h"

#include "platform/gl_api.h"

namespace {

// Init must run before Update, which dereferences both pointers.
GLWindow* Window = nullptr;
KeyStates* Keys = nullptr;

bool Init(GLWindow& window, KeyStates& keys) {
  Window = &window;
  Keys = &keys;
  return true;
}

void Update() { DemoUpdate(*Window, *Keys); }

void Frame() {
  gl::ClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void Shutdown() {}

}  // namespace

const DemoHooks& WindowHooks() {
  static const DemoHooks hooks{Init, Update, Frame, Shutdown};
  return hooks;
}
