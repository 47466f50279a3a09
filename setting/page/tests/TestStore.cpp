// The page tests' store (see TestStore.h).
#include "setting/page/tests/TestStore.h"

#include "setting/store/StoreFolders.h"
#include "tools/wintest/WinTest.h"

namespace {

std::wstring g_appData;  // the folder the store takes for the user's application data, without backslash

BOOL TestAppData(LPWSTR path)
{
    wcscpy_s(path, MAX_PATH, g_appData.c_str());
    return TRUE;
}

}  // namespace

CTestStore::CTestStore(LPCWSTR prefix, ShellOpenFunction shell) : m_folder(wintest::MakeTempFolder(prefix))
{
    g_appData = m_folder.substr(0, m_folder.size() - 1);
    SetAppDataFolderSource(TestAppData);
    SetShellOpenFunction(shell);
    CreateDirectoryW((m_folder + L"KALVOR QEV SYSTEM").c_str(), nullptr);
    CreateDirectoryW((m_folder + L"KALVOR QEV SYSTEM\\VELMARO PRO").c_str(), nullptr);
    m_config = m_folder + L"KALVOR QEV SYSTEM\\VELMARO PRO\\config.ini";
    SetPlug(L"1");
}

CTestStore::~CTestStore()
{
    SetShellOpenFunction(nullptr);
    SetAppDataFolderSource(nullptr);
    wintest::RemoveTree(m_folder);
}

void CTestStore::SetPlug(LPCWSTR plug)
{
    WritePrivateProfileStringW(L"Setting", L"Plug", plug, m_config.c_str());
}
