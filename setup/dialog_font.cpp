/*
 * Sets FLTK's normal size to 11, then maps FLTK's Helvetica slot to Tahoma only after fontconfig
 * starts and registers the Tahoma file.
 */
#include "setup/dialog_font.h"

#include <FL/Fl.H>
#include <FL/Enumerations.H>
#include <fontconfig/fontconfig.h>

namespace {
// Debian's fonts-wine keeps its Tahoma outside fontconfig's folders.
constexpr const char* kTahomaFile = "/usr/share/wine/fonts/tahoma.ttf";
}  // namespace

bool UseDialogFont() {
  // Runs once; later calls return the first result.
  static const bool tahoma = [] {
    FL_NORMAL_SIZE = 11;
    if (!FcInit()) return false;
    if (!FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(kTahomaFile)))
      return false;
    Fl::set_font(FL_HELVETICA, "Tahoma");
    return true;
  }();
  return tahoma;
}
