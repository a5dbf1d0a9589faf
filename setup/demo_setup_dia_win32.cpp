#include "setup/demo_setup_dia_win32.h"

#include <algorithm>
#include <cmath>

#include "platform/resources.h"
#include "setup/demo_setup_dia_ids.h"
#include "setup/dialog_model.h"
#include "setup/dialog_picture.h"
#include "setup/display_mode_catalogue.h"
// clang-format off: <windows.h> comes last, its macros would rename the names above
#include "platform/win32/win32.h"
// clang-format on

namespace {

constexpr const char* kTemplate = "TBRASMODEMOSETUP";
constexpr const char* kPictureResource = "BMP_SETUP";

HBRUSH WhiteBrush() { return static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)); }

constexpr int kDesignDpi = 96;
// The template's dialog base units at the design's 96 DPI (Tahoma 8 pt).
constexpr int kDesignBaseX = 6;
constexpr int kDesignBaseY = 13;
// The list's rows at 96 DPI.
constexpr int kDesignItemHeight = 13;

int Scaled(int value, int dpi) { return MulDiv(value, dpi, kDesignDpi); }

// The dialog's DPI: the monitor's for a per-monitor aware program on a system
// that says (Windows 10 1607 on), else the system's.
int DpiOf(HWND wnd) {
  using GetDpiForWindowProc = UINT(WINAPI*)(HWND);
  static const auto getDpi = reinterpret_cast<GetDpiForWindowProc>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), "GetDpiForWindow")));
  if (getDpi != nullptr) {
    if (const UINT dpi = getDpi(wnd); dpi != 0) return static_cast<int>(dpi);
  }
  const HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : kDesignDpi;
}

// Windows 10 1703 on rescales a per-monitor dialog by itself when it moves to
// a monitor of another scale, from the template; the layout here is the
// picture's, so the dialog says it does its own.
void TakeOverDpiChanges(HWND dialog) {
  using SetBehaviorProc = BOOL(WINAPI*)(HWND, int, int);
  constexpr int kDisableAll = 1;  // DDC_DISABLE_ALL
  const auto set = reinterpret_cast<SetBehaviorProc>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("user32.dll"), "SetDialogDpiChangeBehavior")));
  if (set != nullptr) set(dialog, kDisableAll, kDisableAll);
}

void PaintPicture(const TBrasmoDemoSetup& form, HDC dc, const RECT& client) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = form.ImageWidth;
  info.bmiHeader.biHeight = -form.ImageHeight;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  // Scaled with the controls: the picture is drawn for the designed layout.
  SetStretchBltMode(dc, HALFTONE);
  SetBrushOrgEx(dc, 0, 0, nullptr);
  StretchDIBits(dc, 0, 0, client.right, client.bottom, 0, 0, form.ImageWidth, form.ImageHeight,
                form.Image.data(), &info, DIB_RGB_COLORS, SRCCOPY);
}

// The cat for the caption and for Alt+Tab, at the sizes the system asks for.
void SetIcons(HWND dialog) {
  const HINSTANCE instance = GetModuleHandleA(nullptr);
  const auto load = [&](int xMetric, int yMetric) {
    return reinterpret_cast<LPARAM>(LoadImageA(instance, "ICONEN", IMAGE_ICON,
                                               GetSystemMetrics(xMetric), GetSystemMetrics(yMetric),
                                               LR_DEFAULTCOLOR | LR_SHARED));
  };
  SendMessageA(dialog, WM_SETICON, ICON_BIG, load(SM_CXICON, SM_CYICON));
  SendMessageA(dialog, WM_SETICON, ICON_SMALL, load(SM_CXSMICON, SM_CYSMICON));
}

bool IsStaticText(HWND control) {
  const int id = GetDlgCtrlID(control);
  return id == IDC_RESOLUTIONLABEL || id == IDC_STARTDEMOLABEL || id == IDC_EXITLABEL;
}

// A control's text measured in the control's own font, in pixels.
setup::TextExtent TextExtentOf(HWND control) {
  char text[128] = {};
  const int length = GetWindowTextA(control, text, sizeof text);
  const HDC dc = GetDC(control);
  const HGDIOBJ old =
      SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(control, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32A(dc, text, length, &size);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  return {static_cast<int>(size.cx), static_cast<int>(size.cy)};
}

}  // namespace

TBrasmoDemoSetup::TBrasmoDemoSetup() {
  const RgbPicture picture = DecodeBitmap(platform::FindResource(kPictureResource));
  ImageWidth = picture.width;
  ImageHeight = picture.height;
  Image.resize(static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height));
  for (std::size_t i = 0; i < Image.size(); ++i) {
    const std::uint8_t* rgb = &picture.rgb[i * 3];
    Image[i] = std::uint32_t{rgb[0]} << 16 | std::uint32_t{rgb[1]} << 8 | rgb[2];
  }

  Form = CreateDialogParamA(GetModuleHandleA(nullptr), kTemplate, nullptr,
                            reinterpret_cast<DLGPROC>(&TBrasmoDemoSetup::DialogProc),
                            reinterpret_cast<LPARAM>(this));
  if (Form == nullptr) throw platform::ResourceError("Resource TBRASMODEMOSETUP not found");
  TakeOverDpiChanges(Form);
  SetIcons(Form);
  DesignedLayout();
  cbResolution = GetDlgItem(Form, IDC_RESOLUTION);
  DemoButton = GetDlgItem(Form, IDC_DEMOBUTTON);
  CancelButton = GetDlgItem(Form, IDC_CANCELBUTTON);
  ResolutionLabel = GetDlgItem(Form, IDC_RESOLUTIONLABEL);
  cbVerticalSync = GetDlgItem(Form, IDC_VERTICALSYNC);
  StartDemoLabel = GetDlgItem(Form, IDC_STARTDEMOLABEL);
  ExitLabel = GetDlgItem(Form, IDC_EXITLABEL);
  cbWindowed = GetDlgItem(Form, IDC_WINDOWED);
  Layout(DpiOf(Form), nullptr);
  CheckDlgButton(Form, IDC_VERTICALSYNC, setup::kVerticalSyncTicked ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(Form, IDC_WINDOWED, setup::kWindowedTicked ? BST_CHECKED : BST_UNCHECKED);
  FormCreate();
}

// The controls' rectangles at 96 DPI, as the template places them with the
// design's base units, whatever units the dialog manager used at this DPI.
void TBrasmoDemoSetup::DesignedLayout() {
  RECT units{0, 0, 4 * 100, 8 * 100};  // base units x 100, for their fractions
  MapDialogRect(Form, &units);
  designed_.clear();
  for (HWND child = GetWindow(Form, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    RECT rect;
    GetWindowRect(child, &rect);
    MapWindowPoints(nullptr, Form, reinterpret_cast<POINT*>(&rect), 2);
    if (GetDlgCtrlID(child) == IDC_RESOLUTION) {
      // A drop-down list's window is its closed field; the template gives the
      // height with the list open.
      RECT dropped;
      SendMessageA(child, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
      rect.bottom = rect.top + (dropped.bottom - dropped.top);
    }
    const auto design = [&](LONG value, LONG perUnit, int base) {
      return static_cast<int>(std::lround(static_cast<double>(value) * base * 100 / perUnit));
    };
    designed_.push_back({child,
                         {design(rect.left, units.right, kDesignBaseX),
                          design(rect.top, units.bottom, kDesignBaseY),
                          design(rect.right, units.right, kDesignBaseX),
                          design(rect.bottom, units.bottom, kDesignBaseY)}});
  }
}

// The designed layout at `dpi`: the client area the picture's size scaled, the
// controls scaled with it, in a font of that DPI when the system did not make
// one (a move to a monitor of another scale), and list rows no lower than the
// font. `suggested`: where the system proposes the frame, or nullptr to keep
// its place.
void TBrasmoDemoSetup::Layout(int dpi, const RECT* suggested) {
  dpi_ = dpi;
  if (font_ != nullptr || suggested != nullptr) {
    LOGFONTA face{};
    face.lfHeight = -MulDiv(8, dpi, 72);
    face.lfWeight = FW_NORMAL;
    face.lfCharSet = DEFAULT_CHARSET;
    lstrcpynA(face.lfFaceName, "Tahoma", LF_FACESIZE);
    const HFONT font = CreateFontIndirectA(&face);
    for (const Placed& placed : designed_)
      SendMessageA(placed.control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    if (font_ != nullptr) DeleteObject(font_);
    font_ = font;
  }
  for (const Placed& placed : designed_) {
    const auto& r = placed.designed;
    setup::TextBox box{Scaled(r.left, dpi), Scaled(r.top, dpi),
                       Scaled(r.right, dpi) - Scaled(r.left, dpi),
                       Scaled(r.bottom, dpi) - Scaled(r.top, dpi)};
    // A static text wider than its box would wrap at a blank and lose its
    // second line below the box: each grows to fit its text.
    if (IsStaticText(placed.control)) box = setup::FitToText(box, TextExtentOf(placed.control));
    SetWindowPos(placed.control, nullptr, box.X, box.Y, box.W, box.H,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // Rows as tall as the design's, scaled, and never lower than the font's line.
  const HDC dc = GetDC(cbResolution);
  const HGDIOBJ old =
      SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(cbResolution, WM_GETFONT, 0, 0)));
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(cbResolution, dc);
  const int rows = std::max<int>(Scaled(kDesignItemHeight, dpi), metrics.tmHeight);
  SendMessageA(cbResolution, CB_SETITEMHEIGHT, 0, rows);

  RECT frame{0, 0, Scaled(ImageWidth, dpi), Scaled(ImageHeight, dpi)};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongA(Form, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongA(Form, GWL_EXSTYLE)));
  const int w = frame.right - frame.left;
  const int h = frame.bottom - frame.top;
  if (suggested != nullptr) {
    SetWindowPos(Form, nullptr, suggested->left, suggested->top, w, h,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    SetWindowPos(Form, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  InvalidateRect(Form, nullptr, TRUE);
}

void TBrasmoDemoSetup::SetCaption(const char* caption) { SetWindowTextA(Form, caption); }

void TBrasmoDemoSetup::Run() {
  if (!shown_) {
    shown_ = true;
    FormShow();
    RECT frame;
    GetWindowRect(Form, &frame);
    const int w = frame.right - frame.left;
    const int h = frame.bottom - frame.top;
    SetWindowPos(Form, nullptr, (GetSystemMetrics(SM_CXSCREEN) - w) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - h) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  }
  ShowWindow(Form, SW_SHOW);
  SetForegroundWindow(Form);
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    if (!IsDialogMessageA(Form, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
}

void TBrasmoDemoSetup::FormCreate() { Settings.Cancelled = true; }

void TBrasmoDemoSetup::FormShow() { BuildModeList(); }

void TBrasmoDemoSetup::BuildModeList() {
  SendMessageA(cbResolution, CB_RESETCONTENT, 0, 0);
  ExtendModeCatalogue();
  for (int i = 0; i < DisplayModeCount; ++i) {
    SendMessageA(cbResolution, CB_ADDSTRING, 0,
                 reinterpret_cast<LPARAM>(LabelOf(DisplayModes[i]).c_str()));
  }
  if (const int preselected = setup::PreselectedMode(Settings); preselected >= 0) {
    SendMessageA(cbResolution, CB_SETCURSEL, preselected, 0);
  }
}

void TBrasmoDemoSetup::DemoButtonClick() {
  Settings = setup::StartedSettings(
      Settings, {static_cast<int>(SendMessageA(cbResolution, CB_GETCURSEL, 0, 0)),
                 IsDlgButtonChecked(Form, IDC_VERTICALSYNC) == BST_CHECKED,
                 IsDlgButtonChecked(Form, IDC_WINDOWED) == BST_CHECKED});
  Close();
}

void TBrasmoDemoSetup::CancelButtonClick() {
  Settings.Cancelled = true;
  ShowWindow(Form, SW_HIDE);
  Close();
}

void TBrasmoDemoSetup::FormClose() { ShowWindow(Form, SW_HIDE); }

// The main form closing ends the application's run loop.
void TBrasmoDemoSetup::Close() {
  FormClose();
  PostQuitMessage(0);
}

std::intptr_t __stdcall TBrasmoDemoSetup::DialogProc(HWND__* dialog, unsigned message,
                                                     std::uintptr_t wParam, std::intptr_t lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrA(dialog, DWLP_USER, lParam);
    return TRUE;  // focus to the first control in tab order, the mode list
  }
  auto* form = reinterpret_cast<TBrasmoDemoSetup*>(GetWindowLongPtrA(dialog, DWLP_USER));
  if (form == nullptr) return FALSE;
  switch (message) {
    case WM_ERASEBKGND: {
      const HDC dc = reinterpret_cast<HDC>(wParam);
      RECT client;
      GetClientRect(dialog, &client);
      FillRect(dc, &client, WhiteBrush());
      PaintPicture(*form, dc, client);
      SetWindowLongPtrA(dialog, DWLP_MSGRESULT, 1);
      return TRUE;
    }
    case WM_DPICHANGED:
      // Moved to a monitor of another scale: the same design at the new one.
      form->Layout(HIWORD(wParam), reinterpret_cast<const RECT*>(lParam));
      return TRUE;
    case WM_CTLCOLORDLG:
      return reinterpret_cast<INT_PTR>(WhiteBrush());
    case WM_CTLCOLORSTATIC: {
      const HDC dc = reinterpret_cast<HDC>(wParam);
      if (reinterpret_cast<HWND>(lParam) == form->ResolutionLabel) {
        // Transparent: the picture shows around the letters.
        SetBkMode(dc, TRANSPARENT);
        return reinterpret_cast<INT_PTR>(GetStockObject(NULL_BRUSH));
      }
      SetBkColor(dc, RGB(255, 255, 255));
      return reinterpret_cast<INT_PTR>(WhiteBrush());
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDC_DEMOBUTTON && HIWORD(wParam) == BN_CLICKED) {
        form->DemoButtonClick();
        return TRUE;
      }
      if (LOWORD(wParam) == IDC_CANCELBUTTON && HIWORD(wParam) == BN_CLICKED) {
        form->CancelButtonClick();
        return TRUE;
      }
      return FALSE;
    case WM_CLOSE:
      form->Close();
      return TRUE;
    default:
      return FALSE;
  }
}
