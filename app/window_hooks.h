#pragma once
#include "glwindow/gl_window.h"

// Hooks that run the window with an empty black frame: Escape quits and F1
// toggles fullscreen. They stand in until the show supplies its own.
const DemoHooks& WindowHooks();
