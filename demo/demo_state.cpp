// The show's state (see demo_state.h).
#include "demo/demo_state.h"

#include "demo/demo.h"

DemoState Demo;

void DemoReset() { Demo = {}; }
