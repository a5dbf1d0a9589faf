#include "platform/web/web_window_system.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <cstdio>

#include "platform/clock.h"
#include "platform/web/web_gl.h"

// The page's side (platform/web/page/show.js) answers these.
EM_JS(int, vostrel_screen_width, (), { return Module.host.screenWidth(); });
EM_JS(int, vostrel_screen_height, (), { return Module.host.screenHeight(); });
EM_JS(void, vostrel_enter_fullscreen, (), { Module.host.enterFullscreen(); });
EM_JS(void, vostrel_leave_fullscreen, (), { Module.host.leaveFullscreen(); });
EM_JS(void, vostrel_show_cursor, (int show), { Module.host.showCursor(show != 0); });
EM_JS(void, vostrel_open_show, (int width, int height, int fullScreen, const char* title),
      { Module.host.openShow(width, height, fullScreen != 0, UTF8ToString(title)); });
EM_JS(void, vostrel_close_show, (), { Module.host.closeShow(); });
EM_JS(void, vostrel_fresh_canvas, (), { Module.host.freshCanvas(); });
EM_JS(void, vostrel_no_webgl, (), { Module.host.noWebGL(); });
EM_JS(void, vostrel_message, (const char* text, const char* caption),
      { Module.host.message(UTF8ToString(text), UTF8ToString(caption)); });

namespace platform {

namespace web {

bool WebWindowSystem::RegisterWindowClass(const WindowClass& windowClass) {
  if (windowClass.className == nullptr || windowClass.proc == nullptr) return false;
  className_ = windowClass.className;
  proc_ = windowClass.proc;
  return true;
}

void WebWindowSystem::UnregisterWindowClass(const char*) {
  className_.clear();
  proc_ = nullptr;
}

// The screen, in device pixels, is the one mode a page can be shown in full.
bool WebWindowSystem::CurrentDisplayMode(DisplayMode& mode) {
  mode = {vostrel_screen_width(), vostrel_screen_height(), 32, 60};
  return true;
}

// The page goes fullscreen; the drawing buffer keeps the chosen mode's size and
// the page scales it to the screen. The browser may refuse later (outside a
// gesture): the page then stays as it is and the show plays on in it.
bool WebWindowSystem::SwitchDisplayMode(const DisplayMode&) {
  vostrel_enter_fullscreen();
  fullScreen_ = true;
  return true;
}

void WebWindowSystem::RestoreDisplayMode(const DisplayMode&) {
  if (fullScreen_) vostrel_leave_fullscreen();
  fullScreen_ = false;
}

void WebWindowSystem::ShowCursor(bool show) { vostrel_show_cursor(show ? 1 : 0); }

WindowHandle WebWindowSystem::CreateWindow(const char* className, const char* title,
                                           WindowStyle style, std::int32_t, std::int32_t,
                                           std::int32_t width, std::int32_t height,
                                           void* createParam) {
  if (window_ != 0 || proc_ == nullptr || className == nullptr || className_ != className) {
    return 0;
  }
  window_ = ++lastHandle_;
  width_ = width;
  height_ = height;
  queue_.clear();
  vostrel_open_show(width, height, style == WindowStyle::FullScreenPopup ? 1 : 0,
                    title != nullptr ? title : "");
  proc_(window_, WM_CREATE, 0, reinterpret_cast<std::intptr_t>(createParam));
  return window_;
}

void WebWindowSystem::DestroyWindow(WindowHandle wnd) {
  if (wnd == 0 || wnd != window_) return;
  window_ = 0;
  userData_ = nullptr;
  queue_.clear();
  vostrel_close_show();
}

void WebWindowSystem::ShowWindow(WindowHandle) {}

void WebWindowSystem::SetWindowUserData(WindowHandle wnd, void* data) {
  if (wnd == window_) userData_ = data;
}

void* WebWindowSystem::GetWindowUserData(WindowHandle wnd) {
  return wnd == window_ ? userData_ : nullptr;
}

// The canvas keeps its one context. A context the browser took away and never
// gave back (a lost GPU) cannot draw again: the next show gets a fresh canvas
// and a context of its own.
GLContextHandle WebWindowSystem::CreateContext(DeviceContext dc) {
  if (dc == 0) return 0;
  if (context_ != 0 && emscripten_is_webgl_context_lost(context_)) {
    emscripten_webgl_destroy_context(context_);
    context_ = 0;
    vostrel_fresh_canvas();
  }
  if (context_ == 0) {
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    // As the desktop's pixel format: opaque, one sample a pixel, no depth test.
    attributes.alpha = false;
    attributes.depth = false;
    attributes.stencil = false;
    attributes.antialias = false;
    attributes.preserveDrawingBuffer = false;
    attributes.majorVersion = 1;
    const auto context = emscripten_webgl_create_context("#canvas", &attributes);
    if (context <= 0) {
      vostrel_no_webgl();
      return 0;
    }
    emscripten_webgl_make_context_current(context);
    if (!InitWebGL()) return 0;
    context_ = static_cast<int>(context);
  }
  return static_cast<GLContextHandle>(context_);
}

bool WebWindowSystem::MakeCurrent(DeviceContext dc, GLContextHandle context) {
  if (context == 0) return true;  // the one context stays with its canvas
  if (dc == 0) return false;
  return emscripten_webgl_make_context_current(context) == EMSCRIPTEN_RESULT_SUCCESS;
}

// The browser shows the drawing buffer when the animation frame returns.
void WebWindowSystem::SwapBuffers(DeviceContext) { FlushWebGL(); }

void WebWindowSystem::PostMessage(WindowHandle wnd, std::uint32_t message, std::uintptr_t wParam,
                                  std::intptr_t lParam) {
  if (wnd == 0 || wnd != window_) return;  // nobody would ever take it
  queue_.push_back({wnd, message, wParam, lParam});
}

bool WebWindowSystem::PeekMessage(WindowHandle wnd, Message& message) {
  for (auto it = queue_.begin(); it != queue_.end(); ++it) {
    if (it->wnd == wnd) {
      message = *it;
      queue_.erase(it);
      return true;
    }
  }
  return false;
}

std::intptr_t WebWindowSystem::DispatchMessage(const Message& message) {
  if (proc_ == nullptr || message.wnd != window_) return 0;
  return proc_(message.wnd, message.message, message.wParam, message.lParam);
}

void WebWindowSystem::MessageBox(const char* text, const char* caption) {
  std::fprintf(stderr, "%s: %s\n", caption, text);
  vostrel_message(text, caption);
}

std::uint32_t WebWindowSystem::TickCount() { return platform::TickCount(); }

void WebWindowSystem::Key(int virtualKey, bool down) {
  PostMessage(window_, down ? WM_KEYDOWN : WM_KEYUP, static_cast<std::uintptr_t>(virtualKey), 0);
}

void WebWindowSystem::Visibility(bool visible) {
  if (visible) {
    PostMessage(window_, WM_SIZE, SIZE_RESTORED,
                static_cast<std::intptr_t>((height_ << 16) | (width_ & 0xFFFF)));
  } else {
    PostMessage(window_, WM_SIZE, SIZE_MINIMIZED, 0);
  }
}

WebWindowSystem& WebWindows() {
  static WebWindowSystem system;
  return system;
}

// The period follows the gaps between animation frames, slowly, and ignores a
// gap that is not about one period (a dropped frame, a hidden page) so that one
// late frame does not move the estimate.
void WebWindowSystem::AnimationFrame(double timeMs) {
  if (!std::isnan(timeMs) && !std::isnan(frameTimeMs_)) {
    const double gap = timeMs - frameTimeMs_;
    if (gap > 2.0 && gap > 0.75 * refreshMs_ && gap < 1.25 * refreshMs_) {
      refreshMs_ += (gap - refreshMs_) / 16.0;
    } else if (gap > 2.0 && gap < 0.75 * refreshMs_) {
      refreshMs_ = gap;  // a faster display than assumed: take its pace at once
    }
  }
  frameTimeMs_ = timeMs;
}

std::uint64_t WebWindowSystem::ExpectedPresentation(WindowHandle wnd) {
  if (wnd != window_ || std::isnan(frameTimeMs_)) return 0;
  return static_cast<std::uint64_t>((frameTimeMs_ + refreshMs_) * 1e6);
}

}  // namespace web

namespace {
WindowSystem* Installed = nullptr;
}  // namespace

WindowSystem& Windows() { return Installed != nullptr ? *Installed : web::WebWindows(); }

void SetWindowSystem(WindowSystem* system) { Installed = system; }

}  // namespace platform
