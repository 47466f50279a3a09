// The service's common routines that nothing in the service calls: the key-code lookups under the
// service's names and plain registry value routines. Each registry routine answers the status code of
// its registry call (ERROR_SUCCESS when it worked).
#pragma once

#include "public/KeyTables.h"

#include <windows.h>

// What ReadRegString and ReadRegBinary read at most.
constexpr DWORD REG_STRING_BYTES = 80;  // 39 characters and the terminator
constexpr DWORD REG_BINARY_BYTES = 256;

// Over the device key table (KeyCodeToVirtualKey is the table's own lookup), and over the usage table:
// TRUE and *out set when a row matches, else FALSE and *out left.
int VirtualKeyToKeyCode(int virtualKey);
BOOL VirtualKeyToUsage(int virtualKey, int* usage);
BOOL UsageToVirtualKey(int usage, int* virtualKey);

// Opens sub-key with full access, else creates it: 0 when it opened, otherwise the create status.
LONG OpenOrCreateKey(HKEY parent, LPCWSTR subKey, HKEY* key);
LONG ReadRegDword(HKEY key, LPCWSTR name, DWORD* value);
// text holds REG_STRING_BYTES; it always ends with its terminator (empty when the read failed).
LONG ReadRegString(HKEY key, LPCWSTR name, LPWSTR text);
// Reads at most *size bytes, and never more than REG_BINARY_BYTES; *size becomes the bytes read.
LONG ReadRegBinary(HKEY key, LPCWSTR name, BYTE* data, DWORD* size);
LONG WriteRegDword(HKEY key, LPCWSTR name, DWORD value);
LONG WriteRegString(HKEY key, LPCWSTR name, LPCWSTR text);
LONG WriteRegBinary(HKEY key, LPCWSTR name, const BYTE* data, DWORD size);

// A string value into a buffer of bufferBytes, ended within it by a terminator (a stored text need not
// have one; one filling the buffer loses its last character) and emptied when the read fails.
LONG QueryTerminatedString(HKEY key, LPCWSTR name, LPWSTR buffer, DWORD bufferBytes);
