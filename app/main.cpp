// Vostrel: the setup dialog, then the show.

#include "app/run_sequence.h"
#include "app/window_hooks.h"

int main() { return RunProgram(WindowHooks()); }
