// The input-report reader and the feature poll thread, their shared state, and the window's side:
// starting, stopping and taking a report the reader hands over.
#include "pelkohid_win8/DeviceSettings.h"
#include "pelkohid_win8/Pause.h"
#include "pelkohid_win8/PelkohidDlg.h"
#include "pelkohid_win8/ServiceMessages.h"
#include "pelkohid_win8/UsbLibrary.h"

#include <atomic>
#include <cstring>
#include <cwchar>

namespace {

constexpr DWORD kReadRequestBytes = 9;
constexpr BYTE kFeatureReportId = 7;
constexpr DWORD kPollMs = 10;
constexpr DWORD kReadRetryMs = 10;
constexpr DWORD kStopBoundMs = 2000;
constexpr DWORD kBoxCheckMs = 10;

// Shared by the threads and the window thread, read and written only through interlocked calls.
HANDLE volatile g_hReadHandle = nullptr;
HANDLE volatile g_hFeatureHandle = nullptr;
volatile LONG g_lStop = 0;
std::atomic<char> g_bRunning{0};  // 8-bit: the one flag both threads clear
HANDLE volatile g_hReportConsumed = nullptr;
volatile LONG g_lReportCounter = 0;
// The reader's buffer and the length ReadUSB reported, the window's to take while a report is pending.
BYTE g_ReaderBuffer[INPUT_REPORT_BYTES];
volatile LONG g_lReaderLength = 0;
volatile LONG g_lReportPending = 0;

HANDLE LoadHandle(HANDLE volatile& handle)
{
    return InterlockedCompareExchangePointer(&handle, nullptr, nullptr);
}

LONG LoadValue(volatile LONG& value)
{
    return InterlockedCompareExchange(&value, 0, 0);
}

void ClearRunning()
{
    g_bRunning.store(0);
}

// Ends a message box the poll thread shows, so it can see the stop flag.
BOOL CALLBACK EndThreadBox(HWND window, LPARAM)
{
    WCHAR className[16] = {};
    if (GetClassNameW(window, className, 16) && wcscmp(className, L"#32770") == 0)
        ::PostMessageW(window, WM_COMMAND, IDOK, 0);
    return TRUE;
}

}  // namespace

bool ReportThreadRunning()
{
    return g_bRunning.load() != 0;
}

DWORD WINAPI ReportReaderThread(LPVOID window)
{
    if (!LoadHandle(g_hReadHandle)) {
        ClearRunning();
        return 0;
    }
    HWND target = static_cast<CPelkohidDlg*>(window)->GetSafeHwnd();
    OVERLAPPED overlapped = {};
    overlapped.hEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    while (!LoadValue(g_lStop)) {
        memset(g_ReaderBuffer, 0, sizeof(g_ReaderBuffer));
        HANDLE handle = LoadHandle(g_hReadHandle);
        if (!handle)
            break;
        DWORD length = kReadRequestBytes;
        if (!g_Usb.readUsb(handle, g_ReaderBuffer, &length, &overlapped, INFINITE)) {
            PauseAtLeastOneMs(kReadRetryMs);
            continue;
        }
        const LONG counter = InterlockedIncrement(&g_lReportCounter) - 1;
        WCHAR trace[64];
        swprintf(trace, 64, L"[%02d] %02X %02X %02X %02X %02X %02X %02X %02X\n", static_cast<int>(counter),
                 g_ReaderBuffer[1], g_ReaderBuffer[2], g_ReaderBuffer[3], g_ReaderBuffer[4], g_ReaderBuffer[5],
                 g_ReaderBuffer[6], g_ReaderBuffer[7], g_ReaderBuffer[8]);
        OutputDebugStringW(trace);
        // The buffer and its length are published before the flag the window tests.
        InterlockedExchange(&g_lReaderLength,
                            static_cast<LONG>(length < INPUT_REPORT_BYTES ? length : INPUT_REPORT_BYTES));
        InterlockedExchange(&g_lReportPending, 1);
        ::PostMessageW(target, WM_KALVOR_INPUT_REPORT, length, reinterpret_cast<LPARAM>(g_ReaderBuffer));
        WaitForSingleObject(LoadHandle(g_hReportConsumed), INFINITE);
        InterlockedExchange(&g_lReportPending, 0);
    }
    CloseHandle(overlapped.hEvent);
    ClearRunning();
    return 0;
}

DWORD WINAPI FeaturePollThread(LPVOID window)
{
    if (!LoadHandle(g_hFeatureHandle)) {
        ClearRunning();
        return 0;
    }
    CPelkohidDlg* dlg = static_cast<CPelkohidDlg*>(window);
    while (!LoadValue(g_lStop)) {
        PauseAtLeastOneMs(kPollMs);
        if (!LoadValue(dlg->m_lFeatureRequest))
            continue;
        BYTE buffer[FEATURE_REPORT_BYTES] = {};
        HANDLE handle = LoadHandle(g_hFeatureHandle);
        if (!handle)
            break;
        buffer[0] = kFeatureReportId;
        const BOOL ok = g_Usb.getFeature(handle, buffer, FEATURE_REPORT_BYTES);
        memcpy(dlg->m_FeatureReport, buffer, FEATURE_REPORT_BYTES);
        InterlockedExchange(&dlg->m_lFeatureRequest, 0);  // after the buffer, so a cleared flag means filled
        if (ok)
            ::PostMessageW(dlg->GetSafeHwnd(), WM_KALVOR_EQ_CHANGED, 0, 0);
        else
            ::MessageBoxW(nullptr, L"Get Feature is fail !!!", nullptr, MB_OK);
    }
    ClearRunning();
    return 0;
}

BOOL CPelkohidDlg::StartReportThreads()
{
    if (m_hReaderThread || m_hPollThread)
        return FALSE;
    if (!g_Usb.initUsb || !g_Usb.openUsb || !g_Usb.closeUsb || !g_Usb.readUsb || !g_Usb.getFeature)
        return FALSE;
    if (!g_Usb.initUsb())
        return FALSE;
    HANDLE device = g_Usb.openUsb(HEADSET_VENDOR_ID, HEADSET_PRODUCT_ID, 0);
    if (!device)
        return FALSE;
    InterlockedExchangePointer(&g_hReadHandle, device);
    InterlockedExchangePointer(&g_hFeatureHandle, device);
    InterlockedExchangePointer(&g_hReportConsumed, CreateEventW(nullptr, FALSE, FALSE, nullptr));
    InterlockedExchange(&g_lStop, 0);
    InterlockedExchange(&g_lReportPending, 0);
    g_bRunning.store(1);
    m_hReaderThread = CreateThread(nullptr, 0, ReportReaderThread, this, 0, nullptr);
    m_hPollThread = CreateThread(nullptr, 0, FeaturePollThread, this, 0, &m_dwPollThreadId);
    return TRUE;
}

void CPelkohidDlg::StopReportThreads()
{
    if (!m_hReaderThread && !m_hPollThread && !LoadHandle(g_hReadHandle) && !LoadHandle(g_hFeatureHandle))
        return;
    InterlockedExchange(&g_lStop, 1);
    if (HANDLE consumed = LoadHandle(g_hReportConsumed))
        SetEvent(consumed);
    HANDLE read = InterlockedExchangePointer(&g_hReadHandle, nullptr);
    HANDLE feature = InterlockedExchangePointer(&g_hFeatureHandle, nullptr);
    if (read)
        g_Usb.closeUsb(read);
    if (feature && feature != read)
        g_Usb.closeUsb(feature);

    const DWORD start = GetTickCount();
    if (m_hPollThread) {
        while (WaitForSingleObject(m_hPollThread, kBoxCheckMs) == WAIT_TIMEOUT && GetTickCount() - start < kStopBoundMs)
            EnumThreadWindows(m_dwPollThreadId, EndThreadBox, 0);
        CloseHandle(m_hPollThread);
        m_hPollThread = nullptr;
        m_dwPollThreadId = 0;
    }
    if (m_hReaderThread) {
        const DWORD spent = GetTickCount() - start;
        WaitForSingleObject(m_hReaderThread, spent < kStopBoundMs ? kStopBoundMs - spent : 0);
        CloseHandle(m_hReaderThread);
        m_hReaderThread = nullptr;
    }
    if (HANDLE consumed = InterlockedExchangePointer(&g_hReportConsumed, nullptr))
        CloseHandle(consumed);
    InterlockedExchange(&g_lReportPending, 0);
}

LRESULT CPelkohidDlg::OnInputReport(WPARAM, LPARAM)
{
    // Any process can post this message: the report comes only from the waiting reader, with the length
    // ReadUSB reported, never from wParam or lParam.
    if (InterlockedCompareExchange(&g_lReportPending, 0, 1) != 1)
        return 0;
    const LONG length = LoadValue(g_lReaderLength);
    memcpy(m_InputReport, g_ReaderBuffer, static_cast<size_t>(length));
    m_dwInputReportLength = static_cast<DWORD>(length);
    SetEvent(LoadHandle(g_hReportConsumed));
    return 0;
}
