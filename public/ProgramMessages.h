// The window messages the system's programs post to each other, and the titles and names by which
// they find each other. Numbers are fixed: every program of the system builds against this header.
#pragma once

#include <windows.h>

// Window titles (any class; programs find each other by title alone).
constexpr WCHAR TITLE_LAUNCHER[] = L"KALVOR QEV SYSTEM";
constexpr WCHAR TITLE_SETTINGS_PAGE[] = L"KALVOR_VELMARO PRO_Configuare";  // a child of the launcher window
constexpr WCHAR TITLE_HID_SERVICE[] = L"KalvorVELMARO RAVIva";
constexpr WCHAR TITLE_LOADING_DIALOG[] = L"DLGLoading";
constexpr WCHAR TITLE_MANAGE_PROFILE[] = L"ManageProfile";
constexpr WCHAR TITLE_LAUNCH_PROGRAM[] = L"Launch_Program";
constexpr WCHAR TITLE_SINGLE_KEY[] = L"KALVOR_SingleKey_Dlg";
constexpr WCHAR TITLE_MACRO_EDITOR[] = L"KalvorMacro";  // a program outside the system
constexpr WCHAR TITLE_TRAY[] = L"KALVOR QEV SYSTEM Nimbrel";

// Single-instance mutexes.
constexpr WCHAR MUTEX_LAUNCHER[] = L"KALVOR QEV SYSTEM_Hubvane";
constexpr WCHAR MUTEX_HID_SERVICE[] = L"KALVOR_VELMARO PRO_Hid_MUTEX";

// Program files started from the settings library's folder (and the service's, for the tray).
constexpr WCHAR FILE_HID_SERVICE[] = L"VELMARO RAVIVA.exe";
constexpr WCHAR FILE_TRAY[] = L"Nimbrel.exe";

// Registered at start-up with RegisterWindowMessageW; its number differs from run to run.
constexpr WCHAR MESSAGE_NAME_DEV_SYNC[] = L"KALVOR_DEV_SYNC";

// Program messages, always posted. wParam and lParam are 0 unless a line says otherwise.
constexpr UINT WM_KALVOR_RELOAD_PROFILE = 1237;     // page to service, service to settings windows
constexpr UINT WM_KALVOR_APPLY_PROFILE = 1246;      // loading dialog to service; service to loading dialog and page
constexpr UINT WM_KALVOR_DEVICE_PLUG = 1248;        // service to settings windows
constexpr UINT WM_KALVOR_APPLY_DONE = 1249;         // service to settings windows
constexpr UINT WM_USER_CLOSE_EDITOR = 1250;         // picture buttons to "Launch_Program" and "KalvorMacro"
constexpr UINT WM_KALVOR_SHOW_WARNING = 1649;       // any program to the page: warning style 1
constexpr UINT WM_KALVOR_SET_SURROUND = 9730;       // wParam 1 on, 0 off
constexpr UINT WM_KALVOR_SET_NOISE_CANCEL = 9731;   // wParam 1 on, 0 off
constexpr UINT WM_KALVOR_SET_EQ_BAND = 9732;        // wParam band 1 to 10, lParam step 0 to 40 (20 flat)
constexpr UINT WM_KALVOR_SET_MIC_LEVEL = 9733;      // lParam 0 to 100
constexpr UINT WM_KALVOR_SET_MONITOR_LEVEL = 9734;  // lParam 0 to 100
constexpr UINT WM_KALVOR_SET_MONITOR_MUTE = 9735;   // wParam 1 muted, 0 not
constexpr UINT WM_KALVOR_QUERY_AUDIO_STATE = 9736;  // answered with five WM_KALVOR_AUDIO_STATE
constexpr UINT WM_KALVOR_AUDIO_STATE = 9984;        // wParam item (AUDIO_ITEM_*), lParam its value
constexpr UINT WM_KALVOR_EQ_STATE = 9985;           // wParam band 1 to 10, lParam step 0 to 40
constexpr UINT WM_KALVOR_SET_LIGHTING = 10240;      // wParam lighting state, lParam colour 0x00BBGGRR
constexpr UINT WM_KALVOR_DEVICE_SWITCH = 21504;     // page to launcher: lParam negative previous, else next
constexpr UINT WM_KALVOR_DEVICE_CHANGED = 21505;    // service to launcher (lParam 1) and tray (lParam 0)

// Sent by the outside hook library to the window it was installed for: wParam virtual key,
// lParam event flags with 0x80 marking a release.
constexpr UINT WM_USER_HOOK_KEY = 0x40A;

// Posted by the page's sliders to the page: wParam the slider's new value, lParam its control id.
constexpr UINT WM_USER_SLIDER_MOVED = 0x446;

// Items of WM_KALVOR_AUDIO_STATE.
enum AudioStateItem
{
    AUDIO_ITEM_SURROUND = 1,
    AUDIO_ITEM_NOISE_CANCEL = 2,
    AUDIO_ITEM_MIC_LEVEL = 3,
    AUDIO_ITEM_MONITOR_LEVEL = 4,
    AUDIO_ITEM_MONITOR_MUTE = 5,
};

// Window searches are made afresh before every post; handles are never kept.

// The top-level window titled parentTitle, then its child titled childTitle; NULL when either is missing.
HWND FindChildWindow(LPCWSTR parentTitle, LPCWSTR childTitle);

// Posts to the top-level window with this title when one exists; TRUE when the message was posted.
BOOL PostToWindowTitled(LPCWSTR title, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

// Posts to each settings window that exists: the page, "Launch_Program", "KalvorMacro",
// "KALVOR_SingleKey_Dlg" and "ManageProfile", in that order. Answers how many were posted to.
int PostToSettingsWindows(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
