#pragma once
// The show's hooks for the window framework: start-up, one frame, shut-down.

#include "glwindow/gl_window.h"

// Sets the GL state of the show, the swap interval and LineWidthBase for the new
// window, loads the twelve animations afresh and, on the first call only, starts
// the audio. Always true; a missing resource throws platform::ResourceError.
bool DemoInit(GLWindow& window, KeyStates& keys);

// Nothing to release: animations and streams live until the process ends.
void DemoShutdown();

// One frame on `window`: advances DemoClock by the music's progress, ends the
// show when the music has stopped, clears and draws the scenes active now.
void DemoFrame(GLWindow& window);

// While the window cannot be seen (minimised) no frame runs, but the show still
// ends when its music has stopped: a hidden show must not outlive its music and
// keep the desktop in its display mode.
void DemoIdle(GLWindow& window);

// Whether the show's music still plays: the show ends in the frame in which it stops.
bool DemoMusicPlaying();

// Puts the show's state back as it is at program start (clock at 0, no
// streams, no animations), so that a page can play the show again.
void DemoReset();

// Init, Update, Frame, Shutdown and Idle of the show, for RunGLWindow.
const DemoHooks& ShowHooks();
