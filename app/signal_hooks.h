#pragma once
#include "glwindow/gl_window.h"

// The show's hooks with one addition: once a quit signal has arrived, the next
// pass of the frame loop sends the window its close command, so the show ends
// as if its close box had been pressed; a window made after the signal starts
// no show at all.
const DemoHooks& QuitOnSignal(const DemoHooks& show);
