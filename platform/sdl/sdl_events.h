#pragma once
// SDL's window and keyboard events as the framework's window messages. Pure
// functions of the event and the window's state, so tests need no display.

#include <SDL2/SDL_events.h>

#include <cstdint>

#include "platform/window_system.h"

namespace platform {

// lParam of WM_SIZE: the client width in the low 16 bits, the height in the high 16.
std::intptr_t PackClientSize(std::int32_t width, std::int32_t height);

// Minimised, maximised, restored and resized become WM_SIZE with the drawable
// size; the close request becomes WM_CLOSE. Other window events give nothing.
// `windowFlags` are the window's SDL flags as the event is handled.
bool TranslateWindowEvent(const SDL_WindowEvent& event, std::uint32_t windowFlags,
                          std::int32_t drawableWidth, std::int32_t drawableHeight, Message& out);

// Key presses (auto-repeat included) become WM_KEYDOWN, releases WM_KEYUP, with
// the virtual-key code in wParam.
bool TranslateKeyEvent(const SDL_KeyboardEvent& event, Message& out);

}  // namespace platform
