// The dialog's layout, handlers and outcomes, on the dialog object itself:
// nothing is shown, so no display is needed.
#include "setup/demo_setup_dia.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fake/fake_display_modes.h"
#include "setup/dialog_model.h"
#include "setup/display_mode_catalogue.h"

namespace {

using platform::FakeMode;

// Each test gets a fresh dialog and a fake display driver, installed in SetUp and removed in
// TearDown.
class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The global mode count is zeroed so nothing carries over from an earlier test.
    DisplayModeCount = 0;
    platform::SetDisplayDriver(&display);
  }
  void TearDown() override { platform::SetDisplayDriver(nullptr); }

  // Created as the run sequence does: then the presets, then shown (FormShow).
  void Open(std::vector<FakeMode> modes) {
    // Only the listed modes are accepted, so the dialog sees exactly this catalogue.
    display.listed = modes;
    display.accepted = modes;
    display.acceptEverything = false;
    dialog.Settings = setup::PresetSettings();
    // FormShow is what fills and preselects the resolution list from the driver.
    dialog.FormShow();
  }

  void ExpectPresets() {
    EXPECT_EQ(dialog.Settings.Width, 1024);
    EXPECT_EQ(dialog.Settings.Height, 768);
    EXPECT_EQ(dialog.Settings.BitsPerPixel, 32);
    EXPECT_EQ(dialog.Settings.Refresh, 60);
  }

  // FLTK counts the menu's terminating item too.
  int Items() { return dialog.cbResolution->size() > 0 ? dialog.cbResolution->size() - 1 : 0; }

  platform::FakeDisplayDriver display;
  TBrasmoDemoSetup dialog;
};

TEST_F(DialogTest, ComponentsSitAtTheirPlacesWithTheirTexts) {
  struct Place {
    Fl_Widget* widget;
    int x, y, w, h;
    const char* text;
  };
  // Each caption label sits under its button: "(Start demo)" under DemoButton and "(Exit)" under
  // CancelButton.
  const Place places[] = {
      {dialog.Image, 0, 0, 625, 500, nullptr},
      {dialog.ResolutionLabel, 112, 195, 54, 13, "Resolution:"},
      {dialog.cbResolution, 184, 192, 201, 21, nullptr},
      {dialog.cbVerticalSync, 184, 219, 121, 17, "Use Vertical Sync"},
      {dialog.cbWindowed, 184, 242, 121, 17, "Windowed"},
      {dialog.DemoButton, 113, 288, 75, 25, "Die!"},
      {dialog.CancelButton, 286, 288, 75, 25, "Demo"},
      {dialog.StartDemoLabel, 120, 319, 61, 13, "(Start demo)"},
      {dialog.ExitLabel, 311, 319, 26, 13, "(Exit)"},
  };
  EXPECT_EQ(dialog.w(), 625);
  EXPECT_EQ(dialog.h(), 500);
  for (const Place& p : places) {
    SCOPED_TRACE(p.text != nullptr ? p.text : "(no text)");
    EXPECT_EQ(p.widget->x(), p.x);
    EXPECT_EQ(p.widget->y(), p.y);
    EXPECT_EQ(p.widget->w(), p.w);
    EXPECT_EQ(p.widget->h(), p.h);
    if (p.text != nullptr) {
      EXPECT_STREQ(p.widget->label(), p.text);
    }
  }
  // The picture is the decoded bitmap, not an empty box.
  ASSERT_NE(dialog.Image->image(), nullptr);
  EXPECT_EQ(dialog.Image->image()->w(), 625);
  EXPECT_EQ(dialog.Image->image()->h(), 500);
}

TEST_F(DialogTest, PictureLiesBeneathAndControlsFollowTheirTabOrder) {
  // The picture is the first child, so it is drawn first and lies beneath the controls.
  ASSERT_EQ(dialog.child(0), dialog.Image);
  // FLTK moves the focus through the children in their order; boxes never take it.
  std::vector<Fl_Widget*> focusable;
  for (int i = 0; i < dialog.children(); ++i)
    if (dynamic_cast<Fl_Box*>(dialog.child(i)) == nullptr) focusable.push_back(dialog.child(i));
  const std::vector<Fl_Widget*> tabOrder = {dialog.cbResolution, dialog.cbVerticalSync,
                                            dialog.cbWindowed, dialog.DemoButton,
                                            dialog.CancelButton};
  EXPECT_EQ(focusable, tabOrder);
}

TEST_F(DialogTest, OpensCancelledWithVerticalSyncTickedAndWindowedNot) {
  // Without Open, the constructed dialog already counts as cancelled, with vertical sync ticked
  // and windowed unticked.
  EXPECT_TRUE(dialog.Settings.Cancelled);
  EXPECT_EQ(dialog.cbVerticalSync->value(), 1);
  EXPECT_EQ(dialog.cbWindowed->value(), 0);
}

TEST_F(DialogTest, PresetsArePreselectedWhenListed) {
  // The 16 bpp mode is a separate entry, so the preset, 1024 x 768 at 32 bpp and 60 Hz, is the
  // third item.
  Open({{800, 600, 32, 60}, {1024, 768, 16, 60}, {1024, 768, 32, 60}, {1280, 1024, 32, 60}});
  ASSERT_EQ(Items(), 4);
  EXPECT_EQ(dialog.cbResolution->value(), 2);
  EXPECT_STREQ(dialog.cbResolution->text(), "1024 x 768 x 60 Hz, 32 bpp");
}

TEST_F(DialogTest, FirstItemIsSelectedWhenThePresetsAreMissing) {
  // Both modes run at 75 Hz, so the 60 Hz preset is not listed and the first item is chosen.
  Open({{800, 600, 32, 75}, {1024, 768, 32, 75}});
  EXPECT_EQ(dialog.cbResolution->value(), 0);
}

TEST_F(DialogTest, StartTakesTheSelectedEntryAndBothBoxes) {
  Open({{800, 600, 32, 75}, {1024, 768, 32, 60}, {640, 480, 16, 60}});
  // Item 2 is 640 x 480 at 16 bpp, since entries keep the listed order.
  dialog.cbResolution->value(2);
  dialog.cbVerticalSync->value(0);
  dialog.cbWindowed->value(1);
  dialog.DemoButton->do_callback();
  EXPECT_EQ(dialog.Settings.Width, 640);
  EXPECT_EQ(dialog.Settings.Height, 480);
  EXPECT_EQ(dialog.Settings.BitsPerPixel, 16);
  EXPECT_EQ(dialog.Settings.Refresh, 60);
  EXPECT_FALSE(dialog.Settings.VSync);
  EXPECT_TRUE(dialog.Settings.Windowed);
  EXPECT_FALSE(dialog.Settings.Cancelled);
}

TEST_F(DialogTest, StartAtOnceGivesThePresetModeWithVerticalSyncFullscreen) {
  Open({{800, 600, 32, 60}, {1024, 768, 32, 60}});
  dialog.DemoButton->do_callback();
  ExpectPresets();
  EXPECT_TRUE(dialog.Settings.VSync);
  EXPECT_FALSE(dialog.Settings.Windowed);
  EXPECT_FALSE(dialog.Settings.Cancelled);
}

TEST_F(DialogTest, EmptyCatalogueStartsWithThePresets) {
  // A mode with refresh 0 yields no item, so nothing is selected and Start falls back to the
  // presets.
  Open({{1024, 768, 32, 0}});  // all a plain virtual display offers
  EXPECT_EQ(Items(), 0);
  EXPECT_LT(dialog.cbResolution->value(), 0);
  dialog.DemoButton->do_callback();
  ExpectPresets();
  EXPECT_FALSE(dialog.Settings.Cancelled);
}

TEST_F(DialogTest, LeavingWithoutStartKeepsThePresetsAndCancelled) {
  // Both the Cancel button and the window's own callback leave without starting. The ticked
  // windowed box is dropped, and VSync stays off because only Start copies the boxes into the
  // settings.
  for (void (*leave)(TBrasmoDemoSetup&) :
       {+[](TBrasmoDemoSetup& d) { d.CancelButton->do_callback(); },
        +[](TBrasmoDemoSetup& d) { d.do_callback(); }}) {  // the close box
    Open({{800, 600, 32, 60}});
    dialog.cbWindowed->value(1);
    leave(dialog);
    ExpectPresets();
    EXPECT_FALSE(dialog.Settings.Windowed);
    EXPECT_FALSE(dialog.Settings.VSync);
    EXPECT_TRUE(dialog.Settings.Cancelled);
  }
}

}  // namespace
