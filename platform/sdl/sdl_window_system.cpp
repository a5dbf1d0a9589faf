#include "platform/sdl/sdl_window_system.h"

#include <algorithm>
#include <utility>

#include "platform/clock.h"
#include "platform/resources.h"
#include "platform/sdl/crash_report.h"
#include "platform/sdl/fltk_message_box.h"
#include "platform/sdl/sdl_display_modes.h"
#include "platform/sdl/sdl_events.h"
#include "platform/sdl/sdl_video_init.h"

namespace platform {

namespace {

// How long a window shown with an outer size waits for the window manager's frame.
constexpr int kFrameWaitSteps = 50;
constexpr Uint32 kFrameWaitStepMs = 5;

constexpr Uint32 kFullScreenFlags =
    SDL_WINDOW_FULLSCREEN | SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP;

// The class icon is an embedded BMP; a class whose icon is missing or unreadable
// gets the window manager's default, as a class without an icon would.
SDL_Surface* LoadIcon(const char* resource) {
  if (resource == nullptr) return nullptr;
  try {
    const auto bytes = FindResource(resource);
    return SDL_LoadBMP_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
  } catch (const ResourceError&) {
    return nullptr;
  }
}

}  // namespace

SdlWindowSystem::SdlWindowSystem() {
  InstallCrashReport();
  // SDL_QUIT should mean a signal only; closing the window is the window's own event.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  videoReady_ = StartSdlVideo();
  if (!videoReady_) return;
  // SDL takes the surface's attributes at window creation, so the one pixel
  // format the framework asks for is set up front: double-buffered RGBA with a
  // 16-bit depth buffer, and a compatibility context for immediate mode.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  // The show must not be interrupted by the screen saver or monitor power saving.
  SDL_DisableScreenSaver();
  // SDL loads the GL library with the first GL window and unloads it with the
  // last, and on X11 each load makes a colormap for a probe window that it never
  // frees: held loaded here, an F1 toggle no longer leaves one behind. (SDL 2.26
  // leaves the window's own colormap too, one per destroyed window, until the
  // connection closes: see tests/e2e/soak.sh.) A failure is left to the first
  // window, which reports it as before.
  glLibraryHeld_ = SDL_GL_LoadLibrary(nullptr) == 0;
}

SdlWindowSystem::~SdlWindowSystem() {
  for (auto& [handle, context] : contexts_) SDL_GL_DeleteContext(context);
  for (auto& [handle, window] : windows_) SDL_DestroyWindow(window.sdl);
  for (auto& [name, windowClass] : classes_) SDL_FreeSurface(windowClass.icon);
  if (glLibraryHeld_) SDL_GL_UnloadLibrary();
  if (videoReady_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SdlWindowSystem::RegisterWindowClass(const WindowClass& windowClass) {
  if (!videoReady_ || windowClass.className == nullptr || windowClass.className[0] == '\0' ||
      windowClass.proc == nullptr || classes_.contains(windowClass.className)) {
    return false;
  }
  classes_[windowClass.className] = Class{windowClass.proc, LoadIcon(windowClass.iconResource)};
  return true;
}

void SdlWindowSystem::UnregisterWindowClass(const char* className) {
  const auto found = classes_.find(className);
  if (found == classes_.end()) return;
  SDL_FreeSurface(found->second.icon);
  classes_.erase(found);
}

bool SdlWindowSystem::CurrentDisplayMode(DisplayMode& mode) {
  SDL_DisplayMode current{};
  if (!videoReady_ || SDL_GetCurrentDisplayMode(0, &current) != 0) return false;
  mode = FromSdlMode(current);
  return true;
}

// SDL switches the display only for a fullscreen window being shown, and never
// says no: asked for a mode it lacks, it silently sets another. So the switch is
// made here, with the window that the next fullscreen CreateWindow hands out,
// and counts only when the display lists the mode exactly and, once the window
// is shown, the mode and the drawable size read back are that mode.
bool SdlWindowSystem::SwitchDisplayMode(const DisplayMode& mode) {
  DropSwitchedWindow();
  if (!videoReady_) return false;
  const auto listed = FindListedMode(0, mode);
  if (!listed) return false;
  SDL_Window* sdl = SDL_CreateWindow("", 0, 0, listed->w, listed->h,
                                     SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | kFullScreenFlags);
  if (sdl == nullptr) return false;
  if (SDL_SetWindowDisplayMode(sdl, &*listed) != 0) {
    SDL_DestroyWindow(sdl);
    return false;
  }
  const bool emulated = DisplayModesAreEmulated();
  if (!emulated) guard_.Arm();
  SDL_ShowWindow(sdl);

  SDL_DisplayMode shown{};
  const int display = SDL_GetWindowDisplayIndex(sdl);
  int drawableWidth = 0, drawableHeight = 0;
  SDL_GL_GetDrawableSize(sdl, &drawableWidth, &drawableHeight);
  const bool readBack = SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &shown) == 0;
  const bool shownAsAsked = readBack && shown.w == listed->w && shown.h == listed->h &&
                            shown.refresh_rate == listed->refresh_rate &&
                            drawableWidth == listed->w && drawableHeight == listed->h;
  // Under Wayland the output keeps its mode and the compositor scales the
  // fullscreen window (or, through XWayland, gives it the desktop's size): a
  // listed mode is all there is to check, the show draws at whatever size the
  // window then reports.
  if (!readBack || (!shownAsAsked && !emulated)) {
    SDL_DestroyWindow(sdl);  // which puts the desktop's mode back
    guard_.Disarm();
    return false;
  }
  lastFullScreen_ = ShownFullScreen{FromSdlMode(shown), drawableWidth, drawableHeight};
  switchedWindow_ = sdl;
  return true;
}

// Destroying the fullscreen window has put the desktop's mode back already; a
// switch no window took up, or a fullscreen window still alive, is undone here.
void SdlWindowSystem::RestoreDisplayMode(const DisplayMode&) {
  DropSwitchedWindow();
  for (auto& [handle, window] : windows_) {
    if (window.fullScreen) {
      SDL_SetWindowFullscreen(window.sdl, 0);
      window.fullScreen = false;
    }
  }
  guard_.Disarm();
}

void SdlWindowSystem::DropSwitchedWindow() {
  if (switchedWindow_ != nullptr) SDL_DestroyWindow(switchedWindow_);
  switchedWindow_ = nullptr;
}

void SdlWindowSystem::ShowCursor(bool show) { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

// The frame's size is known only once a window manager has framed a window, so
// the outer rectangle keeps the client's size; CreateWindow recognises it and
// gives that window exactly this client area.
WindowRect SdlWindowSystem::AdjustWindowRect(const WindowRect& client) {
  lastAdjustedClient_ = client;
  return client;
}

WindowHandle SdlWindowSystem::CreateWindow(const char* className, const char* title,
                                           WindowStyle style, std::int32_t x, std::int32_t y,
                                           std::int32_t width, std::int32_t height,
                                           void* createParam) {
  const auto windowClass = classes_.find(className != nullptr ? className : "");
  if (!videoReady_ || windowClass == classes_.end() || width <= 0 || height <= 0) return 0;

  const bool popup = style == WindowStyle::FullScreenPopup;
  // A popup after a switch is the window that made the switch; without one it
  // is a borderless topmost window over the display as it is.
  const bool fullScreen = popup && switchedWindow_ != nullptr;
  SDL_Window* sdl = nullptr;
  if (fullScreen) {
    sdl = std::exchange(switchedWindow_, nullptr);
    SDL_SetWindowTitle(sdl, title != nullptr ? title : "");
  } else {
    const Uint32 flags =
        SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN |
        (popup ? SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP : SDL_WINDOW_RESIZABLE);
    sdl = SDL_CreateWindow(title, x, y, width, height, flags);
    if (sdl == nullptr) return 0;
  }
  if (windowClass->second.icon != nullptr) SDL_SetWindowIcon(sdl, windowClass->second.icon);

  const WindowHandle handle = nextWindow_++;
  Window& window = windows_[handle];
  window.sdl = sdl;
  window.className = className;
  window.fullScreen = fullScreen;
  const bool fromAdjust = lastAdjustedClient_ &&
                          width == lastAdjustedClient_->right - lastAdjustedClient_->left &&
                          height == lastAdjustedClient_->bottom - lastAdjustedClient_->top;
  window.sizeIsOuter = !popup && !fromAdjust;
  window.outerWidth = width;
  window.outerHeight = height;
  lastAdjustedClient_.reset();

  windowClass->second.proc(handle, WM_CREATE, 0, reinterpret_cast<std::intptr_t>(createParam));
  return handle;
}

void SdlWindowSystem::DestroyWindow(WindowHandle wnd) {
  Window* window = Find(wnd);
  if (window == nullptr) return;
  SDL_DestroyWindow(window->sdl);
  windows_.erase(wnd);
}

void SdlWindowSystem::ShowWindow(WindowHandle wnd) {
  Window* window = Find(wnd);
  if (window == nullptr) return;
  SDL_ShowWindow(window->sdl);
  SDL_RaiseWindow(window->sdl);
  if (window->sizeIsOuter) {
    // Once the window manager has framed the window, the frame and caption are
    // taken out of the requested size. The frame arrives as a property some
    // moments after mapping; without a window manager the client keeps it all.
    int top = 0, left = 0, bottom = 0, right = 0;
    for (int attempt = 0; attempt < kFrameWaitSteps; ++attempt) {
      SDL_PumpEvents();  // events stay queued for the window's messages
      if (SDL_GetWindowBordersSize(window->sdl, &top, &left, &bottom, &right) == 0 &&
          top + left + bottom + right > 0) {
        break;
      }
      SDL_Delay(kFrameWaitStepMs);
    }
    SDL_SetWindowSize(window->sdl, std::max(1, window->outerWidth - left - right),
                      std::max(1, window->outerHeight - top - bottom));
  }
  int drawableWidth = 0, drawableHeight = 0;
  SDL_GL_GetDrawableSize(window->sdl, &drawableWidth, &drawableHeight);
  // A window learns its client size as it is shown.
  PostMessage(wnd, WM_SIZE, SIZE_RESTORED, PackClientSize(drawableWidth, drawableHeight));
}

void SdlWindowSystem::SetWindowUserData(WindowHandle wnd, void* data) {
  if (Window* window = Find(wnd)) window->userData = data;
}

void* SdlWindowSystem::GetWindowUserData(WindowHandle wnd) {
  Window* window = Find(wnd);
  return window != nullptr ? window->userData : nullptr;
}

// Every window owns its one surface, so its device context is its own handle.
DeviceContext SdlWindowSystem::GetDC(WindowHandle wnd) {
  Window* window = Find(wnd);
  if (window == nullptr) return 0;
  window->dcHeld = true;
  return wnd;
}

void SdlWindowSystem::ReleaseDC(WindowHandle wnd, DeviceContext dc) {
  Window* window = Find(wnd);
  if (window != nullptr && dc == wnd) window->dcHeld = false;
}

// There is one pixel format, set up before the window was made: it serves any
// double-buffered RGBA request of up to 32 colour and 24 depth bits.
int SdlWindowSystem::ChoosePixelFormat(DeviceContext dc, const PixelFormatRequest& request) {
  const Window* window = Find(dc);
  if (window == nullptr || !window->dcHeld || !request.doubleBuffer || request.colorBits == 0 ||
      request.colorBits > 32 || request.depthBits > 24) {
    return 0;
  }
  return 1;
}

// Like any window's pixel format, it can be set once.
bool SdlWindowSystem::SetPixelFormat(DeviceContext dc, int format, const PixelFormatRequest&) {
  Window* window = Find(dc);
  if (window == nullptr || !window->dcHeld || format != 1 || window->hasPixelFormat) return false;
  window->hasPixelFormat = true;
  return true;
}

GLContextHandle SdlWindowSystem::CreateContext(DeviceContext dc) {
  Window* window = Find(dc);
  if (window == nullptr || !window->hasPixelFormat) return 0;
  SDL_GLContext context = SDL_GL_CreateContext(window->sdl);
  if (context == nullptr) return 0;
  const GLContextHandle handle = nextContext_++;
  contexts_[handle] = context;
  return handle;
}

bool SdlWindowSystem::MakeCurrent(DeviceContext dc, GLContextHandle context) {
  Window* window = Find(dc);
  if (context == 0)
    return SDL_GL_MakeCurrent(window != nullptr ? window->sdl : nullptr, nullptr) == 0;
  const auto found = contexts_.find(context);
  if (window == nullptr || found == contexts_.end()) return false;
  return SDL_GL_MakeCurrent(window->sdl, found->second) == 0;
}

void SdlWindowSystem::DeleteContext(GLContextHandle context) {
  const auto found = contexts_.find(context);
  if (found == contexts_.end()) return;
  SDL_GL_DeleteContext(found->second);
  contexts_.erase(found);
}

void SdlWindowSystem::SwapBuffers(DeviceContext dc) {
  if (Window* window = Find(dc)) SDL_GL_SwapWindow(window->sdl);
}

bool SdlWindowSystem::HasSwapInterval() { return videoReady_; }

// Fails under Xvfb ("operation not supported"); callers treat that as no vsync.
bool SdlWindowSystem::SetSwapInterval(int interval) {
  return SDL_GL_SetSwapInterval(interval) == 0;
}

void SdlWindowSystem::PostMessage(WindowHandle wnd, std::uint32_t message, std::uintptr_t wParam,
                                  std::intptr_t lParam) {
  if (Window* window = Find(wnd)) window->queue.push_back(Message{wnd, message, wParam, lParam});
}

bool SdlWindowSystem::PeekMessage(WindowHandle wnd, Message& message) {
  Pump();
  Window* window = Find(wnd);
  if (window == nullptr || window->queue.empty()) return false;
  message = window->queue.front();
  window->queue.pop_front();
  return true;
}

// Sleeps in SDL_WaitEventTimeout until an event turns into a message or the
// time is up: no polling.
void SdlWindowSystem::WaitMessage(std::uint32_t timeoutMs) {
  const std::uint64_t deadline = SDL_GetTicks64() + timeoutMs;
  Pump();
  while (!AnyMessageWaiting()) {
    const std::uint64_t now = SDL_GetTicks64();
    if (now >= deadline) return;
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, static_cast<int>(deadline - now)) == 0) return;
    Translate(event);
    Pump();
  }
}

std::intptr_t SdlWindowSystem::DispatchMessage(const Message& message) {
  const Window* window = Find(message.wnd);
  if (window == nullptr) return 0;
  const auto windowClass = classes_.find(window->className);
  if (windowClass == classes_.end()) return 0;
  return windowClass->second.proc(message.wnd, message.message, message.wParam, message.lParam);
}

// Nothing the framework leaves to the default needs doing here: closing is the
// framework's own business and there is no window menu to run.
std::intptr_t SdlWindowSystem::DefWindowProc(WindowHandle, std::uint32_t, std::uintptr_t,
                                             std::intptr_t) {
  return 0;
}

void SdlWindowSystem::MessageBox(const char* text, const char* caption) {
  ShowWarningBox(text, caption);
}

std::uint32_t SdlWindowSystem::TickCount() { return platform::TickCount(); }

SdlWindowSystem::Window* SdlWindowSystem::Find(WindowHandle wnd) {
  const auto found = windows_.find(wnd);
  return found != windows_.end() ? &found->second : nullptr;
}

WindowHandle SdlWindowSystem::HandleOf(std::uint32_t sdlWindowId) {
  SDL_Window* sdl = SDL_GetWindowFromID(sdlWindowId);
  for (const auto& [handle, window] : windows_) {
    if (window.sdl == sdl && sdl != nullptr) return handle;
  }
  return 0;
}

void SdlWindowSystem::Pump() {
  if (!videoReady_) return;
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) Translate(event);
}

void SdlWindowSystem::Translate(const SDL_Event& event) {
  Message message;
  if (event.type == SDL_QUIT) {
    // SIGINT and SIGTERM: every window is asked to close, as by its close box.
    for (auto& [handle, window] : windows_) PostMessage(handle, WM_CLOSE, 0, 0);
    return;
  }
  if (event.type == SDL_WINDOWEVENT) {
    message.wnd = HandleOf(event.window.windowID);
    Window* window = Find(message.wnd);
    if (window == nullptr) return;
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(window->sdl, &width, &height);
    if (TranslateWindowEvent(event.window, SDL_GetWindowFlags(window->sdl), width, height,
                             message)) {
      window->queue.push_back(message);
    }
    return;
  }
  if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) {
    // SDL takes a window's focus 200 ms after X gives it, and names no window
    // for keys pressed in between; X delivered them to ours, so with one window
    // they are that window's.
    message.wnd = HandleOf(event.key.windowID);
    if (message.wnd == 0 && event.key.windowID == 0 && windows_.size() == 1) {
      message.wnd = windows_.begin()->first;
    }
    Window* window = Find(message.wnd);
    if (window != nullptr && TranslateKeyEvent(event.key, message))
      window->queue.push_back(message);
  }
}

bool SdlWindowSystem::AnyMessageWaiting() const {
  for (const auto& [handle, window] : windows_) {
    if (!window.queue.empty()) return true;
  }
  return false;
}

}  // namespace platform
