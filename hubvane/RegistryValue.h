// Bounded registry reads and path formatting shared by the device list.
#pragma once

#include <windows.h>

// Reads a REG_SZ value into out (capacity in characters, terminator included). A missing value, another
// type, or text that does not leave room for the terminator clears out and answers false.
bool ReadRegString(HKEY key, LPCWSTR value, WCHAR* out, size_t capacity);

// A REG_DWORD value; false (and *out untouched) when missing or of another type or size.
bool ReadRegDword(HKEY key, LPCWSTR value, DWORD* out);

// swprintf into out; a result that does not fit clears out and answers false.
bool FormatBounded(WCHAR* out, size_t capacity, LPCWSTR format, ...);
