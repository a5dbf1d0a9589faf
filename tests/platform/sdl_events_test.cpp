// SDL's events as window messages: pure translation, no display needed.

#include "platform/sdl/sdl_events.h"

#include <gtest/gtest.h>

#include "platform/sdl/sdl_keys.h"

namespace {

using namespace platform;

// Builds a keysym with every other field zeroed. The scancode defaults to unknown because most
// mappings go by the key symbol.
SDL_Keysym Key(SDL_Keycode sym, SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN) {
  SDL_Keysym key{};
  key.sym = sym;
  key.scancode = scancode;
  return key;
}

struct KeyCase {
  SDL_Keycode sym;
  std::uintptr_t virtualKey;
};

class VirtualKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(VirtualKeyTest, MapsToTheWin32Code) {
  EXPECT_EQ(VirtualKeyFromSdl(Key(GetParam().sym)), GetParam().virtualKey);
}

// F13 to F24 continue on from F12's 123 to give 124 to 135. Letters map to uppercase and digits to
// their ASCII values, keypad digits map to 0x60 to 0x69, and right shift gives the generic shift
// code 0x10.
INSTANTIATE_TEST_SUITE_P(Keys, VirtualKeyTest,
                         ::testing::Values(KeyCase{SDLK_ESCAPE, 27}, KeyCase{SDLK_F1, 112},
                                           KeyCase{SDLK_F12, 123}, KeyCase{SDLK_F13, 124},
                                           KeyCase{SDLK_F24, 135}, KeyCase{SDLK_a, 'A'},
                                           KeyCase{SDLK_z, 'Z'}, KeyCase{SDLK_0, '0'},
                                           KeyCase{SDLK_9, '9'}, KeyCase{SDLK_LEFT, 0x25},
                                           KeyCase{SDLK_UP, 0x26}, KeyCase{SDLK_RIGHT, 0x27},
                                           KeyCase{SDLK_DOWN, 0x28}, KeyCase{SDLK_SPACE, 0x20},
                                           KeyCase{SDLK_RETURN, 0x0D}, KeyCase{SDLK_KP_0, 0x60},
                                           KeyCase{SDLK_KP_9, 0x69}, KeyCase{SDLK_RSHIFT, 0x10}));

TEST(VirtualKeyTest, KeysWithoutACodeLandAbove255) {
  // A key with no Win32 code becomes 256 plus its scancode, so it never collides with the 0 to 255
  // codes.
  EXPECT_EQ(VirtualKeyFromSdl(Key(SDLK_AUDIOPLAY, SDL_SCANCODE_AUDIOPLAY)),
            256u + SDL_SCANCODE_AUDIOPLAY);
  // Even the unknown scancode lands at 256 or above.
  EXPECT_GT(VirtualKeyFromSdl(Key(SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN)), 255u);
}

TEST(KeyEventTest, PressAndReleaseBecomeKeyDownAndKeyUp) {
  SDL_KeyboardEvent event{};
  event.keysym = Key(SDLK_F1);
  event.type = SDL_KEYDOWN;
  // A repeated press still translates as key down.
  event.repeat = 1;  // auto-repeat marks the key down again
  Message message;
  ASSERT_TRUE(TranslateKeyEvent(event, message));
  EXPECT_EQ(message.message, WM_KEYDOWN);
  EXPECT_EQ(message.wParam, VK_F1);
  // The same event is reused, with only its type changed.
  event.type = SDL_KEYUP;
  ASSERT_TRUE(TranslateKeyEvent(event, message));
  EXPECT_EQ(message.message, WM_KEYUP);
  EXPECT_EQ(message.wParam, VK_F1);
}

// A window event with the window's flags at the time, whether it should translate at all, and the
// message expected if it does.
struct WindowEventCase {
  const char* name;
  SDL_WindowEventID event;
  std::uint32_t flags;
  bool translated;
  std::uint32_t message;
  std::uintptr_t wParam;
  std::intptr_t lParam;
};

class WindowEventTest : public ::testing::TestWithParam<WindowEventCase> {};

TEST_P(WindowEventTest, Translates) {
  const WindowEventCase& c = GetParam();
  SDL_WindowEvent event{};
  event.type = SDL_WINDOWEVENT;
  event.event = static_cast<Uint8>(c.event);
  Message message;
  // 1920 by 1080 is passed as the window's current client size, which resize messages report.
  ASSERT_EQ(TranslateWindowEvent(event, c.flags, 1920, 1080, message), c.translated);
  // An event that translates to nothing leaves the message unchecked.
  if (!c.translated) return;
  EXPECT_EQ(message.message, c.message);
  EXPECT_EQ(message.wParam, c.wParam);
  EXPECT_EQ(message.lParam, c.lParam);
}

// Width in the low 16 bits and height in the high 16, as WM_SIZE carries them.
constexpr std::intptr_t k1920x1080 = 1920 | (1080 << 16);

// Restoring while the flags still say maximised reports SIZE_MAXIMIZED. A minimised size carries
// 0. A resize while minimised is dropped, and expose events produce no message.
INSTANTIATE_TEST_SUITE_P(
    Events, WindowEventTest,
    ::testing::Values(WindowEventCase{"Minimised", SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOW_MINIMIZED,
                                      true, WM_SIZE, SIZE_MINIMIZED, 0},
                      WindowEventCase{"Maximised", SDL_WINDOWEVENT_MAXIMIZED, SDL_WINDOW_MAXIMIZED,
                                      true, WM_SIZE, SIZE_MAXIMIZED, k1920x1080},
                      WindowEventCase{"Restored", SDL_WINDOWEVENT_RESTORED, 0, true, WM_SIZE,
                                      SIZE_RESTORED, k1920x1080},
                      WindowEventCase{"RestoredIntoMaximised", SDL_WINDOWEVENT_RESTORED,
                                      SDL_WINDOW_MAXIMIZED, true, WM_SIZE, SIZE_MAXIMIZED,
                                      k1920x1080},
                      WindowEventCase{"Resized", SDL_WINDOWEVENT_SIZE_CHANGED, 0, true, WM_SIZE,
                                      SIZE_RESTORED, k1920x1080},
                      WindowEventCase{"ResizedWhileMinimised", SDL_WINDOWEVENT_SIZE_CHANGED,
                                      SDL_WINDOW_MINIMIZED, false, 0, 0, 0},
                      WindowEventCase{"Close", SDL_WINDOWEVENT_CLOSE, 0, true, WM_CLOSE, 0, 0},
                      WindowEventCase{"Exposed", SDL_WINDOWEVENT_EXPOSED, 0, false, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PackClientSizeTest, KeepsSixteenBitsEach) {
  EXPECT_EQ(PackClientSize(320, 240), 320 | (240 << 16));
  // Each side is cut to 16 bits, so 0x12345 becomes 0x2345 and 0x10002 becomes 2.
  EXPECT_EQ(PackClientSize(0x12345, 0x10002), 0x2345 | (0x0002 << 16));
}

}  // namespace
