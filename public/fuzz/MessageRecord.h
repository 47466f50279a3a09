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

// Dispatches the calling thread's waiting messages until none is left.
inline void DispatchWaitingMessages()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// Sends each whole record of bytes to window as messages[kind % count] with its wParam and lParam, and
// dispatches what the handler posted before the next.
inline void SendMessageRecords(HWND window, const UINT* messages, size_t count, const uint8_t* bytes, size_t size)
{
    for (size_t at = 0; at + kMessageRecordSize <= size; at += kMessageRecordSize) {
        const MessageRecord record = ReadMessageRecord(bytes + at);
        ::SendMessageW(window, messages[record.kind % count], record.wParam, record.lParam);
        DispatchWaitingMessages();
    }
}
