// The driver: the settings hand-over, the class, and the windows built one
// after another (a fullscreen toggle releases one and builds the next), each
// with its message loop and frames, one pass at a time.

#include "glwindow/show_driver.h"

namespace {

constexpr const char* kClassName = "Vostrel";
constexpr const char* kTitle = "Brasmo - vostrel";

void ShowError(const char* text) { platform::Windows().MessageBox(text, "Error"); }

// Takes the dialog's choices into the window record; without a dialog the show
// runs windowed at 320 x 240. False when the user cancelled the dialog.
bool TakeOverSettings(const DemoSettings* settings, GLWindow& window) {
  if (settings == nullptr) {
    window.Width = 320;
    window.Height = 240;
    window.BitsPerPixel = 32;
    window.FullScreen = false;
    window.Refresh = 0;
    window.VSync = false;
    return true;
  }
  if (settings->Cancelled) return false;
  window.Width = settings->Width;
  window.Height = settings->Height;
  window.BitsPerPixel = settings->BitsPerPixel;
  window.FullScreen = !settings->Windowed;
  window.Refresh = settings->Refresh;
  window.VSync = settings->VSync;
  return true;
}

}  // namespace

ShowDriver::ShowDriver(const DemoSettings* settings, const DemoHooks& hooks)
    : settings_(settings), hooks_(hooks), app_{kClassName} {
  window_.Keys = &keys_;
  window_.Driver = this;
  window_.App = &app_;
  window_.Title = kTitle;
}

ShowDriver::Pass ShowDriver::Step() {
  try {
    switch (phase_) {
      case Phase::Starting:
        return Start();
      case Phase::Building:
        return Build();
      case Phase::Running:
        return Run();
      case Phase::Finished:
        break;
    }
    return Pass::Ended;
  } catch (...) {
    // An error the show does not handle (a missing resource) still ends the
    // program through the entry, but never with the desktop left in the
    // show's display mode or without a cursor.
    if (phase_ == Phase::Running) ReleaseGLWindow(window_);
    Finish(0);
    throw;
  }
}

ShowDriver::Pass ShowDriver::Start() {
  if (!TakeOverSettings(settings_, window_)) return Finish(0);
  keys_.fill(false);
  if (!RegisterGLClass(app_)) {
    ShowError("Error Registering Window Class!");
    return Finish(-1);
  }
  registered_ = true;
  programRunning_ = true;
  startFullScreen_ = window_.FullScreen;
  phase_ = Phase::Building;
  return Pass::Handled;
}

ShowDriver::Pass ShowDriver::Build() {
  if (!programRunning_) return Finish(0);
  window_.FullScreen = startFullScreen_;
  if (!BuildGLWindow(window_)) {
    ShowError("Error Creating OpenGL Window");
    programRunning_ = false;
    return Pass::Handled;
  }
  phase_ = Phase::Running;
  platform::DisplayMode mode;
  presentation_.SetRefresh(platform::Windows().CurrentDisplayMode(mode) ? mode.refresh : 0);
  if (!hooks_.Init(window_, keys_)) {
    RequestQuit(window_);
    EndWindow();
  }
  return Pass::Handled;
}

// One message per pass; a frame only when the window's queue is empty and the
// window can be seen. A hidden window draws nothing, but the show still ends
// with its music. Each frame is told how long until it will be seen, from the
// times of the swaps before it.
ShowDriver::Pass ShowDriver::Run() {
  auto& windows = platform::Windows();
  platform::Message message;
  if (windows.PeekMessage(window_.Wnd, message)) {
    if (message.message == platform::WM_QUIT) {
      EndWindow();
    } else {
      windows.DispatchMessage(message);
    }
    return Pass::Handled;
  }
  if (!window_.Visible) {
    if (hooks_.Idle != nullptr) hooks_.Idle(window_);
    return Pass::Idle;
  }
  hooks_.Update(window_, keys_);
  window_.KeysPressed.fill(false);
  const std::uint64_t begun = windows.NowNanos();
  window_.PresentLeadMs =
      presentation_.FrameBegins(begun, windows.ExpectedPresentation(window_.Wnd)) / 1e6;
  hooks_.Frame(window_);
  const std::uint64_t called = windows.NowNanos();
  windows.SwapBuffers(window_.DC);
  presentation_.Swapped(called, windows.NowNanos());
  if (toggling_) {
    toggling_ = false;
    EndLoop();
  }
  return Pass::Drew;
}

// The quit goes to the window, not the thread, so that the window-filtered pump takes it.
void ShowDriver::EndLoop() {
  platform::Windows().PostMessage(window_.Wnd, platform::WM_QUIT, 0, 0);
}

void ShowDriver::EndProgram() {
  programRunning_ = false;
  EndLoop();
}

void ShowDriver::ToggleFullScreen() {
  if (!programRunning_ || toggling_) return;
  startFullScreen_ = !startFullScreen_;
  toggling_ = true;
}

void ShowDriver::EndWindow() {
  hooks_.Shutdown();
  ReleaseGLWindow(window_);
  phase_ = Phase::Building;
}

ShowDriver::Pass ShowDriver::Finish(std::int32_t result) {
  if (registered_) platform::Windows().UnregisterWindowClass(app_.ClassName);
  registered_ = false;
  phase_ = Phase::Finished;
  result_ = result;
  return Pass::Ended;
}

std::int32_t RunGLWindow(const DemoSettings* settings, const DemoHooks& hooks) {
  ShowDriver driver(settings, hooks);
  for (;;) {
    switch (driver.Step()) {
      case ShowDriver::Pass::Idle:
        platform::Windows().WaitMessage(kIdleCheckMs);
        break;
      case ShowDriver::Pass::Ended:
        return driver.Result();
      case ShowDriver::Pass::Handled:
      case ShowDriver::Pass::Drew:
        break;
    }
  }
}
