// The OSD program's trigger window under any sequence of the messages other processes may send it, with its
// real popups; each record (public/fuzz/MessageRecord.h) takes its message from the table below. The trigger
// window lives across inputs (made by the first, on the driver's worker thread); the popup an input leaves on show
// is ended before it returns.
#include "osd/DlgOSD.h"
#include "osd/OSDDlg.h"
#include "osd/OsdPicture.h"
#include "osd/OsdTables.h"
#include "public/fuzz/MessageRecord.h"

#include <cstdint>
#include <cstdlib>

namespace {

enum Record
{
    SHOW,         // WM_KALVOR_OSD_SHOW
    SHOW_VALUE,   // WM_KALVOR_OSD_SHOW_VALUE
    POPUP_ENDED,  // WM_OSD_POPUP_ENDED with any serial
    CLOSE_TIMER,  // the popup's close timer fires, and the loop runs what it posts
    RUN_LOOP,     // the loop runs what is posted
    RECORD_COUNT
};

void RunLoop()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// A popup of this thread (other programs may show theirs).
HWND FindPopup()
{
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM out) {
            WCHAR title[32] = {};
            GetWindowTextW(window, title, 32);
            if (lstrcmpW(title, kOsdPopupTitle) != 0)
                return TRUE;
            *reinterpret_cast<HWND*>(out) = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static CGdiplusSession gdiplus;
    if (!gdiplus.Started())
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    static COSDDlg trigger;
    if (!trigger.m_hWnd && !trigger.CreateTriggerWindow())
        std::abort();
    for (size_t at = 0; at + kMessageRecordSize <= size; at += kMessageRecordSize) {
        const MessageRecord record = ReadMessageRecord(bytes + at);
        const WPARAM wParam = record.wParam;
        const LPARAM lParam = record.lParam;
        switch (static_cast<Record>(record.kind % RECORD_COUNT)) {
        case SHOW:
            trigger.SendMessage(WM_KALVOR_OSD_SHOW, wParam, lParam);
            break;
        case SHOW_VALUE:
            trigger.SendMessage(WM_KALVOR_OSD_SHOW_VALUE, wParam, lParam);
            break;
        case POPUP_ENDED:
            trigger.SendMessage(WM_OSD_POPUP_ENDED, wParam, lParam);
            break;
        case CLOSE_TIMER:
            if (HWND popup = FindPopup())
                SendMessageW(popup, WM_TIMER, kOsdCloseTimerId, 0);
            RunLoop();
            break;
        default:
            RunLoop();
            break;
        }
    }
    // A type without a picture ends the popup on show; what it posted is run so that nothing is left over.
    trigger.SendMessage(WM_KALVOR_OSD_SHOW, 0, 0);
    RunLoop();
    if (FindPopup())
        std::abort();  // a popup the trigger no longer ends
    return 0;
}
