#pragma once
// SIGHUP, SIGINT, SIGQUIT and SIGTERM (a closed terminal, Ctrl+C, Ctrl+\, kill)
// as a request to leave: the handler only raises a flag and
// writes a byte to a pipe; the loops of the two phases look at them and leave
// the way the user would (the dialog as if cancelled, the show through its
// window's close command, so the display mode is restored).

// Installs the handlers and tells SDL to keep its own out of the way.
void InstallQuitSignals();

// True once one of those signals has arrived.
bool QuitSignalled();

// Readable once a signal has arrived: for a toolkit loop to wait on.
int QuitSignalFd();
