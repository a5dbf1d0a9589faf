#include "driver_fixture.h"

DriverTest* DriverTest::active_ = nullptr;

DriverTest::DriverTest() { active_ = this; }

DriverTest::~DriverTest() { active_ = nullptr; }

const DemoHooks& DriverTest::Hooks() {
  static const DemoHooks hooks{Init, Update, Frame, Shutdown, Idle};
  return hooks;
}

std::int32_t DriverTest::Run(const DemoSettings* settings) { return RunGLWindow(settings, Hooks()); }

void DriverTest::Post(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
  windows.PostMessage(current_->Wnd, message, wParam, lParam);
}

bool DriverTest::Init(GLWindow& window, KeyStates& keys) {
  active_->current_ = &window;
  active_->keys_ = &keys;
  active_->runs.push_back(WindowRun{window, keys, 0, 0});
  return active_->initResult;
}

void DriverTest::Update() {
  ++active_->runs.back().updates;
  DemoUpdate(*active_->current_, *active_->keys_);
}

void DriverTest::Frame() {
  const int frame = ++active_->runs.back().frames;
  const int window = static_cast<int>(active_->runs.size()) - 1;
  // A script that forgot to end the show would otherwise loop for ever.
  if (frame > 1000) {
    ADD_FAILURE() << "the show did not end";
    RequestQuit(*active_->current_);
    return;
  }
  if (active_->onFrame) active_->onFrame(window, frame);
}

void DriverTest::Shutdown() { ++active_->shutdowns; }

void DriverTest::Idle() {
  ++active_->idles;
  if (active_->onIdle) active_->onIdle();
}
