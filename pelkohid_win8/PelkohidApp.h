// CPelkohidApp: the service program's application object: single instance and the hidden window.
#pragma once

#include "classlib/WinApp.h"

class CPelkohidDlg;

class CPelkohidApp : public CWinApp
{
public:
    CPelkohidApp();

    // Called at start: FALSE when another copy runs or the window cannot be created.
    BOOL InitInstance() override;
    // Called at the end: deletes the window object and releases the mutex.
    int ExitInstance() override;

    HANDLE m_hMutex = nullptr;
    CPelkohidDlg* m_pServiceWnd = nullptr;

    DECLARE_MESSAGE_MAP()
};
