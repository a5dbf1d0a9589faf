// The window system over Win32 and WGL: the framework's calls map onto the
// system's, with the styles, pixel format and message boxes it was designed
// around, and with what Windows expects of a fullscreen program done here, out
// of the framework's sight: the desktop's mode given back while the show is in
// the background, no keyboard menu loop, and the foreground handed from one
// show window to the next before the old one goes.

#include "platform/window_system.h"

#include <cstring>
#include <map>
#include <vector>

#include "platform/clock.h"
#include "platform/win32/win32.h"

namespace platform {
namespace {

// Window and device-context handles keep 32 significant bits on 64-bit
// Windows, so they travel as the framework's 32-bit handles and are
// sign-extended back, as the system's own HandleToLong/LongToHandle do.
template <typename Handle>
std::uint32_t ToId(Handle handle) {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(handle));
}
template <typename Handle>
Handle FromId(std::uint32_t id) {
  return reinterpret_cast<Handle>(static_cast<std::intptr_t>(static_cast<std::int32_t>(id)));
}

// An OpenGL window clips its children and siblings, as the pixel format asks.
constexpr DWORD kNormalStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
constexpr DWORD kNormalExStyle = WS_EX_APPWINDOW;
constexpr DWORD kFullScreenStyle = WS_POPUP | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
constexpr DWORD kFullScreenExStyle = WS_EX_APPWINDOW | WS_EX_TOPMOST;

// How long the fullscreen show may be without the foreground before it gives
// the desktop its mode back. A window manager can take the focus for a moment
// while one show window follows another (seen under Wine, with the old window's
// focus falling back to nothing) and hand it straight back; acting at once
// would minimise the show for good. A user who switched away waits this long.
constexpr UINT_PTR kBackgroundTimer = 0x7651;
constexpr UINT kBackgroundDelayMs = 500;

DEVMODEA ModeRecord(const DisplayMode& mode) {
  DEVMODEA record{};
  record.dmSize = sizeof record;
  record.dmPelsWidth = static_cast<DWORD>(mode.width);
  record.dmPelsHeight = static_cast<DWORD>(mode.height);
  record.dmBitsPerPel = static_cast<DWORD>(mode.bitsPerPixel);
  record.dmDisplayFrequency = static_cast<DWORD>(mode.refresh);
  record.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
  return record;
}

PIXELFORMATDESCRIPTOR FormatDescriptor(const PixelFormatRequest& request) {
  PIXELFORMATDESCRIPTOR pfd{};
  pfd.nSize = sizeof pfd;
  pfd.nVersion = 1;
  pfd.dwFlags =
      PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | (request.doubleBuffer ? PFD_DOUBLEBUFFER : 0);
  pfd.iPixelType = PFD_TYPE_RGBA;
  pfd.cColorBits = request.colorBits;
  pfd.cDepthBits = request.depthBits;
  pfd.iLayerType = PFD_MAIN_PLANE;
  return pfd;
}

class Win32WindowSystem final : public WindowSystem {
 public:
  bool RegisterWindowClass(const WindowClass& windowClass) override {
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
    wc.lpfnWndProc = &Win32WindowSystem::Trampoline;
    wc.hInstance = instance;
    wc.hIcon = windowClass.iconResource ? LoadIconA(instance, windowClass.iconResource) : nullptr;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = nullptr;  // GL paints every pixel; a brush would flash between frames
    wc.lpszClassName = windowClass.className;
    const ATOM atom = RegisterClassExA(&wc);
    if (atom == 0) return false;
    procs_[atom] = windowClass.proc;
    return true;
  }

  void UnregisterWindowClass(const char* className) override {
    DestroyRetired();  // a class with windows left cannot be unregistered
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    const ATOM atom = static_cast<ATOM>(GetClassInfoExA(GetModuleHandleA(nullptr), className, &wc));
    UnregisterClassA(className, GetModuleHandleA(nullptr));
    if (atom != 0) procs_.erase(atom);
  }

  bool CurrentDisplayMode(DisplayMode& mode) override {
    DEVMODEA record{};
    record.dmSize = sizeof record;
    if (!EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &record)) return false;
    mode = DisplayMode{static_cast<std::int32_t>(record.dmPelsWidth),
                       static_cast<std::int32_t>(record.dmPelsHeight),
                       static_cast<std::int32_t>(record.dmBitsPerPel),
                       static_cast<std::int32_t>(record.dmDisplayFrequency)};
    return true;
  }

  bool SwitchDisplayMode(const DisplayMode& mode) override {
    if (!switched_ && !CurrentDisplayMode(desktopMode_)) desktopMode_ = DisplayMode{};
    DEVMODEA record = ModeRecord(mode);
    switched_ = ChangeDisplaySettingsA(&record, CDS_FULLSCREEN) == DISP_CHANGE_SUCCESSFUL;
    if (switched_) showMode_ = mode;
    return switched_;
  }

  // A desktop left in the show's mode is said.
  void RestoreDisplayMode(const DisplayMode& saved) override {
    const bool wasSwitched = switched_;
    switched_ = false;
    if (GiveBackDesktopMode(saved)) return;
    if (wasSwitched) {
      MessageBox(
          "The display mode of the desktop could not be restored.\n"
          "Set it again in the display settings.",
          "Vostrel");
    }
  }

  void ShowCursor(bool show) override { ::ShowCursor(show ? TRUE : FALSE); }

  WindowRect AdjustWindowRect(const WindowRect& client) override {
    RECT rect{client.left, client.top, client.right, client.bottom};
    AdjustWindowRectEx(&rect, kNormalStyle, FALSE, kNormalExStyle);
    return WindowRect{rect.left, rect.top, rect.right, rect.bottom};
  }

  WindowHandle CreateWindow(const char* className, const char* title, WindowStyle style,
                            std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                            void* createParam) override {
    const bool full = style == WindowStyle::FullScreenPopup;
    const HWND wnd = CreateWindowExA(full ? kFullScreenExStyle : kNormalExStyle, className, title,
                                     full ? kFullScreenStyle : kNormalStyle, x, y, width, height,
                                     nullptr, nullptr, GetModuleHandleA(nullptr), createParam);
    if (wnd != nullptr && full) {
      fullScreen_ = wnd;
      backgrounded_ = false;
    }
    return ToId(wnd);
  }

  // Destroying the active window before its successor exists would let the
  // system hand the foreground to another program, and under its
  // foreground-lock rules the next window could then not take it back: it
  // would come up without the keyboard. So the active window only leaves the
  // framework's hands here (it no longer reaches the framework's procedure)
  // and is destroyed once the next one has been shown and has the foreground,
  // or when its class is unregistered.
  void DestroyWindow(WindowHandle id) override {
    const HWND wnd = FromId<HWND>(id);
    if (wnd == fullScreen_) fullScreen_ = nullptr;
    if (wnd != nullptr && wnd == GetActiveWindow() && IsWindowVisible(wnd)) {
      SetWindowLongPtrA(wnd, GWLP_USERDATA, 0);
      retired_.push_back(wnd);
      return;
    }
    ::DestroyWindow(wnd);
  }

  void ShowWindow(WindowHandle id) override {
    const HWND wnd = FromId<HWND>(id);
    ::ShowWindow(wnd, SW_SHOWNORMAL);
    SetForegroundWindow(wnd);
    SetFocus(wnd);
    DestroyRetired();
  }

  void SetWindowUserData(WindowHandle wnd, void* data) override {
    SetWindowLongPtrA(FromId<HWND>(wnd), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(data));
  }

  void* GetWindowUserData(WindowHandle wnd) override {
    return reinterpret_cast<void*>(GetWindowLongPtrA(FromId<HWND>(wnd), GWLP_USERDATA));
  }

  DeviceContext GetDC(WindowHandle wnd) override { return ToId(::GetDC(FromId<HWND>(wnd))); }

  void ReleaseDC(WindowHandle wnd, DeviceContext dc) override {
    ::ReleaseDC(FromId<HWND>(wnd), FromId<HDC>(dc));
  }

  int ChoosePixelFormat(DeviceContext dc, const PixelFormatRequest& request) override {
    const PIXELFORMATDESCRIPTOR pfd = FormatDescriptor(request);
    return ::ChoosePixelFormat(FromId<HDC>(dc), &pfd);
  }

  bool SetPixelFormat(DeviceContext dc, int format, const PixelFormatRequest& request) override {
    const PIXELFORMATDESCRIPTOR pfd = FormatDescriptor(request);
    return ::SetPixelFormat(FromId<HDC>(dc), format, &pfd) != FALSE;
  }

  // Rendering contexts are not window-manager handles, so they get numbers of our own.
  GLContextHandle CreateContext(DeviceContext dc) override {
    const HGLRC context = wglCreateContext(FromId<HDC>(dc));
    if (context == nullptr) return 0;
    contexts_.push_back(context);
    return static_cast<GLContextHandle>(contexts_.size());
  }

  bool MakeCurrent(DeviceContext dc, GLContextHandle context) override {
    if (context == 0) return wglMakeCurrent(FromId<HDC>(dc), nullptr) != FALSE;
    const HGLRC rc = Context(context);
    return rc != nullptr && wglMakeCurrent(FromId<HDC>(dc), rc) != FALSE;
  }

  void DeleteContext(GLContextHandle context) override {
    if (const HGLRC rc = Context(context)) {
      wglDeleteContext(rc);
      contexts_[context - 1] = nullptr;
    }
  }

  void SwapBuffers(DeviceContext dc) override { ::SwapBuffers(FromId<HDC>(dc)); }

  bool HasSwapInterval() override { return SwapIntervalEntry() != nullptr; }

  bool SetSwapInterval(int interval) override {
    const auto entry = SwapIntervalEntry();
    return entry != nullptr && entry(interval) != FALSE;
  }

  // A quit is the thread's, as the system makes it: posted to a window it would
  // be taken before the window's other messages and ends no modal loop.
  void PostMessage(WindowHandle wnd, std::uint32_t message, std::uintptr_t wParam,
                   std::intptr_t lParam) override {
    if (message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(wParam));
      return;
    }
    PostMessageA(FromId<HWND>(wnd), message, wParam, lParam);
  }

  // Every message of the thread, not only the window's: a thread quit has no
  // window, and a window retired above or the hidden dialog must not be left
  // with a queue nobody empties.
  bool PeekMessage(WindowHandle /*wnd*/, Message& message) override {
    if (!PeekMessageA(&last_, nullptr, 0, 0, PM_REMOVE)) return false;
    message = Message{ToId(last_.hwnd), last_.message, last_.wParam, last_.lParam};
    return true;
  }

  // Wakes for any input or posted message, or when the time is up.
  void WaitMessage(std::uint32_t timeoutMs) override {
    ::MsgWaitForMultipleObjectsEx(0, nullptr, timeoutMs, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }

  std::intptr_t DispatchMessage(const Message& message) override {
    // The message just taken keeps its time and cursor position; another is built.
    MSG msg = last_;
    if (ToId(msg.hwnd) != message.wnd || msg.message != message.message ||
        msg.wParam != message.wParam || msg.lParam != message.lParam) {
      msg = MSG{};
      msg.hwnd = FromId<HWND>(message.wnd);
      msg.message = message.message;
      msg.wParam = message.wParam;
      msg.lParam = message.lParam;
    }
    TranslateMessage(&msg);
    return DispatchMessageA(&msg);
  }

  std::intptr_t DefWindowProc(WindowHandle wnd, std::uint32_t message, std::uintptr_t wParam,
                              std::intptr_t lParam) override {
    if (message == WM_SYSCOMMAND) {
      // Releasing Alt or F10 asks for the keyboard menu; the show has no menu,
      // and the system's modal loop for it would stop the picture while the
      // music plays on, and take the next Escape. Alt+Space still opens the
      // window menu, as the user asked for it.
      if ((wParam & 0xFFF0) == SC_KEYMENU && lParam == 0) return 0;
      // The framework sees the command with its four low bits cleared, as it
      // should compare it; the system gets them back.
      if (wParam == (sysCommand_ & 0xFFF0)) wParam = sysCommand_;
    }
    return DefWindowProcA(FromId<HWND>(wnd), message, wParam, lParam);
  }

  void MessageBox(const char* text, const char* caption) override {
    MessageBoxA(nullptr, text, caption, MB_OK | MB_ICONWARNING);
  }

  std::uint32_t TickCount() override { return platform::TickCount(); }

 private:
  using SwapIntervalProc = BOOL(WINAPI*)(int);

  // Asked of the current context, as the extension's entry point belongs to it,
  // and only when the context names the extension: a driver may hand out an
  // entry point for an extension it does not offer.
  static SwapIntervalProc SwapIntervalEntry() {
    using GetString = const unsigned char*(WINAPI*)(unsigned);
    constexpr unsigned kGlExtensions = 0x1F03;
    const HMODULE gl = GetModuleHandleA("opengl32.dll");
    const auto getString =
        gl ? reinterpret_cast<GetString>(reinterpret_cast<void*>(GetProcAddress(gl, "glGetString")))
           : nullptr;
    const auto* extensions = getString ? getString(kGlExtensions) : nullptr;
    if (extensions == nullptr ||
        !NamesExtension(reinterpret_cast<const char*>(extensions), "WGL_EXT_swap_control")) {
      return nullptr;
    }
    return reinterpret_cast<SwapIntervalProc>(
        reinterpret_cast<void*>(wglGetProcAddress("wglSwapIntervalEXT")));
  }

  // True when the space-separated list holds `name` as a whole word.
  static bool NamesExtension(const char* list, const char* name) {
    const std::size_t length = std::strlen(name);
    for (const char* at = std::strstr(list, name); at != nullptr; at = std::strstr(at + 1, name)) {
      if ((at == list || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0')) return true;
    }
    return false;
  }

  static bool SameSize(const DisplayMode& a, const DisplayMode& b) {
    return a.width == b.width && a.height == b.height;
  }

  // The documented way back: no mode at all gives the one the system has on
  // record for the desktop, with its orientation and position. Should that
  // record name the show's own mode, the call reports success with the display
  // left as it was (seen under Wine on a busy machine): the mode read before the
  // switch is then set, as it is when the call is refused.
  bool GiveBackDesktopMode(const DisplayMode& desktop) {
    const bool known = desktop.width > 0;
    if (ChangeDisplaySettingsA(nullptr, 0) == DISP_CHANGE_SUCCESSFUL &&
        !(known && LeftInShowMode(desktop))) {
      return true;
    }
    if (!known) return false;
    DEVMODEA record = ModeRecord(desktop);
    return ChangeDisplaySettingsA(&record, 0) == DISP_CHANGE_SUCCESSFUL;
  }

  // The display still in the show's mode, where the desktop's is another.
  bool LeftInShowMode(const DisplayMode& desktop) {
    DisplayMode now{};
    return CurrentDisplayMode(now) && SameSize(now, showMode_) && !SameSize(desktop, showMode_);
  }

  void DestroyRetired() {
    for (const HWND wnd : retired_) ::DestroyWindow(wnd);
    retired_.clear();
  }

  // The fullscreen show losing the foreground (Alt+Tab, Win+D, the taskbar, a
  // locked or secure desktop) or minimised gives the desktop its mode back and
  // goes to the taskbar, so it covers nothing the user switched to; coming
  // back switches again. The show itself goes on, and ends with its music.
  // The foreground lost is acted on once it has stayed away for a while.
  void LosingForeground(HWND wnd) {
    if (wnd != fullScreen_ || !switched_ || backgrounded_) return;
    SetTimer(wnd, kBackgroundTimer, kBackgroundDelayMs, nullptr);
  }

  void ForegroundStayedAway(HWND wnd) {
    KillTimer(wnd, kBackgroundTimer);
    ToBackground(wnd);
  }

  void ToBackground(HWND wnd) {
    if (wnd != fullScreen_ || !switched_ || backgrounded_) return;
    backgrounded_ = true;
    GiveBackDesktopMode(desktopMode_);
    if (!IsIconic(wnd)) ::ShowWindow(wnd, SW_MINIMIZE);
  }

  void ToForeground(HWND wnd) {
    KillTimer(wnd, kBackgroundTimer);
    if (wnd != fullScreen_ || !backgrounded_) return;
    backgrounded_ = false;
    DEVMODEA record = ModeRecord(showMode_);
    ChangeDisplaySettingsA(&record, CDS_FULLSCREEN);
    if (IsIconic(wnd)) ::ShowWindow(wnd, SW_RESTORE);
    SetWindowPos(wnd, HWND_TOPMOST, 0, 0, static_cast<int>(showMode_.width),
                 static_cast<int>(showMode_.height), SWP_SHOWWINDOW);
  }

  HGLRC Context(GLContextHandle context) const {
    return context == 0 || context > contexts_.size() ? nullptr : contexts_[context - 1];
  }

  // Hands the system's messages to the class's procedure; WM_CREATE carries
  // the creation parameter itself, as the framework expects.
  static LRESULT CALLBACK Trampoline(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  std::map<ATOM, WindowProc> procs_;
  std::vector<HGLRC> contexts_;  // handle = index + 1; deleted ones are null
  MSG last_{};
  std::vector<HWND> retired_;  // destroyed for the framework, waiting for a successor
  HWND fullScreen_ = nullptr;  // the fullscreen popup, while it exists
  DisplayMode showMode_{};     // the mode switched to for it
  DisplayMode desktopMode_{};  // the mode before the switch (zero when unread)
  bool switched_ = false;      // the display is in showMode_ (or given back for a while)
  bool backgrounded_ = false;  // given back while the show is in the background
  WPARAM sysCommand_ = 0;      // WM_SYSCOMMAND's wParam as the system sent it
};

Win32WindowSystem& Real() {
  // Never destroyed: windows may still exist while static objects are torn down.
  static auto* real = new Win32WindowSystem;
  return *real;
}

LRESULT CALLBACK Win32WindowSystem::Trampoline(HWND hwnd, UINT message, WPARAM wParam,
                                               LPARAM lParam) {
  const auto atom = static_cast<ATOM>(GetClassWord(hwnd, GCW_ATOM));
  const auto& procs = Real().procs_;
  const auto found = procs.find(atom);
  if (found == procs.end() || found->second == nullptr) {
    return DefWindowProcA(hwnd, message, wParam, lParam);
  }
  if (message == WM_CREATE) {
    lParam = reinterpret_cast<LPARAM>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
  }
  if (message == WM_ACTIVATEAPP) {
    if (wParam != FALSE) {
      Real().ToForeground(hwnd);
    } else {
      Real().LosingForeground(hwnd);
    }
  }
  if (message == WM_TIMER && wParam == kBackgroundTimer) {
    Real().ForegroundStayedAway(hwnd);
    return 0;
  }
  if (message == WM_SIZE && wParam == SIZE_MINIMIZED) Real().ToBackground(hwnd);
  if (message == WM_SYSCOMMAND) {
    // The four low bits are the system's own: the commands are compared without them.
    Real().sysCommand_ = wParam;
    wParam &= 0xFFF0;
  }
  return found->second(ToId(hwnd), message, wParam, lParam);
}

WindowSystem* installed = nullptr;

}  // namespace

WindowSystem& Windows() { return installed != nullptr ? *installed : Real(); }

void SetWindowSystem(WindowSystem* system) { installed = system; }

}  // namespace platform
