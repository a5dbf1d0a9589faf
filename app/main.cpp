// Vostrel: the setup dialog, then the show.

#include "app/run_sequence.h"
#include "demo/demo.h"

int main() { return RunProgram(ShowHooks()); }
