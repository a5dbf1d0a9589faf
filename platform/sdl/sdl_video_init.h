#pragma once
// SDL's video subsystem, started the same way by the display-mode catalogue and
// the window system, whichever comes first: the hints that shape it must be in
// place before the first start.

namespace platform {

// SDL_InitSubSystem(SDL_INIT_VIDEO) after setting the program's video hints;
// true on success. Each successful call is balanced by SDL_QuitSubSystem.
bool StartSdlVideo();

// Under Wayland no client switches the output's mode: SDL's Wayland driver
// offers emulated modes that the compositor scales, and XWayland reports a
// switch that the screen never makes. True for either, once video is started.
bool DisplayModesAreEmulated();

}  // namespace platform
