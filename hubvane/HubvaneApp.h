// CHubvaneApp: the launcher's application object: single instance, OLE, the main dialog.
#pragma once

#include "classlib/WinApp.h"

class CHubvaneApp : public CWinAppEx
{
public:
    CHubvaneApp() = default;

    // Called once at start: runs the main dialog modally and answers FALSE, so no message loop follows.
    BOOL InitInstance() override;
    // Called at the end: releases the single-instance mutex.
    int ExitInstance() override;

private:
    HANDLE m_hMutex = nullptr;
};
