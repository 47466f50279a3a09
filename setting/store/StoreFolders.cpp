// The module and data folders of the settings library.
#include "setting/store/StoreFolders.h"

#include "public/StoreSchema.h"

#include <shlobj.h>

#include <cwchar>
#include <string>

namespace {

WCHAR g_szModuleFolder[MAX_PATH];
WCHAR g_szDataFolder[MAX_PATH];

BOOL ShellAppDataFolder(LPWSTR path)
{
    return SUCCEEDED(SHGetFolderPathW(NULL, CSIDL_APPDATA | CSIDL_FLAG_CREATE, NULL, SHGFP_TYPE_CURRENT, path));
}

AppDataFolderSource g_appDataSource = ShellAppDataFolder;

// Copies text whole into a MAX_PATH buffer; FALSE (and the buffer emptied) when it does not fit.
BOOL CopyWhole(WCHAR (&target)[MAX_PATH], LPCWSTR text)
{
    if (!text || wcslen(text) >= MAX_PATH) {
        target[0] = 0;
        return FALSE;
    }
    wcscpy(target, text);
    return TRUE;
}

}  // namespace

LPCWSTR ModuleFolder()
{
    return g_szModuleFolder;
}

LPCWSTR DataFolder()
{
    return g_szDataFolder;
}

void SetModuleFolder(LPCWSTR folder)
{
    CopyWhole(g_szModuleFolder, folder);
}

void GetDataFolder()
{
    WCHAR appData[MAX_PATH] = {};
    if (g_appDataSource(appData)) {
        appData[MAX_PATH - 1] = 0;
        const std::wstring folder = std::wstring(appData) + STORE_DATA_FOLDER;
        if (CopyWhole(g_szDataFolder, folder.c_str()))
            return;
    }
    CopyWhole(g_szDataFolder, g_szModuleFolder);
}

void SetAppDataFolderSource(AppDataFolderSource source)
{
    g_appDataSource = source ? source : ShellAppDataFolder;
}
