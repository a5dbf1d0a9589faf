/*
 * Stands in for the window system in tests: it installs itself with SetWindowSystem on
 * construction and calls SetWindowSystem(nullptr) when destroyed. Most calls append a line to
 * `journal`, which a test reads whole or filtered by prefix through JournalOf, and the `refuse`
 * flags make chosen calls fail. Live windows, held DCs and contexts are kept in containers, so
 * ReleaseDC, DeleteContext, DestroyWindow and SwapBuffers on one that is not alive throw
 * logic_error. A window needs a registered class, whose proc gets WM_CREATE at creation and later
 * every dispatched message. Each window has its own message queue, and WaitMessage advances the
 * fake `tick` when nothing is queued.
 */
#include "platform/fake/fake_window_system.h"

#include <stdexcept>

namespace platform {

// Gives width x height x bits @ refresh, e.g. 640x480x32@60; SwitchDisplayMode compares modes by
// this text, so they match only when all four fields do.
std::string ModeText(const DisplayMode& mode) {
  return std::to_string(mode.width) + "x" + std::to_string(mode.height) + "x" +
         std::to_string(mode.bitsPerPixel) + "@" + std::to_string(mode.refresh);
}

FakeWindowSystem::FakeWindowSystem() { SetWindowSystem(this); }

FakeWindowSystem::~FakeWindowSystem() { SetWindowSystem(nullptr); }

// rfind at position 0 is a prefix test: "GetDC" keeps both "GetDC 101" and "GetDC refused", in
// journal order.
std::vector<std::string> FakeWindowSystem::JournalOf(const std::string& prefix) const {
  std::vector<std::string> entries;
  for (const auto& entry : journal) {
    if (entry.rfind(prefix, 0) == 0) entries.push_back(entry);
  }
  return entries;
}

// `windows` is ordered by handle and handles only count up here, so the highest live handle is the
// newest window still alive; 0 when none is.
WindowHandle FakeWindowSystem::LastWindow() const {
  return windows.empty() ? 0 : windows.rbegin()->first;
}

// A null class name becomes empty and is refused like a missing proc or a name already registered;
// a refusal is still journalled so a test sees the attempt.
bool FakeWindowSystem::RegisterWindowClass(const WindowClass& windowClass) {
  const std::string name = windowClass.className != nullptr ? windowClass.className : "";
  if (refuse.registerClass || name.empty() || windowClass.proc == nullptr ||
      classes.contains(name)) {
    journal.push_back("RegisterWindowClass " + name + " refused");
    return false;
  }
  classes.insert(name);
  procs_[name] = windowClass.proc;
  journal.push_back("RegisterWindowClass " + name);
  return true;
}

// Journalled and erased even for a class never registered, which leaves the sets unchanged.
void FakeWindowSystem::UnregisterWindowClass(const char* className) {
  journal.push_back(std::string("UnregisterWindowClass ") + className);
  classes.erase(className);
  procs_.erase(className);
}

bool FakeWindowSystem::CurrentDisplayMode(DisplayMode& mode) {
  journal.push_back("CurrentDisplayMode " + ModeText(current));
  mode = current;
  return true;
}

// Only modes in `modes` are taken; on refusal `current` stays as it was.
bool FakeWindowSystem::SwitchDisplayMode(const DisplayMode& mode) {
  for (const auto& listed : modes) {
    if (ModeText(listed) == ModeText(mode)) {
      journal.push_back("SwitchDisplayMode " + ModeText(mode));
      current = mode;
      return true;
    }
  }
  journal.push_back("SwitchDisplayMode " + ModeText(mode) + " refused");
  return false;
}

// Unlike SwitchDisplayMode, any mode is accepted here without a look at `modes`.
void FakeWindowSystem::RestoreDisplayMode(const DisplayMode& saved) {
  journal.push_back("RestoreDisplayMode " + ModeText(saved));
  current = saved;
}

void FakeWindowSystem::ShowCursor(bool show) {
  journal.push_back(show ? "ShowCursor" : "HideCursor");
  cursorVisible = show;
}

// Each edge is offset by `frame`: a client of 0,0,640,480 with a frame of -3,-22,3,3 gives
// -3,-22,643,483.
WindowRect FakeWindowSystem::AdjustWindowRect(const WindowRect& client) {
  return WindowRect{client.left + frame.left, client.top + frame.top, client.right + frame.right,
                    client.bottom + frame.bottom};
}

// The class's proc gets WM_CREATE with `createParam` in lParam before the handle is returned, so
// the proc runs while the window record exists but before the caller holds the handle.
WindowHandle FakeWindowSystem::CreateWindow(const char* className, const char* title,
                                            WindowStyle style, std::int32_t x, std::int32_t y,
                                            std::int32_t width, std::int32_t height,
                                            void* createParam) {
  const auto proc = procs_.find(className != nullptr ? className : "");
  if (refuse.createWindow || proc == procs_.end()) {
    journal.push_back("CreateWindow refused");
    return 0;
  }
  const WindowHandle handle = nextWindow_++;
  Window& window = windows[handle];
  window.className = className;
  window.title = title != nullptr ? title : "";
  window.style = style;
  window.x = x;
  window.y = y;
  window.width = width;
  window.height = height;
  journal.push_back("CreateWindow " + std::to_string(handle));
  proc->second(handle, WM_CREATE, 0, reinterpret_cast<std::intptr_t>(createParam));
  return handle;
}

// Journalled before the check, so destroying a window twice leaves two entries and then throws.
void FakeWindowSystem::DestroyWindow(WindowHandle wnd) {
  journal.push_back("DestroyWindow " + std::to_string(wnd));
  if (windows.erase(wnd) == 0)
    throw std::logic_error("DestroyWindow of a window that is not alive");
}

// at() throws for a window that is not alive.
void FakeWindowSystem::ShowWindow(WindowHandle wnd) {
  journal.push_back("ShowWindow " + std::to_string(wnd));
  windows.at(wnd).shown = true;
}

// A dead window is ignored here, and GetWindowUserData gives nullptr for it.
void FakeWindowSystem::SetWindowUserData(WindowHandle wnd, void* data) {
  if (windows.contains(wnd)) windows[wnd].userData = data;
}

void* FakeWindowSystem::GetWindowUserData(WindowHandle wnd) {
  const auto found = windows.find(wnd);
  return found != windows.end() ? found->second.userData : nullptr;
}

DeviceContext FakeWindowSystem::GetDC(WindowHandle wnd) {
  if (refuse.getDC || !windows.contains(wnd)) {
    journal.push_back("GetDC refused");
    return 0;
  }
  // The DC is 100 plus the handle, so window 1 gets 101; a second GetDC on the same window gives
  // the same DC, and one ReleaseDC frees it.
  const DeviceContext dc = 100 + wnd;
  heldDCs.insert(dc);
  journal.push_back("GetDC " + std::to_string(dc));
  return dc;
}

void FakeWindowSystem::ReleaseDC(WindowHandle, DeviceContext dc) {
  journal.push_back("ReleaseDC " + std::to_string(dc));
  if (heldDCs.erase(dc) == 0) throw std::logic_error("ReleaseDC of a DC that is not held");
}

int FakeWindowSystem::ChoosePixelFormat(DeviceContext dc, const PixelFormatRequest& request) {
  if (refuse.choosePixelFormat || !heldDCs.contains(dc)) {
    journal.push_back("ChoosePixelFormat refused");
    return 0;
  }
  journal.push_back("ChoosePixelFormat " + std::to_string(request.colorBits) + " bits, depth " +
                    std::to_string(request.depthBits) +
                    (request.doubleBuffer ? ", double-buffered" : ", single-buffered"));
  // Only format 7 is ever handed out, and SetPixelFormat refuses any other, so a format not taken
  // from this fake fails.
  return 7;
}

bool FakeWindowSystem::SetPixelFormat(DeviceContext dc, int format, const PixelFormatRequest&) {
  if (refuse.setPixelFormat || !heldDCs.contains(dc) || format != 7) {
    journal.push_back("SetPixelFormat refused");
    return false;
  }
  journal.push_back("SetPixelFormat " + std::to_string(format));
  return true;
}

GLContextHandle FakeWindowSystem::CreateContext(DeviceContext dc) {
  if (refuse.createContext || !heldDCs.contains(dc)) {
    journal.push_back("CreateContext refused");
    return 0;
  }
  const GLContextHandle context = nextContext_++;
  contexts.insert(context);
  journal.push_back("CreateContext " + std::to_string(context));
  return context;
}

bool FakeWindowSystem::MakeCurrent(DeviceContext dc, GLContextHandle context) {
  // Releasing the current context always succeeds, whether or not a DC is held.
  if (context == 0) {
    journal.push_back("MakeCurrent none");
    currentContext = 0;
    return true;
  }
  if (refuse.makeCurrent || !heldDCs.contains(dc) || !contexts.contains(context)) {
    journal.push_back("MakeCurrent refused");
    return false;
  }
  journal.push_back("MakeCurrent " + std::to_string(context));
  currentContext = context;
  return true;
}

void FakeWindowSystem::DeleteContext(GLContextHandle context) {
  journal.push_back("DeleteContext " + std::to_string(context));
  if (contexts.erase(context) == 0) throw std::logic_error("DeleteContext of a dead context");
  // Deleting the current context leaves none current.
  if (currentContext == context) currentContext = 0;
}

void FakeWindowSystem::SwapBuffers(DeviceContext dc) {
  if (!heldDCs.contains(dc)) throw std::logic_error("SwapBuffers on a DC that is not held");
  ++swaps;
  // The hook runs after `swaps` is counted, so it sees the swap just made.
  if (onSwap) onSwap();
}

bool FakeWindowSystem::SetSwapInterval(int interval) {
  swapIntervals.push_back(interval);
  return true;
}

// Messages to a window that is not alive are dropped; each window's queue is first in, first out.
void FakeWindowSystem::PostMessage(WindowHandle wnd, std::uint32_t message, std::uintptr_t wParam,
                                   std::intptr_t lParam) {
  const auto found = windows.find(wnd);
  if (found != windows.end()) found->second.queue.push_back(Message{wnd, message, wParam, lParam});
}

// Only `wnd`'s own queue is looked at; other windows' messages stay queued.
bool FakeWindowSystem::PeekMessage(WindowHandle wnd, Message& message) {
  const auto found = windows.find(wnd);
  if (found == windows.end() || found->second.queue.empty()) return false;
  message = found->second.queue.front();
  found->second.queue.pop_front();
  return true;
}

void FakeWindowSystem::WaitMessage(std::uint32_t timeoutMs) {
  ++waits;
  const auto anyWaiting = [this] {
    for (const auto& [handle, window] : windows) {
      if (!window.queue.empty()) return true;
    }
    return false;
  };
  // A message waiting in any window, or one that `onWait` posts, ends the wait without using the
  // timeout.
  if (anyWaiting()) return;
  if (onWait) onWait();
  if (anyWaiting()) return;
  // Nothing came: the timeout passes on the fake's clock. A driver that only
  // ever waits would never end, so a script that forgot to end it fails.
  tick += timeoutMs;
  if (++timeouts > kMaxTimeouts) throw std::logic_error("WaitMessage timed out for ever");
}

std::intptr_t FakeWindowSystem::DispatchMessage(const Message& message) {
  const auto window = windows.find(message.wnd);
  // A dead window's message returns 0 without calling a proc; at() throws if its class was
  // unregistered while the window lived.
  if (window == windows.end()) return 0;
  return procs_.at(window->second.className)(message.wnd, message.message, message.wParam,
                                             message.lParam);
}

// Records each message handed to default processing, so a test can see which ones the proc did not
// handle.
std::intptr_t FakeWindowSystem::DefWindowProc(WindowHandle, std::uint32_t message, std::uintptr_t,
                                              std::intptr_t) {
  defaulted.push_back(message);
  return 0;
}

void FakeWindowSystem::MessageBox(const char* text, const char* caption) {
  // Kept as caption then text, e.g. "Error: Error Creating OpenGL Window".
  messageBoxes.push_back(std::string(caption) + ": " + text);
}

}  // namespace platform
