#pragma once
// The setup dialog: the user picks a display mode, vertical sync and windowed,
// then starts the show ("Die!") or leaves ("Demo"). The program's main window
// during the dialog phase; its settings stay readable after it has closed.

#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_RGB_Image.H>

#include <memory>

#include "setup/demo_settings.h"
#include "setup/dialog_picture.h"

class TBrasmoDemoSetup : public Fl_Double_Window {
 public:
  // Builds the form and its components and runs FormCreate. Throws
  // platform::ResourceError when the picture is not embedded.
  TBrasmoDemoSetup();

  // Shows the dialog centred on the screen; the first time, FormShow fills the
  // mode list before anything is drawn.
  void show() override;

  Fl_Choice* cbResolution;
  Fl_Button* DemoButton;
  Fl_Button* CancelButton;
  Fl_Box* ResolutionLabel;
  Fl_Check_Button* cbVerticalSync;
  Fl_Box* StartDemoLabel;
  Fl_Box* ExitLabel;
  Fl_Check_Button* cbWindowed;
  Fl_Box* Image;

  DemoSettings Settings;

  void FormCreate();
  void FormShow();
  void FormClose();
  void DemoButtonClick();
  void CancelButtonClick();

  // Fills cbResolution from the display-mode catalogue and selects the entry
  // equal to the four mode values of Settings (or the first).
  void BuildModeList();

  // Each static text's box: the design's, grown to the right and down where
  // its text in the font it is drawn in would not fit (the layout was measured
  // in Tahoma at 11 pixels). Needs the display; show() calls it.
  void FitStaticTexts();

  // Closing the form: the close event, then hidden, which ends the run loop.
  void Close();

 private:
  RgbPicture picture_;
  std::unique_ptr<Fl_RGB_Image> pictureImage_;
};
