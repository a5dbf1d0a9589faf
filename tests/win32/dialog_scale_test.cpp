// The setup dialog at a display scale: the program is per-monitor DPI aware,
// so the system scales nothing for it. Run in a Wine prefix whose LogPixels is
// VOSTREL_EXPECTED_DPI (one run a scale, see CMakeLists.txt): the picture and
// the controls in the designed layout at that scale, every control inside the
// client area, list rows as tall as their font.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/fake/fake_display_modes.h"
#include "setup/demo_setup_dia_ids.h"
#include "setup/demo_setup_dia_win32.h"
// clang-format off: <windows.h> comes last, its macros would rename the names above
#include "platform/win32/win32.h"
// clang-format on

namespace {

// The template's rectangles in dialog units, and its base units at 96 DPI.
struct Designed {
  int id;
  int x, y, w, h;
};
constexpr Designed kTemplate[] = {
    {IDC_RESOLUTION, 123, 118, 134, 160}, {IDC_VERTICALSYNC, 123, 135, 81, 10},
    {IDC_WINDOWED, 123, 149, 81, 10},     {IDC_DEMOBUTTON, 75, 177, 50, 15},
    {IDC_CANCELBUTTON, 191, 177, 50, 15}, {IDC_RESOLUTIONLABEL, 75, 120, 36, 8},
    {IDC_STARTDEMOLABEL, 80, 196, 41, 8}, {IDC_EXITLABEL, 207, 196, 17, 8},
};
constexpr double kBaseX = 6.0 / 4, kBaseY = 13.0 / 8;  // pixels a dialog unit at 96 DPI

bool IsStaticText(int id) {
  return id == IDC_RESOLUTIONLABEL || id == IDC_STARTDEMOLABEL || id == IDC_EXITLABEL;
}

std::string Text(HWND control) {
  char text[128] = {};
  GetWindowTextA(control, text, sizeof text);
  return text;
}

RECT ClientRectOf(HWND control, HWND dialog) {
  RECT rect;
  GetWindowRect(control, &rect);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

int Channel(std::uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFF); }
int Distance(std::uint32_t a, std::uint32_t b) {
  return std::abs(Channel(a, 16) - Channel(b, 16)) + std::abs(Channel(a, 8) - Channel(b, 8)) +
         std::abs(Channel(a, 0) - Channel(b, 0));
}

class DialogAtScale : public testing::Test {
 public:
  void SetUp() override {
    const char* expected = std::getenv("VOSTREL_EXPECTED_DPI");
    ASSERT_NE(expected, nullptr) << "VOSTREL_EXPECTED_DPI names the prefix's LogPixels";
    dpi = std::atoi(expected);
    scale = dpi / 96.0;
    platform::SetDisplayDriver(&display);
  }
  void TearDown() override {
    DestroyWindow(dialog.Form);
    platform::SetDisplayDriver(nullptr);
  }

  platform::FakeDisplayDriver display;
  TBrasmoDemoSetup dialog;
  int dpi = 96;
  double scale = 1;
};

TEST_F(DialogAtScale, ControlsSitInTheDesignedLayoutInsideTheClientArea) {
  ASSERT_EQ(dialog.Dpi(), dpi) << "the prefix's LogPixels did not reach the dialog";
  RECT client;
  GetClientRect(dialog.Form, &client);
  EXPECT_NEAR(client.right, 625 * scale, 1.0);
  EXPECT_NEAR(client.bottom, 500 * scale, 1.0);

  for (const Designed& d : kTemplate) {
    const HWND control = GetDlgItem(dialog.Form, d.id);
    ASSERT_NE(control, nullptr);
    const RECT r = ClientRectOf(control, dialog.Form);
    const std::string name = "control " + std::to_string(d.id);
    EXPECT_GE(r.left, 0) << name;
    EXPECT_GE(r.top, 0) << name;
    EXPECT_LE(r.right, client.right) << name;
    EXPECT_LE(r.bottom, client.bottom) << name;
    // Where the picture was drawn for them, within two pixels of rounding.
    EXPECT_NEAR(r.left, d.x * kBaseX * scale, 2.0) << name;
    EXPECT_NEAR(r.top, d.y * kBaseY * scale, 2.0) << name;
    if (IsStaticText(d.id)) continue;  // grown to their texts, see below
    EXPECT_NEAR(r.right, (d.x + d.w) * kBaseX * scale, 2.0) << name;
    if (d.id != IDC_RESOLUTION) {  // the closed list's height is the system's
      EXPECT_NEAR(r.bottom, (d.y + d.h) * kBaseY * scale, 2.0) << name;
    }
  }
  RECT dropped;
  SendMessageA(dialog.cbResolution, CB_GETDROPPEDCONTROLRECT, 0,
               reinterpret_cast<LPARAM>(&dropped));
  MapWindowPoints(nullptr, dialog.Form, reinterpret_cast<POINT*>(&dropped), 2);
  EXPECT_LE(dropped.bottom, client.bottom) << "the open list reaches below the dialog";
}

// A static text wider than its box wraps at a blank and loses the second line
// below the box ("(Start" of "(Start demo)"); one taller loses its foot. Each
// text, measured in its control's font, lies within its box, which stands
// where the design put it and grew only as far as the text needed.
TEST_F(DialogAtScale, StaticTextsFitTheirBoxes) {
  for (const Designed& d : kTemplate) {
    if (!IsStaticText(d.id)) continue;
    const HWND control = GetDlgItem(dialog.Form, d.id);
    const std::string text = Text(control);
    SCOPED_TRACE(text);
    const HDC dc = GetDC(control);
    const HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(control, WM_GETFONT, 0, 0)));
    SIZE extent{};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    const RECT r = ClientRectOf(control, dialog.Form);
    const int w = r.right - r.left, h = r.bottom - r.top;
    RecordProperty(text, std::to_string(extent.cx) + "x" + std::to_string(extent.cy) + " in " +
                             std::to_string(w) + "x" + std::to_string(h));
    EXPECT_LE(extent.cx, w) << "cut off at the right";
    EXPECT_LE(extent.cy, h) << "cut off at the bottom";
    const auto designedW = static_cast<LONG>(std::lround((d.x + d.w) * kBaseX * scale)) -
                           static_cast<LONG>(std::lround(d.x * kBaseX * scale));
    const auto designedH = static_cast<LONG>(std::lround((d.y + d.h) * kBaseY * scale)) -
                           static_cast<LONG>(std::lround(d.y * kBaseY * scale));
    EXPECT_LE(w, std::max(designedW, extent.cx) + 2) << "grown past its text";
    EXPECT_GE(w, designedW - 2) << "narrower than the design";
    EXPECT_LE(h, std::max(designedH, extent.cy) + 2) << "grown past its text";
    EXPECT_GE(h, designedH - 2) << "lower than the design";
  }
}

TEST_F(DialogAtScale, ListRowsAreAsTallAsTheirFont) {
  const HDC dc = GetDC(dialog.cbResolution);
  const HGDIOBJ old = SelectObject(
      dc, reinterpret_cast<HGDIOBJ>(SendMessageA(dialog.cbResolution, WM_GETFONT, 0, 0)));
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(dialog.cbResolution, dc);
  const auto rows = static_cast<int>(SendMessageA(dialog.cbResolution, CB_GETITEMHEIGHT, 0, 0));
  EXPECT_GE(rows, metrics.tmHeight);
  // The font itself grew with the scale (Tahoma 8 pt is 11 pixels at 96 DPI).
  EXPECT_GE(metrics.tmHeight, std::lround(11 * scale));
}

// The background painted into a bitmap of the client's size: everywhere the
// picture scaled to the client, not the picture at its own size in a corner.
TEST_F(DialogAtScale, ThePictureFillsTheClientArea) {
  RECT client;
  GetClientRect(dialog.Form, &client);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = client.right;
  info.bmiHeader.biHeight = -client.bottom;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const HDC dc = CreateCompatibleDC(nullptr);
  const HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(bitmap, nullptr);
  const HGDIOBJ old = SelectObject(dc, bitmap);
  SendMessageA(dialog.Form, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  GdiFlush();
  const auto* painted = static_cast<const std::uint32_t*>(bits);

  // Over a grid, the painted pixel against the picture's pixel there when
  // scaled, and when left at its own size (white past its edge).
  long scaledError = 0, unscaledError = 0;
  for (int gy = 1; gy < 40; ++gy) {
    for (int gx = 1; gx < 40; ++gx) {
      const int x = client.right * gx / 40, y = client.bottom * gy / 40;
      const std::uint32_t got = painted[y * client.right + x] & 0xFFFFFF;
      const int px = x * dialog.ImageWidth / client.right,
                py = y * dialog.ImageHeight / client.bottom;
      scaledError += Distance(got, dialog.Image[py * dialog.ImageWidth + px]);
      const std::uint32_t unscaled = x < dialog.ImageWidth && y < dialog.ImageHeight
                                         ? dialog.Image[y * dialog.ImageWidth + x]
                                         : 0xFFFFFF;
      unscaledError += Distance(got, unscaled);
    }
  }
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  EXPECT_LT(scaledError * 4, 39 * 39 * 3 * 255 / 10)
      << "the picture does not match where it is painted";
  if (dpi != 96) {
    EXPECT_LT(scaledError * 3, unscaledError) << "the picture is painted at its own size";
  }
}

}  // namespace
