#pragma once
// <windows.h> for the Win32 backend. Include it after the platform headers:
// those declare their own WM_*, VK_* and DM_* names, which the system header
// defines as macros. The A/W switch macros that share a name with methods of
// the platform interfaces are removed; the backend calls the A forms by name.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// The multimedia parts: waveOut and the audio codecs.
#include <mmreg.h>
#include <mmsystem.h>
#include <msacm.h>

#undef CreateWindow
#undef MessageBox
#undef PostMessage
#undef PeekMessage
#undef DispatchMessage
#undef DefWindowProc
#undef EnumDisplaySettings
#undef FindResource
