/*
 * Builds the setup dialog in FLTK and hands each widget's events to member handlers through
 * Forward. The constructor stacks a picture box, the three static texts, the mode list, two check
 * boxes and two buttons, then runs FormCreate, which marks Settings as cancelled. On the first
 * show the mode list is filled, the static texts are fitted to their measured text, and the window
 * is centred. The start button replaces Settings through setup::StartedSettings. Cancelling, and
 * closing the window, end in Close, which hides the window.
 */
#include "setup/demo_setup_dia.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <utility>

#include "platform/resources.h"
#include "setup/dialog_font.h"
#include "setup/dialog_model.h"
#include "setup/dialog_x11_frame.h"
#include "setup/display_mode_catalogue.h"

namespace {

constexpr int kClientWidth = 625;
constexpr int kClientHeight = 500;
constexpr const char* kPictureResource = "BMP_SETUP";

// Makes an FLTK callback from a member function: the user data is cast back to the form and the
// handler is called on it.
template <auto Handler>
void Forward(Fl_Widget*, void* form) {
  (static_cast<TBrasmoDemoSetup*>(form)->*Handler)();
}

// Static text that starts at its left edge: FLTK's own label drawing keeps
// 3 pixels from the edge, which the layout's boxes have no room for.
class StaticText : public Fl_Box {
 public:
  using Fl_Box::Fl_Box;
  // The box is drawn first, so an opaque label paints its white background before the text.
  void draw() override {
    draw_box();
    fl_font(labelfont(), labelsize());
    fl_color(labelcolor());
    fl_draw(label(), x(), y(), w(), h(), FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP, nullptr,
            0);
  }
};

Fl_Box* MakeLabel(const setup::StaticText& text) {
  const setup::TextBox& box = text.Designed;
  auto* label = new StaticText(box.X, box.Y, box.W, box.H, text.Text);
  // Only opaque texts get a white box; the others let the picture show through.
  label->box(text.Opaque ? FL_FLAT_BOX : FL_NO_BOX);
  label->color(FL_WHITE);
  return label;
}

Fl_Check_Button* MakeCheckBox(int x, int y, const char* text, bool ticked) {
  auto* box = new Fl_Check_Button(x, y, 121, 17, text);
  // Window-backed in the layout's terms: painted in the form's white over the picture.
  box->box(FL_FLAT_BOX);
  box->color(FL_WHITE);
  box->value(ticked ? 1 : 0);
  return box;
}

}  // namespace

// pictureImage_ points into picture_.rgb, and picture_ is declared first, so it is built before
// the image and destroyed after it.
TBrasmoDemoSetup::TBrasmoDemoSetup()
    : Fl_Double_Window(kClientWidth, kClientHeight, "Caption"),
      picture_(DecodeBitmap(platform::FindResource(kPictureResource))) {
  UseDialogFont();
  color(FL_WHITE);
  // Equal minimum and maximum sizes keep the window from being resized.
  size_range(kClientWidth, kClientHeight, kClientWidth, kClientHeight);
  callback(Forward<&TBrasmoDemoSetup::Close>, this);

  // Children in stacking order, which is also FLTK's focus order: the picture
  // beneath, the labels over it, then the controls in their tab order.
  pictureImage_ =
      std::make_unique<Fl_RGB_Image>(picture_.rgb.data(), picture_.width, picture_.height, 3);
  Image = new Fl_Box(0, 0, picture_.width, picture_.height);
  Image->box(FL_NO_BOX);
  Image->align(FL_ALIGN_INSIDE | FL_ALIGN_TOP_LEFT);
  Image->image(pictureImage_.get());

  ResolutionLabel = MakeLabel(setup::kResolutionLabel);
  StartDemoLabel = MakeLabel(setup::kStartDemoLabel);
  ExitLabel = MakeLabel(setup::kExitLabel);

  cbResolution = new Fl_Choice(184, 192, 201, 21);
  cbResolution->down_box(FL_BORDER_BOX);
  cbVerticalSync = MakeCheckBox(184, 219, "Use Vertical Sync", setup::kVerticalSyncTicked);
  cbWindowed = MakeCheckBox(184, 242, "Windowed", setup::kWindowedTicked);

  DemoButton = new Fl_Button(113, 288, 75, 25, "Die!");
  DemoButton->shortcut(FL_Enter);
  DemoButton->callback(Forward<&TBrasmoDemoSetup::DemoButtonClick>, this);

  CancelButton = new Fl_Button(286, 288, 75, 25, "Demo");
  CancelButton->shortcut(FL_Escape);
  CancelButton->callback(Forward<&TBrasmoDemoSetup::CancelButtonClick>, this);

  // end() stops later widgets from joining this window; FormCreate runs last, so Settings reports
  // cancelled until a start.
  end();
  FormCreate();
}

void TBrasmoDemoSetup::show() {
  // Work that needs the display, or must happen once, is done only before the first show.
  if (!shown()) {
    FormShow();
    FitStaticTexts();
    position((Fl::w() - w()) / 2, (Fl::h() - h()) / 2);
  }
  Fl_Double_Window::show();
  // Runs after the FLTK show because the frame belongs to a window that already exists.
  MakeFixedDialogFrame(*this);
}

void TBrasmoDemoSetup::FormCreate() { Settings.Cancelled = true; }

void TBrasmoDemoSetup::FormShow() { BuildModeList(); }

void TBrasmoDemoSetup::DemoButtonClick() {
  Settings = setup::StartedSettings(
      Settings, {cbResolution->value(), cbVerticalSync->value() != 0, cbWindowed->value() != 0});
  Close();
}

void TBrasmoDemoSetup::FitStaticTexts() {
  const std::pair<Fl_Box*, const setup::StaticText*> labels[] = {
      {ResolutionLabel, &setup::kResolutionLabel},
      {StartDemoLabel, &setup::kStartDemoLabel},
      {ExitLabel, &setup::kExitLabel},
  };
  for (const auto& [label, text] : labels) {
    fl_font(label->labelfont(), label->labelsize());
    int w = 0, h = 0;
    // A width of 0 asks fl_measure for the unwrapped extent of the text.
    fl_measure(label->label(), w, h, 0);
    const setup::TextBox box = setup::FitToText(text->Designed, {w, h});
    label->resize(box.X, box.Y, box.W, box.H);
  }
}

void TBrasmoDemoSetup::CancelButtonClick() {
  Settings.Cancelled = true;
  hide();
  Close();
}

void TBrasmoDemoSetup::FormClose() { hide(); }

// Hiding the window ends the run loop, as the header states.
void TBrasmoDemoSetup::Close() { FormClose(); }
