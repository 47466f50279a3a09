// The entry points a device's settings library exports by name, as the launcher calls them.
#pragma once

#include <windows.h>

typedef int (*PFN_InitialPageInfo)(HWND host);
typedef int (*PFN_SetPreAndNextDev)(LPCWSTR previous, LPCWSTR next);
typedef void (*PFN_UnIntialPageInfo)();
typedef int (*PFN_ProcessFunction)(UINT message, WPARAM wParam, LPARAM lParam);
typedef int (*PFN_ProcessParentDef)(UINT message, WPARAM wParam, LPARAM lParam);
typedef BOOL (*PFN_DllPreTranslateMessage)(MSG* message);
