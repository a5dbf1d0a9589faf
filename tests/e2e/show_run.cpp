// The show through the real window framework and the real audio layer, started
// without the setup dialog (a 320 x 240 window). Linked with fixture assets whose
// music is a few seconds long, it must end by itself when the music ends; linked
// with the show's own assets, it is what the window tests drive.
#include "demo/demo.h"
#include "glwindow/gl_window.h"

int main() { return RunGLWindow(nullptr, ShowHooks()) == 0 ? 0 : 1; }
