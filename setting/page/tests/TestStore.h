// The page tests' store: the data folder under a new temporary folder, config.ini recording the headset as
// plugged (so the page starts without its no-device warning), and a shell seam of the test's choice.
#pragma once

#include "setting/page/DTCfgDlg.h"

#include <string>

class CTestStore
{
public:
    CTestStore(LPCWSTR prefix, ShellOpenFunction shell);
    ~CTestStore();
    CTestStore(const CTestStore&) = delete;
    CTestStore& operator=(const CTestStore&) = delete;

    // The temporary folder, with its backslash; the data folder lies below it.
    const std::wstring& Folder() const { return m_folder; }
    // config.ini [Setting] "Plug".
    void SetPlug(LPCWSTR plug);

private:
    std::wstring m_folder;
    std::wstring m_config;
};
