#pragma once
// SDL's keys as the virtual-key codes the framework indexes its key states by.

#include <SDL2/SDL_keyboard.h>

#include <cstdint>

namespace platform {

// The virtual-key code of a key: letters, digits, function keys, arrows and the
// usual editing and modifier keys get their Win32 codes; every other key gets a
// code above 255 (256 + its scancode), which the framework ignores.
std::uintptr_t VirtualKeyFromSdl(const SDL_Keysym& key);

}  // namespace platform
