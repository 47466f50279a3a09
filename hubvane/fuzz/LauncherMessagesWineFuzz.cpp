// The launcher's settings-library host under any sequence of the device switches the page asks for, the device
// notices the service sends and the plug states it writes, on the stand-in settings library beside this program.
//
// An input: one byte for the number of registered devices (1 to 4, keys "A" to "D"), one with each device's
// config.ini "Plug" in its bits and one with the user-hive "DevicePlug" bits, then records
// (public/fuzz/MessageRecord.h) of the kinds below. A record that makes the host close the launcher ends the
// input, as the launcher would end.
#include "hubvane/Folders.h"
#include "hubvane/SettingHost.h"
#include "public/ProgramMessages.h"
#include "public/fuzz/MessageRecord.h"

#include <shlobj.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

enum Record
{
    SWITCH_POSTED,  // WM_KALVOR_DEVICE_SWITCH posted to the main window, as the host's loop meets it
    SWITCH_NESTED,  // the same through another loop (a dialog of the library), then the host's loop runs
    CHANGED,        // WM_KALVOR_DEVICE_CHANGED from the service
    PLUG,           // the service writes device wParam's plug states: config.ini bit 0, "DevicePlug" bit 1 of lParam
    RECORD_COUNT
};

constexpr int kMaxDevices = 4;
const std::wstring kBase = L"SOFTWARE\\Kalvor\\GamingDevice";

bool g_closeAsked = false;

std::wstring KeyName(int device)
{
    return std::wstring(1, static_cast<WCHAR>(L'A' + device));
}

std::wstring ProgramFolder()
{
    WCHAR path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder = path;
    return folder.substr(0, folder.find_last_of(L'\\'));
}

void SetString(HKEY root, const std::wstring& path, LPCWSTR value, const std::wstring& text)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        std::abort();
    RegSetValueExW(key, value, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR)));
    RegCloseKey(key);
}

std::wstring DataRoot()
{
    WCHAR appData[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, appData)))
        std::abort();
    return std::wstring(appData) + L"\\KALVOR QEV SYSTEM";
}

std::wstring DataFolder(int device)
{
    return DataRoot() + L"\\" + KeyName(device);
}

void SetPlug(int device, bool configPlug, bool userPlug)
{
    const std::wstring folder = DataFolder(device);
    SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    const std::wstring file = folder + L"\\config.ini";
    WritePrivateProfileStringW(L"Setting", L"Plug", configPlug ? L"1" : L"0", file.c_str());
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, file.c_str());

    HKEY key = nullptr;
    const std::wstring path = kBase + L"\\" + KeyName(device);
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr)
        != ERROR_SUCCESS)
        std::abort();
    const DWORD plug = userPlug ? 1 : 0;
    RegSetValueExW(key, L"DevicePlug", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&plug), sizeof(plug));
    RegCloseKey(key);
}

// Devices "A" up to count, each with the stand-in library's folder; the others unregistered.
void Register(int count)
{
    const std::wstring folder = ProgramFolder();
    for (int device = 0; device < kMaxDevices; ++device) {
        const std::wstring path = kBase + L"\\" + KeyName(device);
        if (device < count) {
            SetString(HKEY_LOCAL_MACHINE, path, L"Name", KeyName(device));
            SetString(HKEY_LOCAL_MACHINE, path, L"Path", folder);
        } else {
            RegDeleteTreeW(HKEY_LOCAL_MACHINE, path.c_str());
        }
    }
}

// At exit: the registrations, plug states and data folders this program made, and the device the host recorded.
void Unregister()
{
    for (int device = 0; device < kMaxDevices; ++device) {
        const std::wstring path = kBase + L"\\" + KeyName(device);
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, path.c_str());
        RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str());
        const std::wstring folder = DataFolder(device);
        DeleteFileW((folder + L"\\config.ini").c_str());
        RemoveDirectoryW(folder.c_str());
    }
    RemoveDirectoryW(DataRoot().c_str());  // only when nothing else is in it
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kBase.c_str(), L"ExitDeviceName");
}

// The launcher's main window: a close is recorded, not carried out.
LRESULT CALLBACK MainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CLOSE) {
        g_closeAsked = true;
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void RunLoop(CSettingHost& host)
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (!host.PreTranslate(&message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

HWND MainWindow()
{
    static HWND window = [] {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = MainProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"LauncherMessagesMain";
        RegisterClassW(&windowClass);
        return CreateWindowExW(0, windowClass.lpszClassName, L"launcher", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr,
                               windowClass.hInstance, nullptr);
    }();
    if (!window)
        std::abort();
    return window;
}

// The shown device after a record: one of the list, and its library loaded from the stand-in's folder.
void CheckShown(CSettingHost& host)
{
    const int current = host.Devices().GetCurrent();
    if (current < 0 || current >= host.Devices().GetCount())
        std::abort();
    if (host.HasPage() && std::wstring(g_szCurDir) != ProgramFolder() + L"\\")
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::atexit(Unregister);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    if (size < 3)
        return 0;
    const int count = bytes[0] % kMaxDevices + 1;
    Register(count);
    for (int device = 0; device < count; ++device)
        SetPlug(device, (bytes[1] >> device) & 1, (bytes[2] >> device) & 1);
    HWND window = MainWindow();
    g_closeAsked = false;
    {
        CSettingHost host(window, [] {});
        host.SwitchToDevice(0);
        RunLoop(host);
        for (size_t at = 3; at + kMessageRecordSize <= size && !g_closeAsked; at += kMessageRecordSize) {
            const MessageRecord record = ReadMessageRecord(bytes + at);
            const WPARAM wParam = record.wParam;
            const LPARAM lParam = record.lParam;
            const int shown = host.Devices().GetCurrent();
            switch (static_cast<Record>(record.kind % RECORD_COUNT)) {
            case SWITCH_POSTED:
                PostMessageW(window, WM_KALVOR_DEVICE_SWITCH, wParam, lParam);
                break;
            case SWITCH_NESTED:
                host.RouteDefault(WM_KALVOR_DEVICE_SWITCH, wParam, lParam);
                PostMessageW(window, WM_NULL, 0, 0);
                break;
            case CHANGED:
                host.RouteDefault(WM_KALVOR_DEVICE_CHANGED, wParam, lParam);
                break;
            default:
                SetPlug(static_cast<int>(wParam % static_cast<WPARAM>(count)), lParam & 1, (lParam >> 1) & 1);
                break;
            }
            RunLoop(host);
            if (g_closeAsked)
                break;
            CheckShown(host);
            // A switch shows a device that config.ini records as plugged, or stays where it was.
            const int now = host.Devices().GetCurrent();
            if (now != shown && host.Devices().GetDeviceInfo(now).nPlug == 0)
                std::abort();
        }
        host.UnInitPage();
    }
    // What the host posted before it went (a close, a wake-up timer's message) is not left for the next input.
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&message);
    return 0;
}
