// CDLLSettingApp: the settings library's application object, and the module-wide values the exports keep.
#pragma once

#include "classlib/Afx.h"

class CDTCfgDlg;

class CDLLSettingApp : public CWinApp
{
public:
    CDLLSettingApp();

    // Called at load; registers the library's named messages. Creates no window.
    BOOL InitInstance() override;
};

// Numbers of the messages registered by name at load; no window of the library handles them.
struct RegisteredMessages
{
    UINT bitmapEditKillFocus;
    UINT comboListReturn;
    UINT comboListEscape;
    UINT comboListKeyDown;
    UINT comboListButtonUp;
};
const RegisteredMessages& LibraryMessages();
