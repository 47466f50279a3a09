// The launcher's current folder.
#include "hubvane/Folders.h"

#include "hubvane/RegistryValue.h"

#include <cstdlib>
#include <cwchar>
#include <cwctype>

WCHAR g_szCurDir[MAX_PATH] = L"";

bool GetProgramFolder(WCHAR (&out)[MAX_PATH])
{
    out[0] = L'\0';
    WCHAR path[MAX_PATH] = {};
    DWORD length = GetModuleFileNameW(NULL, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return false;
    WCHAR drive[_MAX_DRIVE], dir[_MAX_DIR], name[_MAX_FNAME], ext[_MAX_EXT];
    if (_wsplitpath_s(path, drive, _MAX_DRIVE, dir, _MAX_DIR, name, _MAX_FNAME, ext, _MAX_EXT) != 0)
        return false;
    return FormatBounded(out, MAX_PATH, L"%s%s", drive, dir);
}

bool IsAbsoluteFolder(LPCWSTR folder)
{
    if (!folder)
        return false;
    if (iswalpha(folder[0]) && folder[1] == L':' && folder[2] == L'\\')
        return true;
    return folder[0] == L'\\' && folder[1] == L'\\' && folder[2] != L'\0' && folder[2] != L'\\';
}
