// Key-code lookups under the service's names, and the registry value routines.
#include "pelkohid_win8/CommonRoutines.h"

#include <cwchar>

int VirtualKeyToKeyCode(int virtualKey)
{
    return KeyCodeFromVirtualKey(virtualKey);
}

BOOL VirtualKeyToUsage(int virtualKey, int* usage)
{
    return UsageFromVirtualKey(virtualKey, usage);
}

BOOL UsageToVirtualKey(int usage, int* virtualKey)
{
    return VirtualKeyFromUsage(usage, virtualKey);
}

LONG OpenOrCreateKey(HKEY parent, LPCWSTR subKey, HKEY* key)
{
    if (RegOpenKeyExW(parent, subKey, 0, KEY_ALL_ACCESS, key) == ERROR_SUCCESS)
        return ERROR_SUCCESS;
    return RegCreateKeyExW(parent, subKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key, nullptr);
}

LONG ReadRegDword(HKEY key, LPCWSTR name, DWORD* value)
{
    DWORD size = sizeof(DWORD);
    return RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
}

LONG QueryTerminatedString(HKEY key, LPCWSTR name, LPWSTR buffer, DWORD bufferBytes)
{
    const DWORD chars = bufferBytes / sizeof(WCHAR);
    if (!buffer || chars == 0)
        return ERROR_INVALID_PARAMETER;
    DWORD size = chars * sizeof(WCHAR);
    const LONG status = RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size);
    if (status != ERROR_SUCCESS) {
        buffer[0] = 0;
        return status;
    }
    const DWORD read = size / sizeof(WCHAR);
    buffer[read < chars ? read : chars - 1] = 0;
    return status;
}

LONG ReadRegString(HKEY key, LPCWSTR name, LPWSTR text)
{
    return QueryTerminatedString(key, name, text, REG_STRING_BYTES);
}

LONG ReadRegBinary(HKEY key, LPCWSTR name, BYTE* data, DWORD* size)
{
    if (*size > REG_BINARY_BYTES)
        *size = REG_BINARY_BYTES;
    return RegQueryValueExW(key, name, nullptr, nullptr, data, size);
}

LONG WriteRegDword(HKEY key, LPCWSTR name, DWORD value)
{
    return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
}

LONG WriteRegString(HKEY key, LPCWSTR name, LPCWSTR text)
{
    const DWORD bytes = static_cast<DWORD>((wcslen(text) + 1) * sizeof(WCHAR));
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), bytes);
}

LONG WriteRegBinary(HKEY key, LPCWSTR name, const BYTE* data, DWORD size)
{
    return RegSetValueExW(key, name, 0, REG_BINARY, data, size);
}
