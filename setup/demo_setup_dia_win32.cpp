#include "setup/demo_setup_dia_win32.h"

#include "platform/resources.h"
#include "setup/demo_setup_dia_ids.h"
#include "setup/dialog_picture.h"
#include "setup/display_mode_catalogue.h"
// clang-format off: <windows.h> comes last, its macros would rename the names above
#include "platform/win32/win32.h"
// clang-format on

namespace {

constexpr const char* kTemplate = "TBRASMODEMOSETUP";
constexpr const char* kPictureResource = "BMP_SETUP";

HBRUSH WhiteBrush() { return static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)); }

void PaintPicture(const TBrasmoDemoSetup& form, HDC dc) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = form.ImageWidth;
  info.bmiHeader.biHeight = -form.ImageHeight;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(form.ImageWidth),
                    static_cast<DWORD>(form.ImageHeight), 0, 0, 0,
                    static_cast<UINT>(form.ImageHeight), form.Image.data(), &info, DIB_RGB_COLORS);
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
  // The client area is the picture's size, 625 x 500: in dialog units of 6 x 13
  // pixels no whole number gives exactly that.
  RECT frame{0, 0, ImageWidth, ImageHeight};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongA(Form, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongA(Form, GWL_EXSTYLE)));
  SetWindowPos(Form, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  cbResolution = GetDlgItem(Form, IDC_RESOLUTION);
  DemoButton = GetDlgItem(Form, IDC_DEMOBUTTON);
  CancelButton = GetDlgItem(Form, IDC_CANCELBUTTON);
  ResolutionLabel = GetDlgItem(Form, IDC_RESOLUTIONLABEL);
  cbVerticalSync = GetDlgItem(Form, IDC_VERTICALSYNC);
  StartDemoLabel = GetDlgItem(Form, IDC_STARTDEMOLABEL);
  ExitLabel = GetDlgItem(Form, IDC_EXITLABEL);
  cbWindowed = GetDlgItem(Form, IDC_WINDOWED);
  SendMessageA(cbResolution, CB_SETITEMHEIGHT, 0, 13);
  CheckDlgButton(Form, IDC_VERTICALSYNC, BST_CHECKED);
  CheckDlgButton(Form, IDC_WINDOWED, BST_UNCHECKED);
  FormCreate();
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
  int preselected = 0;
  ExtendModeCatalogue();
  for (int i = 0; i < DisplayModeCount; ++i) {
    const DisplayModeEntry& entry = DisplayModes[i];
    if (entry.Width == Settings.Width && entry.Height == Settings.Height &&
        entry.BitsPerPixel == Settings.BitsPerPixel && entry.Refresh == Settings.Refresh) {
      preselected = i;
    }
    SendMessageA(cbResolution, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LabelOf(entry).c_str()));
  }
  if (DisplayModeCount > 0) SendMessageA(cbResolution, CB_SETCURSEL, preselected, 0);
}

void TBrasmoDemoSetup::DemoButtonClick() {
  // With an empty catalogue nothing is selected: the show starts with the presets.
  const auto i = static_cast<int>(SendMessageA(cbResolution, CB_GETCURSEL, 0, 0));
  if (i >= 0 && i < DisplayModeCount) {
    const DisplayModeEntry& entry = DisplayModes[i];
    Settings.Width = entry.Width;
    Settings.Height = entry.Height;
    Settings.BitsPerPixel = entry.BitsPerPixel;
    Settings.Refresh = entry.Refresh;
  }
  Settings.VSync = IsDlgButtonChecked(Form, IDC_VERTICALSYNC) == BST_CHECKED;
  Settings.Windowed = IsDlgButtonChecked(Form, IDC_WINDOWED) == BST_CHECKED;
  Settings.Cancelled = false;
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
      PaintPicture(*form, dc);
      SetWindowLongPtrA(dialog, DWLP_MSGRESULT, 1);
      return TRUE;
    }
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
