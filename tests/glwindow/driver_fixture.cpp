/*
 * Runs the real driver with hooks that record what they see and call into the running test.
 * DemoHooks takes plain functions, so the hooks are static and reach the test through active_,
 * which the constructor sets and the destructor clears, so only one DriverTest may exist at a
 * time. Init stores the window and keys and opens a WindowRun. Update and Frame count into the
 * newest run, and Frame calls the test's script. Shutdown copies the driver's flags, and Idle
 * calls onIdle.
 */
#include "driver_fixture.h"

#include "glwindow/show_driver.h"

DriverTest* DriverTest::active_ = nullptr;

DriverTest::DriverTest() { active_ = this; }

DriverTest::~DriverTest() { active_ = nullptr; }

const DemoHooks& DriverTest::Hooks() {
  static const DemoHooks hooks{Init, Update, Frame, Shutdown, Idle};
  return hooks;
}

std::int32_t DriverTest::Run(const DemoSettings* settings) {
  return RunGLWindow(settings, Hooks());
}

// Needs Init to have run, since current_ is null until then.
void DriverTest::Post(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
  windows.PostMessage(current_->Wnd, message, wParam, lParam);
}

bool DriverTest::Init(GLWindow& window, KeyStates& keys) {
  active_->current_ = &window;
  active_->keys_ = &keys;
  active_->runs.push_back(WindowRun{window, keys, 0, 0});
  return active_->initResult;
}

void DriverTest::Update(GLWindow& window, const KeyStates& keys) {
  ++active_->runs.back().updates;
  DemoUpdate(window, keys);
}

void DriverTest::Frame(GLWindow& record) {
  const int frame = ++active_->runs.back().frames;
  const int window = static_cast<int>(active_->runs.size()) - 1;
  // A script that forgot to end the show would otherwise loop for ever.
  if (frame > 1000) {
    ADD_FAILURE() << "the show did not end";
    RequestQuit(record);
    return;
  }
  if (active_->onFrame) active_->onFrame(window, frame);
}

void DriverTest::Shutdown() {
  ++active_->shutdowns;
  // Shutdown runs after Init has set current_, so it reads the flags of the window built last.
  active_->programRunning = active_->current_->Driver->ProgramRunning();
  active_->startFullScreen = active_->current_->Driver->StartFullScreen();
}

void DriverTest::Idle(GLWindow&) {
  ++active_->idles;
  if (active_->onIdle) active_->onIdle();
}
