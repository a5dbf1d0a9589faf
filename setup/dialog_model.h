#pragma once
// The setup dialog apart from any toolkit: its caption, the settings it opens
// with, the states its boxes start in, the mode it preselects, what "Die!"
// makes of the controls, and the static texts in the boxes the design gives
// them. The FLTK dialog and the Win32 dialog both draw this one model; the
// tests read it, and so does the shell test library (tests/setup/dialog_facts).

#include <algorithm>
#include <array>
#include <cstdint>

#include "setup/demo_settings.h"

namespace setup {

// The blanks are part of the title line: three and three around the first
// dash, four and three around the second.
inline constexpr const char* kCaption = "Vostrel   -   By Brasmo    -   Presmund 3 - 2006";

// What the dialog opens with: the preset mode (preselected when the display
// lists it, and what the show starts with when the list is empty), and
// cancelled until "Die!" is pressed.
DemoSettings PresetSettings();

// The two boxes as the dialog opens: vertical sync ticked, windowed not.
inline constexpr bool kVerticalSyncTicked = true;
inline constexpr bool kWindowedTicked = false;

// The entry of the display-mode catalogue equal to the four mode values of
// `settings` (the last such, as the list is built), else the first; -1 when
// the catalogue is empty and nothing can be selected.
int PreselectedMode(const DemoSettings& settings);

// The controls' state as "Die!" reads it.
struct SetupControls {
  int SelectedMode = -1;  // index into the catalogue, -1 for none
  bool VerticalSync = false;
  bool Windowed = false;
};

// The settings "Die!" starts the show with: the selected entry's mode (the
// settings' own mode when nothing is selected), both boxes, not cancelled.
DemoSettings StartedSettings(DemoSettings settings, const SetupControls& controls);

// A box in pixels at the design's scale (96 DPI), and a text's measured size.
struct TextBox {
  int X, Y, W, H;
  bool operator==(const TextBox&) const = default;
};
struct TextExtent {
  int W, H;
};

// A static text of the form, in the box the design gives it. Opaque texts are
// painted white over the picture; the others let it show between the letters.
struct StaticText {
  const char* Text;
  TextBox Designed;
  bool Opaque;
};
inline constexpr StaticText kResolutionLabel{"Resolution:", {112, 195, 54, 13}, false};
inline constexpr StaticText kStartDemoLabel{"(Start demo)", {120, 319, 61, 13}, true};
inline constexpr StaticText kExitLabel{"(Exit)", {311, 319, 26, 13}, true};
inline constexpr std::array<StaticText, 3> kStaticTexts = {kResolutionLabel, kStartDemoLabel,
                                                           kExitLabel};

// The box a text is drawn in: where the design put it, grown to the right and
// down where the text, measured in the font it is drawn in, would not fit. The
// design's boxes were measured in one face at one size; another face, or the
// same face at another scale, may be wider.
inline TextBox FitToText(TextBox designed, TextExtent text) {
  return {designed.X, designed.Y, std::max(designed.W, text.W), std::max(designed.H, text.H)};
}

}  // namespace setup
