// The Wine message targets' sending of records to a real window (Win32 beyond the native shims).
#pragma once

#include "public/fuzz/MessageRecord.h"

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
