// The file name check shared by the store code of every deliverable.
#include "public/FileName.h"

#include <cwchar>

BOOL IsSafeFileName(LPCWSTR name)
{
    if (!name || !name[0])
        return FALSE;
    if (wcsstr(name, L".."))
        return FALSE;
    for (LPCWSTR p = name; *p; ++p) {
        if (*p < 0x20 || wcschr(L"\\/:*?\"<>|", *p))
            return FALSE;
    }
    return TRUE;
}
