#pragma once
// The driver as one pass at a time. The desktop's RunGLWindow loops over
// Step and sleeps where it says Idle; a browser, which must not block, runs
// passes from its animation-frame callback until one draws a frame.

#include <cstdint>

#include "glwindow/gl_window.h"
#include "glwindow/presentation_estimator.h"

class ShowDriver {
 public:
  enum class Pass {
    Handled,  // a window was built or released, or a message was taken
    Drew,     // a frame was drawn and swapped
    Idle,     // nothing to do: the window cannot be seen and its queue is empty
    Ended,    // the run is over; Result() has the driver's result
  };

  // The settings as RunGLWindow takes them; nullptr runs windowed at 320 x 240.
  ShowDriver(const DemoSettings* settings, const DemoHooks& hooks);
  ShowDriver(const ShowDriver&) = delete;
  ShowDriver& operator=(const ShowDriver&) = delete;

  // One pass of the driver. An error the show does not handle propagates, with
  // the window released and the class unregistered first.
  Pass Step();

  std::int32_t Result() const { return result_; }
  GLWindow& Window() { return window_; }

  // The program ends when the current window's loop does, after the frame
  // being drawn: no window follows. RequestQuit on the window calls it.
  void EndProgram();
  // F1: once the frame being drawn is swapped (and the messages that came
  // during it are taken) the window is released and the next one is built in
  // the other mode. Nothing once the program is ending.
  void ToggleFullScreen();

  // False once the program is ending.
  bool ProgramRunning() const { return programRunning_; }
  // The mode of the next window: the settings' at first, switched by each toggle.
  bool StartFullScreen() const { return startFullScreen_; }

 private:
  enum class Phase { Starting, Building, Running, Finished };

  Pass Start();
  Pass Build();
  Pass Run();
  void EndLoop();
  void EndWindow();
  Pass Finish(std::int32_t result);

  const DemoSettings* settings_;
  const DemoHooks& hooks_;
  KeyStates keys_{};
  GLApplication app_;
  GLWindow window_{};
  // Kept across windows, so that a toggle does not start its estimate afresh.
  PresentationEstimator presentation_;
  Phase phase_ = Phase::Starting;
  bool registered_ = false;
  std::int32_t result_ = 0;
  bool programRunning_ = false;
  bool startFullScreen_ = false;
  bool toggling_ = false;  // a toggle waits for the frame being drawn
};

// How long a hidden show sleeps between looks at whether its music has ended.
inline constexpr std::uint32_t kIdleCheckMs = 250;
