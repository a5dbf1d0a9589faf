// The show's state (see demo_state.h) and the references DemoInit keeps.
#include "demo/demo_state.h"

#include "demo/demo.h"

DemoState Demo;

GLWindow* DemoWindow = nullptr;
KeyStates* DemoKeys = nullptr;

void DemoReset() {
  Demo = {};
  DemoWindow = nullptr;
  DemoKeys = nullptr;
}
