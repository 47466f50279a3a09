// Bounded registry reads and path formatting shared by the device list.
#include "hubvane/RegistryValue.h"

#include <cstdarg>
#include <cwchar>

bool ReadRegString(HKEY key, LPCWSTR value, WCHAR* out, size_t capacity)
{
    if (!out || capacity == 0)
        return false;
    ZeroMemory(out, capacity * sizeof(WCHAR));
    DWORD type = 0;
    DWORD bytes = static_cast<DWORD>(capacity * sizeof(WCHAR));
    LONG rc = RegQueryValueExW(key, value, NULL, &type, reinterpret_cast<BYTE*>(out), &bytes);
    if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) {
        ZeroMemory(out, capacity * sizeof(WCHAR));
        return false;
    }
    // The stored data may or may not carry its terminator; what counts is the text before it.
    size_t length = bytes / sizeof(WCHAR);
    while (length > 0 && out[length - 1] == L'\0')
        --length;
    if (length >= capacity) {
        ZeroMemory(out, capacity * sizeof(WCHAR));
        return false;
    }
    out[length] = L'\0';
    return true;
}

bool ReadRegDword(HKEY key, LPCWSTR value, DWORD* out)
{
    DWORD type = 0, data = 0, bytes = sizeof(data);
    if (RegQueryValueExW(key, value, NULL, &type, reinterpret_cast<BYTE*>(&data), &bytes) != ERROR_SUCCESS
        || type != REG_DWORD || bytes != sizeof(data))
        return false;
    *out = data;
    return true;
}

bool FormatBounded(WCHAR* out, size_t capacity, LPCWSTR format, ...)
{
    if (!out || capacity == 0)
        return false;
    va_list args;
    va_start(args, format);
    int written = _vsnwprintf(out, capacity, format, args);
    va_end(args);
    if (written < 0 || static_cast<size_t>(written) >= capacity) {
        out[0] = L'\0';
        return false;
    }
    return true;
}
