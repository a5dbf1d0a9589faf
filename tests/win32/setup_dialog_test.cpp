// The native setup dialog, built from the executable's own template: its
// form, texts, tab order and outcomes. Enter and Escape go through the
// system's dialog manager as a key press would. Needs a desktop (Wine on Xvfb).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fake/fake_display_modes.h"
#include "setup/demo_setup_dia_win32.h"
#include "setup/dialog_model.h"
#include "setup/display_mode_catalogue.h"
// clang-format off: <windows.h> comes last, its macros would rename the names above
#include "platform/win32/win32.h"
// clang-format on

namespace {

using platform::FakeMode;

std::string Text(HWND control) {
  char text[128] = {};
  GetWindowTextA(control, text, sizeof text);
  return text;
}

class NativeDialogTest : public ::testing::Test {
 public:
  void SetUp() override {
    DisplayModeCount = 0;
    platform::SetDisplayDriver(&display);
  }
  void TearDown() override {
    DestroyWindow(dialog.Form);
    platform::SetDisplayDriver(nullptr);
    MSG msg;  // the closed dialog's end of the run loop
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
  }

  // Created as the run sequence does: then the presets, then shown (FormShow).
  void Open(std::vector<FakeMode> modes) {
    display.listed = modes;
    display.accepted = modes;
    dialog.Settings = setup::PresetSettings();
    dialog.FormShow();
  }

  // A key pressed in the control that has the focus at the dialog's opening.
  void Press(WPARAM key) {
    MSG msg{};
    msg.hwnd = dialog.cbResolution;
    msg.message = WM_KEYDOWN;
    msg.wParam = key;
    ASSERT_TRUE(IsDialogMessageA(dialog.Form, &msg));
  }

  int Items() { return static_cast<int>(SendMessageA(dialog.cbResolution, CB_GETCOUNT, 0, 0)); }
  int Selected() { return static_cast<int>(SendMessageA(dialog.cbResolution, CB_GETCURSEL, 0, 0)); }

  platform::FakeDisplayDriver display;
  TBrasmoDemoSetup dialog;
};

TEST_F(NativeDialogTest, FormIsAFixedDialogOfThePicturesSize) {
  const auto style = static_cast<DWORD>(GetWindowLongA(dialog.Form, GWL_STYLE));
  EXPECT_TRUE(style & WS_CAPTION);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_FALSE(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
  RECT client;
  GetClientRect(dialog.Form, &client);
  EXPECT_EQ(client.right, 625);
  EXPECT_EQ(client.bottom, 500);
  EXPECT_EQ(SendMessageA(dialog.Form, DM_GETDEFID, 0, 0), MAKELRESULT(IDOK, DC_HASDEFID));
}

TEST_F(NativeDialogTest, ControlsCarryTheirTextsInTabOrder) {
  EXPECT_EQ(Text(dialog.DemoButton), "Die!");
  EXPECT_EQ(Text(dialog.CancelButton), "Demo");
  EXPECT_EQ(Text(dialog.StartDemoLabel), "(Start demo)");
  EXPECT_EQ(Text(dialog.ExitLabel), "(Exit)");
  EXPECT_EQ(Text(dialog.ResolutionLabel), "Resolution:");
  EXPECT_EQ(Text(dialog.cbVerticalSync), "Use Vertical Sync");
  EXPECT_EQ(Text(dialog.cbWindowed), "Windowed");

  const std::vector<HWND> order = {dialog.cbResolution, dialog.cbVerticalSync, dialog.cbWindowed,
                                   dialog.DemoButton, dialog.CancelButton};
  for (std::size_t i = 0; i < order.size(); ++i) {
    EXPECT_EQ(GetNextDlgTabItem(dialog.Form, order[i], FALSE), order[(i + 1) % order.size()])
        << "after tab stop " << i;
  }
  // The labels beneath the buttons stand under them.
  RECT die, start;
  GetWindowRect(dialog.DemoButton, &die);
  GetWindowRect(dialog.StartDemoLabel, &start);
  EXPECT_GE(start.top, die.bottom);
}

TEST_F(NativeDialogTest, EnterStartsWithThePresetModeVerticalSyncAndFullscreen) {
  EXPECT_TRUE(dialog.Settings.Cancelled);
  Open({{800, 600, 32, 60}, {1024, 768, 32, 60}});
  ASSERT_EQ(Items(), 2);
  EXPECT_EQ(Selected(), 1);
  Press(VK_RETURN);
  EXPECT_FALSE(dialog.Settings.Cancelled);
  EXPECT_EQ(dialog.Settings.Width, 1024);
  EXPECT_EQ(dialog.Settings.Height, 768);
  EXPECT_TRUE(dialog.Settings.VSync);
  EXPECT_FALSE(dialog.Settings.Windowed);
  EXPECT_FALSE(IsWindowVisible(dialog.Form));
}

TEST_F(NativeDialogTest, StartTakesTheSelectedEntryAndBothBoxes) {
  Open({{800, 600, 16, 75}, {640, 480, 32, 60}});
  EXPECT_EQ(Selected(), 0);  // the presets are not listed
  SendMessageA(dialog.cbResolution, CB_SETCURSEL, 1, 0);
  CheckDlgButton(dialog.Form, GetDlgCtrlID(dialog.cbWindowed), BST_CHECKED);
  CheckDlgButton(dialog.Form, GetDlgCtrlID(dialog.cbVerticalSync), BST_UNCHECKED);
  SendMessageA(dialog.DemoButton, BM_CLICK, 0, 0);
  EXPECT_FALSE(dialog.Settings.Cancelled);
  EXPECT_EQ(dialog.Settings.Width, 640);
  EXPECT_EQ(dialog.Settings.Height, 480);
  EXPECT_EQ(dialog.Settings.BitsPerPixel, 32);
  EXPECT_EQ(dialog.Settings.Refresh, 60);
  EXPECT_TRUE(dialog.Settings.Windowed);
  EXPECT_FALSE(dialog.Settings.VSync);
}

TEST_F(NativeDialogTest, EmptyCatalogueStartsWithThePresets) {
  Open({{1024, 768, 32, 0}});  // all a plain virtual display offers
  EXPECT_EQ(Items(), 0);
  EXPECT_EQ(Selected(), CB_ERR);
  Press(VK_RETURN);
  EXPECT_FALSE(dialog.Settings.Cancelled);
  EXPECT_EQ(dialog.Settings.Width, 1024);
  EXPECT_EQ(dialog.Settings.Refresh, 60);
}

TEST_F(NativeDialogTest, LeavingWithoutStartKeepsThePresetsAndCancelled) {
  struct Way {
    const char* name;
    void (*leave)(NativeDialogTest&);
  };
  const Way ways[] = {
      {"Escape", [](NativeDialogTest& t) { t.Press(VK_ESCAPE); }},
      {"Demo", [](NativeDialogTest& t) { SendMessageA(t.dialog.CancelButton, BM_CLICK, 0, 0); }},
      {"close box", [](NativeDialogTest& t) { SendMessageA(t.dialog.Form, WM_CLOSE, 0, 0); }},
  };
  for (const Way& way : ways) {
    Open({{800, 600, 32, 60}});
    CheckDlgButton(dialog.Form, GetDlgCtrlID(dialog.cbWindowed), BST_CHECKED);
    way.leave(*this);
    EXPECT_TRUE(dialog.Settings.Cancelled) << way.name;
    EXPECT_EQ(dialog.Settings.Width, 1024) << way.name;
    EXPECT_FALSE(dialog.Settings.Windowed) << way.name;
    EXPECT_FALSE(IsWindowVisible(dialog.Form)) << way.name;
  }
}

}  // namespace
