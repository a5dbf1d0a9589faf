#pragma once
// A driver run against the fake window system and the recording GL, with hooks
// that a test scripts frame by frame: "at frame N of window W, this happens".

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "glwindow/gl_window.h"
#include "platform/fake/fake_window_system.h"
#include "platform/fake/gl_recorder.h"

// What a scripted run saw, per window (index 0 is the first window built).
struct WindowRun {
  GLWindow atInit{};  // the record as Init received it
  KeyStates keysAtInit{};
  int frames = 0;
  int updates = 0;
};

class DriverTest : public ::testing::Test {
 protected:
  DriverTest();
  ~DriverTest() override;

  // Called from the Frame hook with the window's index and its frame number (1, 2, ...).
  std::function<void(int window, int frame)> onFrame;
  // Called from the Idle hook, while the window cannot be seen.
  std::function<void()> onIdle;
  int idles = 0;
  bool initResult = true;

  std::int32_t Run(const DemoSettings* settings);
  static const DemoHooks& Hooks();

  // Input as the window system would deliver it to the current window.
  void Post(std::uint32_t message, std::uintptr_t wParam = 0, std::intptr_t lParam = 0);
  void PressKey(std::uintptr_t key) { Post(platform::WM_KEYDOWN, key); }

  GLWindow& Window() { return *current_; }
  const KeyStates& Keys() { return *keys_; }

  platform::FakeWindowSystem windows;
  gl::Recorder gl;
  std::vector<WindowRun> runs;
  int shutdowns = 0;
  // The driver's flags as the last Shutdown found them.
  bool programRunning = true;
  bool startFullScreen = false;

 private:
  static bool Init(GLWindow& window, KeyStates& keys);
  static void Update(GLWindow& window, const KeyStates& keys);
  static void Frame(GLWindow& window);
  static void Shutdown();
  static void Idle(GLWindow& window);
  static DriverTest* active_;
  GLWindow* current_ = nullptr;
  KeyStates* keys_ = nullptr;
};

// lParam of WM_SIZE.
inline std::intptr_t ClientSize(std::int32_t width, std::int32_t height) {
  return static_cast<std::intptr_t>(width) | (static_cast<std::intptr_t>(height) << 16);
}
