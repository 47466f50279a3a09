// Loading the service's outside libraries from its program folder.
#include "pelkohid_win8/LibraryExports.h"

#include "pelkohid_win8/ServiceFolders.h"

#include <cwchar>

HMODULE LoadProgramLibrary(LPCWSTR relativePath)
{
    WCHAR path[MAX_PATH] = {};
    if (swprintf(path, MAX_PATH, L"%ls%ls", g_szProgramFolder, relativePath) < 0)
        return nullptr;
    return LoadLibraryW(path);
}
