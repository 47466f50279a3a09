// The messages only the service handles (the shared ones are in public/ProgramMessages.h), and the
// codes of the registered "KALVOR_DEV_SYNC" message.
#pragma once

#include <windows.h>

constexpr UINT WM_KALVOR_DRIVER_CHANGED = 0x0464;  // posted by the driver-change callback
constexpr UINT WM_KALVOR_EQ_CHANGED = 0x0465;
constexpr UINT WM_KALVOR_INPUT_REPORT = 0x0466;     // the report reader: a report waits for the window
constexpr UINT WM_KALVOR_PROGRAM_PROFILE = 0x04D6;  // to the settings windows: wParam the value written
constexpr UINT WM_KALVOR_RESERVED_04DD = 0x04DD;    // to the settings windows, 0 / 0
constexpr UINT WM_KALVOR_HID_EVENT = 0x0502;        // the HID library: wParam 1, lParam a _DEVICE_STATE
constexpr UINT WM_KALVOR_RESERVED_0504 = 0x0504;    // answered 0
constexpr UINT WM_KALVOR_COMMIT_PROFILE = 0x0672;
constexpr UINT WM_KALVOR_PROFILE_COMMITTED = 0x0673;
constexpr UINT WM_KALVOR_SET_VOLUME = 0x0680;  // wParam level + 1
constexpr UINT WM_KALVOR_EQ_ENABLE = 0x2601;

enum DevSyncCode
{
    DEV_SYNC_SELECT_PROFILE = 0,
    DEV_SYNC_SELECTION = 1,
    DEV_SYNC_TEMP_PROFILE = 2,
    DEV_SYNC_MACRO_BUTTON = 4,
    DEV_SYNC_MACRO_FILE = 5,
    DEV_SYNC_SELECT_PROFILE_QUIET = 10,
    DEV_SYNC_VALUE = 20,
};

constexpr UINT_PTR TIMER_FOREGROUND = 100001;  // every 500 ms
constexpr UINT FOREGROUND_PERIOD_MS = 500;

// The on-screen display program's window, and the record WM_COPYDATA hands it (dwData 0).
constexpr WCHAR OSD_PROGRAM[] = L"OSD.exe";
constexpr WCHAR OSD_WINDOW_CLASS[] = L"WOZ_TAMB_On_Screen_Display";
constexpr WCHAR OSD_WINDOW_TITLE[] = L"WOZ_TAMB_OSD";
constexpr int OSD_TEXT_CHARS = 256;
struct OsdTextRecord
{
    WCHAR text[OSD_TEXT_CHARS];
    DWORD reserved1;
    DWORD displayMs;
    DWORD reserved2;
    DWORD alpha;
    DWORD height;
    WCHAR font[OSD_TEXT_CHARS];
};
static_assert(sizeof(OsdTextRecord) == 1044, "the display program reads 1044 bytes");
