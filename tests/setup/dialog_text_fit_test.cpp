// The dialog's static texts in the fonts they may be drawn in: each text,
// measured as the dialog draws it, lies wholly inside its box, and the box
// stands where the design put it. FLTK 1.3 has no display scale: a larger
// size stands in for one. Needs a display (run under tests/e2e/xvfb-session.sh).
#include <gtest/gtest.h>
// After googletest: X11's headers (through fl_draw.H) define None.
#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <ostream>
#include <string>
#include <utility>

#include "platform/fake/fake_display_modes.h"
#include "setup/demo_setup_dia.h"
#include "setup/dialog_font.h"
#include "setup/dialog_model.h"

namespace {

struct Face {
  const char* name;  // nullptr: the dialog's own face
  int size;
};
void PrintTo(const Face& face, std::ostream* out) {
  *out << (face.name != nullptr ? face.name : "the dialog's face") << " at " << face.size << " px";
}

class DialogTextFit : public ::testing::TestWithParam<Face> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(UseDialogFont()) << "Tahoma (fonts-wine) is the face the layout was made for";
    fl_open_display();
    platform::SetDisplayDriver(&display);
  }
  void TearDown() override { platform::SetDisplayDriver(nullptr); }

  platform::FakeDisplayDriver display;
};

TEST_P(DialogTextFit, EveryStaticTextFitsItsBoxAtItsDesignedPlace) {
  const Face face = GetParam();
  TBrasmoDemoSetup dialog;
  const Fl_Font font = face.name != nullptr ? FL_FREE_FONT : FL_HELVETICA;
  if (face.name != nullptr) Fl::set_font(font, face.name);
  const std::pair<Fl_Box*, const setup::StaticText*> labels[] = {
      {dialog.ResolutionLabel, &setup::kResolutionLabel},
      {dialog.StartDemoLabel, &setup::kStartDemoLabel},
      {dialog.ExitLabel, &setup::kExitLabel},
  };
  for (const auto& [label, text] : labels) {
    label->labelfont(font);
    label->labelsize(face.size);
  }
  dialog.FitStaticTexts();

  for (const auto& [label, text] : labels) {
    SCOPED_TRACE(text->Text);
    fl_font(label->labelfont(), label->labelsize());
    int w = 0, h = 0;
    fl_measure(label->label(), w, h, 0);
    const setup::TextBox& designed = text->Designed;
    RecordProperty(std::string(text->Text), std::to_string(w) + "x" + std::to_string(h) + " in " +
                                                std::to_string(label->w()) + "x" +
                                                std::to_string(label->h()));
    EXPECT_LE(w, label->w()) << "the text is cut off at the right";
    EXPECT_LE(h, label->h()) << "the text is cut off at the bottom";
    EXPECT_EQ(label->x(), designed.X);
    EXPECT_EQ(label->y(), designed.Y);
    // Grown only where the text needs it: never below the design's box, and
    // no larger than the text where it grew.
    EXPECT_EQ(label->w(), std::max(designed.W, w));
    EXPECT_EQ(label->h(), std::max(designed.H, h));
  }
}

// The design's face and size, the same face at 125 % and 200 %, and the
// common sans face a system without Tahoma draws in, at two sizes.
INSTANTIATE_TEST_SUITE_P(Faces, DialogTextFit,
                         ::testing::Values(Face{nullptr, 11}, Face{nullptr, 14}, Face{nullptr, 22},
                                           Face{"DejaVu Sans", 11}, Face{"DejaVu Sans", 16}),
                         [](const ::testing::TestParamInfo<Face>& info) {
                           std::string name =
                               info.param.name != nullptr ? info.param.name : "Tahoma";
                           std::erase(name, ' ');
                           return name + std::to_string(info.param.size);
                         });

}  // namespace
