// The number carried by a drag of a picture button: decimal digits as Unicode text.
#pragma once

#include <windows.h>

#include <cstddef>

// Reads at most maxChars characters (the size of the data block) up to the first terminator. Only
// digits are accepted, at most 9 of them, so the value always fits an int; false otherwise.
bool ParseDroppedNumber(const WCHAR* text, size_t maxChars, int* value);

// The same, from a CF_UNICODETEXT global memory block, bounded by the block's size.
bool ReadDroppedNumber(HGLOBAL block, int* value);
