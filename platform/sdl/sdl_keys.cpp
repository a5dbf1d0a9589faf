/*
 * Maps an SDL key to a Win32-style virtual-key code. Letters, digits, function keys and keypad
 * digits map by their offset within their range, the named keys come from a fixed table, and
 * anything else gets 256 plus its scancode.
 */
#include "platform/sdl/sdl_keys.h"

#include <array>
#include <utility>

#include "platform/window_system.h"

namespace platform {

namespace {

// Keys whose SDL keycode is not a letter, a digit or a function key.
constexpr std::array<std::pair<SDL_Keycode, std::uintptr_t>, 40> kNamedKeys{{
    {SDLK_BACKSPACE, VK_BACK},  {SDLK_TAB, VK_TAB},       {SDLK_RETURN, VK_RETURN},
    {SDLK_KP_ENTER, VK_RETURN}, {SDLK_PAUSE, VK_PAUSE},   {SDLK_ESCAPE, VK_ESCAPE},
    {SDLK_SPACE, VK_SPACE},     {SDLK_PAGEUP, VK_PRIOR},  {SDLK_PAGEDOWN, VK_NEXT},
    {SDLK_END, VK_END},         {SDLK_HOME, VK_HOME},     {SDLK_LEFT, VK_LEFT},
    {SDLK_UP, VK_UP},           {SDLK_RIGHT, VK_RIGHT},   {SDLK_DOWN, VK_DOWN},
    {SDLK_INSERT, VK_INSERT},   {SDLK_DELETE, VK_DELETE}, {SDLK_LSHIFT, VK_SHIFT},
    {SDLK_RSHIFT, VK_SHIFT},    {SDLK_LCTRL, VK_CONTROL}, {SDLK_RCTRL, VK_CONTROL},
    {SDLK_LALT, VK_MENU},       {SDLK_RALT, VK_MENU},     {SDLK_CAPSLOCK, 0x14},
    {SDLK_PRINTSCREEN, 0x2C},   {SDLK_LGUI, 0x5B},        {SDLK_RGUI, 0x5C},
    {SDLK_APPLICATION, 0x5D},   {SDLK_KP_MULTIPLY, 0x6A}, {SDLK_KP_PLUS, 0x6B},
    {SDLK_KP_MINUS, 0x6D},      {SDLK_KP_PERIOD, 0x6E},   {SDLK_KP_DIVIDE, 0x6F},
    {SDLK_NUMLOCKCLEAR, 0x90},  {SDLK_SCROLLLOCK, 0x91},  {SDLK_SEMICOLON, 0xBA},
    {SDLK_EQUALS, 0xBB},        {SDLK_COMMA, 0xBC},       {SDLK_MINUS, 0xBD},
    {SDLK_PERIOD, 0xBE},
}};

}  // namespace

std::uintptr_t VirtualKeyFromSdl(const SDL_Keysym& key) {
  const SDL_Keycode sym = key.sym;
  // Lowercase SDL keycodes give uppercase codes; SDLK_q gives 'Q'.
  if (sym >= SDLK_a && sym <= SDLK_z) return 'A' + static_cast<std::uintptr_t>(sym - SDLK_a);
  if (sym >= SDLK_0 && sym <= SDLK_9) return '0' + static_cast<std::uintptr_t>(sym - SDLK_0);
  if (sym >= SDLK_F1 && sym <= SDLK_F12) return VK_F1 + static_cast<std::uintptr_t>(sym - SDLK_F1);
  // SDL numbers F13 to F24 in a run separate from F1 to F12, so these codes continue after F12's:
  // F14 gives VK_F1 + 13.
  if (sym >= SDLK_F13 && sym <= SDLK_F24)
    return VK_F1 + 12 + static_cast<std::uintptr_t>(sym - SDLK_F13);
  // Keypad 1 to 9 take 0x61 to 0x69 and keypad 0 takes 0x60, so the keypad digits form one run in
  // digit order.
  if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9)
    return 0x61 + static_cast<std::uintptr_t>(sym - SDLK_KP_1);
  if (sym == SDLK_KP_0) return 0x60;
  // A linear search over the table's 40 entries. Left and right modifiers, and both Enter keys,
  // share one code, so the two sides cannot be told apart.
  for (const auto& [sdl, vk] : kNamedKeys) {
    if (sdl == sym) return vk;
  }
  return 256 + static_cast<std::uintptr_t>(key.scancode);
}

}  // namespace platform
