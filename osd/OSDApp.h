// COSDApp: the OSD program. One instance runs; its main window is the hidden trigger window.
#pragma once

#include "classlib/WinApp.h"
#include "osd/OSDDlg.h"

class COSDApp : public CWinAppEx
{
public:
    COSDApp();

    // Called once at start: FALSE (the program ends) when another instance holds the mutex.
    BOOL InitInstance() override;
    // Called once at the end: lets the mutex go.
    int ExitInstance() override;

private:
    HANDLE m_hMutex = nullptr;
    COSDDlg m_triggerWindow;
};
