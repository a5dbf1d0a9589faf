#pragma once

// Makes FLTK's normal face Tahoma at 11 pixels, the face the dialog's layout
// was measured in, when the file is installed; otherwise the default sans face
// stays. Call before the dialog is first drawn. Returns whether Tahoma is used.
bool UseDialogFont();
