// The window system over Win32 and WGL: the framework's calls map one to one
// onto the system's, with the styles, pixel format and message boxes it was
// designed around.

#include "platform/window_system.h"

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

constexpr DWORD kNormalStyle = WS_OVERLAPPEDWINDOW;
constexpr DWORD kNormalExStyle = WS_EX_APPWINDOW;
constexpr DWORD kFullScreenStyle = WS_POPUP;
constexpr DWORD kFullScreenExStyle = WS_EX_APPWINDOW | WS_EX_TOPMOST;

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
    wc.hbrBackground = reinterpret_cast<HBRUSH>(12);
    wc.lpszClassName = windowClass.className;
    const ATOM atom = RegisterClassExA(&wc);
    if (atom == 0) return false;
    procs_[atom] = windowClass.proc;
    return true;
  }

  void UnregisterWindowClass(const char* className) override {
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
    DEVMODEA record = ModeRecord(mode);
    return ChangeDisplaySettingsA(&record, CDS_FULLSCREEN) == DISP_CHANGE_SUCCESSFUL;
  }

  void RestoreDisplayMode(const DisplayMode& saved) override {
    DEVMODEA record = ModeRecord(saved);
    ChangeDisplaySettingsA(&record, 0);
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
    return ToId(wnd);
  }

  void DestroyWindow(WindowHandle wnd) override { ::DestroyWindow(FromId<HWND>(wnd)); }

  void ShowWindow(WindowHandle wnd) override { ::ShowWindow(FromId<HWND>(wnd), SW_SHOWNORMAL); }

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

  void PostMessage(WindowHandle wnd, std::uint32_t message, std::uintptr_t wParam,
                   std::intptr_t lParam) override {
    PostMessageA(FromId<HWND>(wnd), message, wParam, lParam);
  }

  bool PeekMessage(WindowHandle wnd, Message& message) override {
    if (!PeekMessageA(&last_, FromId<HWND>(wnd), 0, 0, PM_REMOVE)) return false;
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
    return DefWindowProcA(FromId<HWND>(wnd), message, wParam, lParam);
  }

  void MessageBox(const char* text, const char* caption) override {
    MessageBoxA(nullptr, text, caption, MB_OK | MB_ICONWARNING);
  }

  std::uint32_t TickCount() override { return platform::TickCount(); }

 private:
  using SwapIntervalProc = BOOL(WINAPI*)(int);

  // Asked of the current context, as the extension's entry point belongs to it.
  static SwapIntervalProc SwapIntervalEntry() {
    return reinterpret_cast<SwapIntervalProc>(
        reinterpret_cast<void*>(wglGetProcAddress("wglSwapIntervalEXT")));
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
  return found->second(ToId(hwnd), message, wParam, lParam);
}

WindowSystem* installed = nullptr;

}  // namespace

WindowSystem& Windows() { return installed != nullptr ? *installed : Real(); }

void SetWindowSystem(WindowSystem* system) { installed = system; }

}  // namespace platform
