#pragma once
// Control numbers of the setup dialog's template (assets/windows/vostrel.rc).
// The two buttons carry the system's OK and Cancel numbers, so that Enter and
// Escape press them.
#define IDC_DEMOBUTTON 1
#define IDC_CANCELBUTTON 2
#define IDC_RESOLUTION 101
#define IDC_VERTICALSYNC 102
#define IDC_WINDOWED 103
#define IDC_RESOLUTIONLABEL 104
#define IDC_STARTDEMOLABEL 105
#define IDC_EXITLABEL 106
