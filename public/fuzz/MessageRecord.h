// The records of the program-message fuzz targets: 17 bytes each, a byte choosing the message or reader, then
// wParam and lParam as 8-byte little-endian values (so 64-bit values and negative lParams occur).
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

constexpr size_t kMessageRecordSize = 17;

struct MessageRecord
{
    uint8_t kind;
    WPARAM wParam;
    LPARAM lParam;
};

inline uint64_t Little64(const uint8_t* bytes)
{
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return value;
}

// The record at bytes, which holds at least kMessageRecordSize bytes.
inline MessageRecord ReadMessageRecord(const uint8_t* bytes)
{
    return {bytes[0], static_cast<WPARAM>(Little64(bytes + 1)), static_cast<LPARAM>(Little64(bytes + 9))};
}
