// Device monitoring through the HID library: arrival, removal, plug state, firmware version and the
// interface lookups.
#include "pelkohid_win8/DeviceSettings.h"
#include "pelkohid_win8/PelkohidDlg.h"
#include "pelkohid_win8/ServiceFolders.h"
#include "pelkohid_win8/ServiceMessages.h"
#include "pelkohid_win8/SettingsFile.h"
#include "pelkohid_win8/Tramblex.h"
#include "public/ProgramMessages.h"

#include <dbt.h>

#include <algorithm>
#include <cstring>
#include <cwchar>

namespace {

constexpr WORD kCommandPage = 0xFF01;
constexpr WORD kLightingPage = 0xFF00;
constexpr WORD kConsumerPage = 0x000C;

// Read once per run, at the first arrival that gives a non-zero version.
int g_nFirmwareVersion = 0;

WORD Low16(DWORD value)
{
    return static_cast<WORD>(value & 0xFFFF);
}

// The listed entry of an interface, matched on the low 16 bits of its id, or the list's end.
std::list<_DEVICE_STATE>::iterator FindDevice(std::list<_DEVICE_STATE>& devices, DWORD deviceId)
{
    return std::find_if(devices.begin(), devices.end(),
                        [&](const _DEVICE_STATE& entry) { return Low16(entry.dwDeviceID) == Low16(deviceId); });
}

// The id of the first listed interface on the usage page, or 0 when none is listed.
DWORD FindInterface(const std::list<_DEVICE_STATE>& devices, WORD page)
{
    for (const _DEVICE_STATE& entry : devices) {
        if (Low16(entry.dwUsagePage) == page)
            return Low16(entry.dwDeviceID);
    }
    return 0;
}

void CALLBACK OnDeviceData(DWORD id, BYTE* buffer, DWORD length)
{
    WCHAR text[160];
    swprintf(text, 160, L"ID:%x,pBuffer=%p , Length=%x\n", id, static_cast<void*>(buffer), length);
    OutputDebugStringW(text);
    if (buffer)
        HandOverVersionReply(buffer, length);
    if (!buffer || length < 9)
        return;
    swprintf(text, 160, L"%02x %02x %02x %02x %02x %02x %02x %02x %02x\n", buffer[0], buffer[1], buffer[2], buffer[3],
             buffer[4], buffer[5], buffer[6], buffer[7], buffer[8]);
    OutputDebugStringW(text);
}

// The message's lParam can come from any process: it must name readable memory of this one,
// for the whole record, before it is copied.
bool IsReadableRecord(const void* address, size_t bytes)
{
    const BYTE* p = static_cast<const BYTE*>(address);
    const BYTE* end = p + bytes;
    while (p < end) {
        MEMORY_BASIC_INFORMATION info = {};
        if (!VirtualQuery(p, &info, sizeof(info)) || info.State != MEM_COMMIT)
            return false;
        const DWORD readable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ
            | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
        if (!(info.Protect & readable) || (info.Protect & (PAGE_GUARD | PAGE_NOACCESS)))
            return false;
        p = static_cast<const BYTE*>(info.BaseAddress) + info.RegionSize;
    }
    return true;
}

// The version's hexadecimal digits read as a decimal number, as the launcher shows it: 0x0105 is 105,
// and reading stops at the first letter (0x0A01 is 0).
int FirmwareAsDecimal(WORD version)
{
    WCHAR digits[8];
    swprintf(digits, 8, L"%x", version);
    return _wtoi(digits);
}

}  // namespace

DWORD CPelkohidDlg::OpenDevice()
{
    if (m_hMonitor)
        TramblexClose(0);
    const TRAMBLEX_DEVICE_FILTER filter = {HEADSET_VENDOR_ID, HEADSET_PRODUCT_ID, 1, 1, 12};
    TramblexSetDeviceFilter(&filter, 0);
    TramblexSetDataCallback(OnDeviceData, 0);
    m_hMonitor = TramblexOpen(m_hWnd, WM_KALVOR_HID_EVENT, 0);
    return m_hMonitor;
}

int CPelkohidDlg::CloseDevice()
{
    TramblexClose(0);
    return 1;
}

void CPelkohidDlg::OnHidEvent(WPARAM wParam, LPARAM lParam)
{
    if (wParam != 1 || !IsReadableRecord(reinterpret_cast<const void*>(lParam), sizeof(_DEVICE_STATE)))
        return;
    _DEVICE_STATE state;
    memcpy(&state, reinterpret_cast<const void*>(lParam), sizeof(state));
    if (state.dwEvent == 1)
        OnArrival(state);
    else if (state.dwEvent == 0)
        OnRemoval(state);
}

void CPelkohidDlg::OnArrival(const _DEVICE_STATE& state)
{
    TraceValue(L"MONITOROPEN:dwDeviceID=%x\n", Low16(state.dwDeviceID));
    // A re-opened monitoring announces present interfaces again: the entry is replaced, not doubled.
    const auto listed = FindDevice(m_Devices, state.dwDeviceID);
    if (listed != m_Devices.end())
        *listed = state;
    else
        m_Devices.push_back(state);
    if (!m_bAudioReady)
        InitAudioConfig();
    if (!m_Devices.empty()) {
        m_hMonitor = 1;
        SetDevicePlug(1);
        StartTrayProgram();
        if (g_nFirmwareVersion == 0) {
            g_nFirmwareVersion = FirmwareAsDecimal(ReadFirmwareVersion());
            SetFWVersionIni(g_nFirmwareVersion);
        }
        WCHAR text[16];
        swprintf(text, 16, L"%d", g_nFirmwareVersion);
        SetFWVersionRegistry(text);
        PostToTray(WM_KALVOR_DEVICE_CHANGED, 0, 0);
        PostToLauncher(WM_KALVOR_DEVICE_CHANGED, 0, 1);
    }
    if (Low16(state.dwDeviceID) != 0) {
        SetDevicePlug(1);
        StartTrayProgram();
        PostToSettingsWindows(WM_KALVOR_DEVICE_PLUG, 0, 0);
    }
}

void CPelkohidDlg::OnRemoval(const _DEVICE_STATE& state)
{
    TraceValue(L"MONITORCLOSE:dwDeviceID=%x\n", Low16(state.dwDeviceID));
    const auto listed = FindDevice(m_Devices, state.dwDeviceID);
    if (listed != m_Devices.end()) {
        m_Devices.erase(listed);
        SetDevicePlug(0);
        CloseTrayAndLauncher();
    } else {
        m_hMonitor = 0;
    }
    m_bAudioReady = FALSE;
    if (m_Devices.empty()) {
        SetFWVersionRegistry(L"");
        SetDevicePlug(0);
        PostToSettingsWindows(WM_KALVOR_DEVICE_PLUG, 0, 0);
        PostToTray(WM_KALVOR_DEVICE_CHANGED, 0, 0);
        CloseTrayAndLauncher();
    }
}

BOOL CPelkohidDlg::RegisterAudioNotification()
{
    if (m_hDevNotify) {
        UnregisterDeviceNotification(m_hDevNotify);
        m_hDevNotify = nullptr;
    }
    // The audio device category.
    static const GUID kAudioCategory = {0x6994AD04, 0x93EF, 0x11D0, {0xA3, 0xCC, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96}};
    DEV_BROADCAST_DEVICEINTERFACE_W filter = {};
    filter.dbcc_size = sizeof(filter);
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    filter.dbcc_classguid = kAudioCategory;
    m_hDevNotify = RegisterDeviceNotificationW(m_hWnd, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
    if (m_hDevNotify)
        return TRUE;
    WCHAR text[96];
    swprintf(text, 96, L"RegisterDeviceNotification failed: %lu\n", GetLastError());
    ::MessageBoxW(m_hWnd, text, L"Registration", MB_OK);
    return FALSE;
}

DWORD CPelkohidDlg::FindCommandInterface() const
{
    return FindInterface(m_Devices, kCommandPage);
}

DWORD CPelkohidDlg::FindLightingInterface() const
{
    return FindInterface(m_Devices, kLightingPage);
}

DWORD CPelkohidDlg::FindVendorInterface() const
{
    return FindInterface(m_Devices, kLightingPage);
}

DWORD CPelkohidDlg::FindConsumerInterface() const
{
    return FindInterface(m_Devices, kConsumerPage);
}

WORD CPelkohidDlg::ReadFirmwareVersion()
{
    return TramblexGetFirmwareVersion(0);
}
