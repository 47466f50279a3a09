// The six exports of Setting.dll (named and numbered in Setting.def), and what the page's code reads of
// the module-wide values. The host binds the exports by name; on x64 there is one calling convention.
#pragma once

#include "classlib/String.h"

#include <windows.h>

class CDTCfgDlg;

extern "C" {
BOOL DllPreTranslateMessage(MSG* msg);
int InitialPageInfo(HWND host);
// Also exported as ProcessParentDef: both names lead to this one entry.
int ProcessFunction(UINT message, WPARAM wParam, LPARAM lParam);
int SetPreAndNextDev(LPCWSTR previous, LPCWSTR next);
// The host calls it before it frees the library: the unload itself takes nothing down, so a host that skips it
// leaves the GDI+ token and the page window, whose procedure goes with the library's image.
void UnIntialPageInfo();
}

// The page while one exists, else null.
CDTCfgDlg* CurrentPage();
// The names of the last SetPreAndNextDev (empty at load).
const CString& StoredPreviousDevice();
const CString& StoredNextDevice();
