#pragma once
#include "glwindow/gl_window.h"

class TBrasmoDemoSetup;

// The setup dialog, once created: it lives until the process ends, so its
// settings stay readable after it has closed.
extern TBrasmoDemoSetup* BrasmoDemoSetup;

// The whole life of the program: the setup dialog, then the show with the
// user's choices and the given hooks. 0 after every orderly run; an error that
// escapes either phase (a missing resource) is reported in a message box and
// on stderr and gives 1.
int RunProgram(const DemoHooks& show);
