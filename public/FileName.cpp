// The file name check shared by the store code of every deliverable.
#include "public/FileName.h"

#include <cwchar>
#include <cwctype>

namespace {

// Names Windows keeps for devices in every folder, whatever extension follows.
bool IsDeviceName(LPCWSTR name)
{
    size_t length = 0;
    while (name[length] && name[length] != L'.')
        ++length;
    while (length && name[length - 1] == L' ')
        --length;
    WCHAR stem[5] = {};
    if (length < 3 || length > 4)
        return false;
    for (size_t i = 0; i < length; ++i)
        stem[i] = static_cast<WCHAR>(towupper(name[i]));
    if (length == 3)
        return !wcscmp(stem, L"CON") || !wcscmp(stem, L"PRN") || !wcscmp(stem, L"AUX") || !wcscmp(stem, L"NUL");
    if (wcsncmp(stem, L"COM", 3) && wcsncmp(stem, L"LPT", 3))
        return false;
    // 1 to 9, and the superscript digits one to three.
    const WCHAR digit = stem[3];
    return (digit >= L'1' && digit <= L'9') || digit == 0x00B9 || digit == 0x00B2 || digit == 0x00B3;
}

}  // namespace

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
    const WCHAR last = name[wcslen(name) - 1];
    if (last == L'.' || last == L' ')
        return FALSE;
    return !IsDeviceName(name);
}
