#pragma once
// The setup dialog as a native Windows dialog, built from the template
// TBRASMODEMOSETUP in the executable's resources (dialog units for Tahoma
// 8 pt). The program's main window during the dialog phase; its settings stay
// readable after it has closed. The picture is the dialog's background, so it
// lies beneath the labels and the controls.

#include <cstdint>
#include <vector>

#include "setup/demo_settings.h"

struct HWND__;
struct HFONT__;
struct tagRECT;

class TBrasmoDemoSetup {
 public:
  // Creates the dialog, hidden, and runs FormCreate. Throws
  // platform::ResourceError when the picture is not embedded.
  TBrasmoDemoSetup();

  void SetCaption(const char* caption);

  // Shows the dialog centred on the screen (the first time, FormShow fills the
  // mode list before anything is drawn) and runs the messages until it closes.
  void Run();

  HWND__* Form = nullptr;
  HWND__* cbResolution = nullptr;
  HWND__* DemoButton = nullptr;
  HWND__* CancelButton = nullptr;
  HWND__* ResolutionLabel = nullptr;
  HWND__* cbVerticalSync = nullptr;
  HWND__* StartDemoLabel = nullptr;
  HWND__* ExitLabel = nullptr;
  HWND__* cbWindowed = nullptr;

  DemoSettings Settings;

  void FormCreate();
  void FormShow();
  void FormClose();
  void DemoButtonClick();
  void CancelButtonClick();

  // Fills cbResolution from the display-mode catalogue and selects the entry
  // equal to the four mode values of Settings (or the first).
  void BuildModeList();

  // Closing the form: the close event, then the end of the run loop.
  void Close();

  // The designed layout at `dpi` (96 is the design's): picture, controls and
  // list rows scaled together, each static text's box grown to the right and
  // down where its text in the dialog's font would not fit. `suggested` is
  // where the system proposes the frame on a change of scale, or nullptr.
  void Layout(int dpi, const tagRECT* suggested);
  int Dpi() const { return dpi_; }

  // The picture, 32-bit top-down rows for painting.
  int ImageWidth = 0;
  int ImageHeight = 0;
  std::vector<std::uint32_t> Image;

 private:
  static std::intptr_t __stdcall DialogProc(HWND__* dialog, unsigned message, std::uintptr_t wParam,
                                            std::intptr_t lParam);
  struct Placed {
    HWND__* control;
    struct {
      int left, top, right, bottom;
    } designed;  // at 96 DPI
  };
  void DesignedLayout();

  bool shown_ = false;
  int dpi_ = 96;
  HFONT__* font_ = nullptr;  // made here on a change of scale; the system's until then
  std::vector<Placed> designed_;
};
