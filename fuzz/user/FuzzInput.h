// What the user-mode fuzz targets make of their input.
#pragma once

#include "classlib/String.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

// The bytes as UTF-8 text (invalid sequences as U+FFFD), as a skin file gives a value.
inline CString Utf8Text(const uint8_t* bytes, size_t size)
{
    const int length = static_cast<int>(size);
    std::vector<wchar_t> text(size + 1);
    const int n = MultiByteToWideChar(CP_UTF8, 0, reinterpret_cast<const char*>(bytes), length, text.data(), length);
    return CString(text.data(), n);
}

// A record repair on the record the bytes after the first two fill (the rest zero), with the first byte as the
// index and the second's low bit as reset; a second repair of the result must change nothing.
template <class Record, class Repair>
void RepairTwice(const uint8_t* bytes, size_t size, Repair repair)
{
    if (size < 2)
        return;
    Record record;
    std::memset(&record, 0, sizeof(record));
    std::memcpy(&record, bytes + 2, std::min(size - 2, sizeof(record)));
    const int index = static_cast<int8_t>(bytes[0]);
    repair(record, index, (bytes[1] & 1) != 0);
    Record again = record;
    repair(again, index, false);
    if (std::memcmp(&again, &record, sizeof(record)) != 0)
        std::abort();  // a repaired record must stay as it is
}
