// CSwitchDevice: the device list built from the registry and the per-user config.ini files.
#include "hubvane/SwitchDevice.h"

#include "hubvane/RegistryValue.h"
#include "public/IniFile.h"

#include <shlobj.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>

const WCHAR kGamingDeviceKey[] = L"SOFTWARE\\Kalvor\\GamingDevice";

std::vector<KALVOR_DEVICE_INFO> g_DeviceList;
WCHAR g_szDataRoot[MAX_PATH] = L"";

namespace {

// User-hive keys are opened, never created: a missing key means nothing is read or written.
const REGSAM kUserAccess = KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE;

class CRegKey
{
public:
    CRegKey() = default;
    ~CRegKey()
    {
        if (m_key)
            RegCloseKey(m_key);
    }
    CRegKey(const CRegKey&) = delete;
    CRegKey& operator=(const CRegKey&) = delete;

    bool Open(HKEY root, LPCWSTR path, REGSAM access)
    {
        return RegOpenKeyExW(root, path, 0, access, &m_key) == ERROR_SUCCESS;
    }
    HKEY Get() const { return m_key; }

private:
    HKEY m_key = NULL;
};

void CopyCut(WCHAR* out, LPCWSTR text)
{
    lstrcpynW(out, text, MAX_PATH);
}

// Fills the record's config.ini fields; a path that does not fit counts as a missing file.
void ReadConfig(KALVOR_DEVICE_INFO& info)
{
    WCHAR configPath[MAX_PATH];
    if (!g_szDataRoot[0]
        || !FormatBounded(configPath, MAX_PATH, L"%s\\%s\\%s", g_szDataRoot, info.szKeyName, L"config.ini"))
        return;
    CIniFile ini(configPath);
    CopyCut(info.szFWVersion, ini.GetString(L"Setting", L"FWVersion", CString()));
    info.nPlug = _wtoi(ini.GetString(L"Setting", L"Plug", CString()));
}

}  // namespace

CSwitchDevice::CSwitchDevice() : m_nCurDevice(0)
{
    Refresh();
}

CSwitchDevice::~CSwitchDevice()
{
    SaveExitDeviceName();
}

void CSwitchDevice::Refresh()
{
    g_DeviceList.clear();
    CRegKey base;
    if (!base.Open(HKEY_LOCAL_MACHINE, kGamingDeviceKey, KEY_ENUMERATE_SUB_KEYS))
        return;
    for (DWORD index = 0;; ++index) {
        WCHAR keyName[MAX_PATH] = {};
        DWORD nameLength = MAX_PATH;
        LONG rc = RegEnumKeyExW(base.Get(), index, keyName, &nameLength, NULL, NULL, NULL, NULL);
        if (rc == ERROR_NO_MORE_ITEMS || (rc == ERROR_SUCCESS && nameLength == 0))
            break;
        if (rc != ERROR_SUCCESS)
            continue;

        WCHAR appData[MAX_PATH] = {};
        if (SUCCEEDED(SHGetFolderPathW(NULL, CSIDL_APPDATA | CSIDL_FLAG_CREATE, NULL, 0, appData))) {
            WCHAR root[MAX_PATH];
            if (FormatBounded(root, MAX_PATH, L"%s%s", appData, L"\\KALVOR QEV SYSTEM"))
                lstrcpyW(g_szDataRoot, root);
        }

        WCHAR keyPath[MAX_PATH];
        if (!FormatBounded(keyPath, MAX_PATH, L"%s\\%s", kGamingDeviceKey, keyName))
            continue;
        CRegKey device;
        if (!device.Open(HKEY_LOCAL_MACHINE, keyPath, KEY_READ))
            continue;
        WCHAR trace[MAX_PATH + 32];
        if (FormatBounded(trace, MAX_PATH + 32, L"strTargetPath:%s\n", keyPath))
            OutputDebugStringW(trace);

        KALVOR_DEVICE_INFO info = {};
        CopyCut(info.szKeyName, keyName);
        ReadRegString(device.Get(), L"Dll", info.szDll, MAX_PATH);
        ReadRegString(device.Get(), L"Name", info.szName, MAX_PATH);
        ReadRegString(device.Get(), L"Path", info.szPath, MAX_PATH);
        ReadRegString(device.Get(), L"DeviceType", info.szDeviceType, MAX_PATH);
        ReadRegString(device.Get(), L"Software Version", info.szSoftwareVersion, MAX_PATH);
        ReadConfig(info);
        g_DeviceList.push_back(info);
    }
}

int CSwitchDevice::GetCount() const
{
    return static_cast<int>(g_DeviceList.size());
}

KALVOR_DEVICE_INFO CSwitchDevice::GetDeviceInfo(int index) const
{
    if (index < 0 || index >= GetCount()) {
        KALVOR_DEVICE_INFO empty = {};
        return empty;
    }
    return g_DeviceList[static_cast<size_t>(index)];
}

CString CSwitchDevice::GetKeyName(int index) const
{
    if (index < 0 || index >= GetCount())
        return CString();
    return CString(g_DeviceList[static_cast<size_t>(index)].szKeyName);
}

CString CSwitchDevice::GetPath(int index) const
{
    if (index < 0 || index >= GetCount())
        return CString();
    return CString(g_DeviceList[static_cast<size_t>(index)].szPath);
}

int CSwitchDevice::FindIndexByName(LPCWSTR keyName) const
{
    if (!keyName)
        return -1;
    for (int i = 0; i < GetCount(); ++i) {
        if (wcscmp(g_DeviceList[static_cast<size_t>(i)].szKeyName, keyName) == 0)
            return i;
    }
    return -1;
}

int CSwitchDevice::SetCurrentByName(LPCWSTR keyName)
{
    int index = FindIndexByName(keyName);
    if (index != -1)
        m_nCurDevice = index;
    return index;
}

int CSwitchDevice::GetNextIndex() const
{
    return m_nCurDevice + 1 < GetCount() ? m_nCurDevice + 1 : -1;
}

int CSwitchDevice::GetPrevIndex() const
{
    return m_nCurDevice > 0 ? m_nCurDevice - 1 : -1;
}

CString CSwitchDevice::GetNextName() const
{
    return GetKeyName(GetNextIndex());
}

CString CSwitchDevice::GetPrevName() const
{
    return GetKeyName(GetPrevIndex());
}

CString CSwitchDevice::GetNextPluggedName(int start) const
{
    if (start == -1)
        start = m_nCurDevice + 1;
    for (int i = start < 0 ? 0 : start; i < GetCount(); ++i) {
        if (g_DeviceList[static_cast<size_t>(i)].nPlug != 0)
            return CString(g_DeviceList[static_cast<size_t>(i)].szKeyName);
    }
    return CString();
}

CString CSwitchDevice::GetPrevPluggedName(int start) const
{
    if (start == -1)
        start = m_nCurDevice - 1;
    for (int i = start < GetCount() ? start : GetCount() - 1; i >= 0; --i) {
        if (g_DeviceList[static_cast<size_t>(i)].nPlug != 0)
            return CString(g_DeviceList[static_cast<size_t>(i)].szKeyName);
    }
    return CString();
}

int CSwitchDevice::IsPlugged(LPCWSTR keyName) const
{
    WCHAR keyPath[MAX_PATH];
    if (!keyName || !FormatBounded(keyPath, MAX_PATH, L"%s\\%s", kGamingDeviceKey, keyName))
        return 0;
    return static_cast<int>(ReadDevicePlug(keyPath));
}

DWORD CSwitchDevice::ReadDevicePlug(LPCWSTR userKeyPath)
{
    CRegKey key;
    DWORD plug = 0;
    if (key.Open(HKEY_CURRENT_USER, userKeyPath, kUserAccess))
        ReadRegDword(key.Get(), L"DevicePlug", &plug);
    return plug;
}

CString CSwitchDevice::GetFWVersion(LPCWSTR userKeyPath)
{
    CRegKey key;
    WCHAR text[MAX_PATH] = {};
    if (key.Open(HKEY_CURRENT_USER, userKeyPath, kUserAccess))
        ReadRegString(key.Get(), L"FWVersion", text, MAX_PATH);
    return CString(text);
}

CString CSwitchDevice::GetExitDeviceName()
{
    CRegKey key;
    WCHAR text[MAX_PATH] = {};
    if (key.Open(HKEY_CURRENT_USER, kGamingDeviceKey, kUserAccess))
        ReadRegString(key.Get(), L"ExitDeviceName", text, MAX_PATH);
    return CString(text);
}

void CSwitchDevice::SaveExitDeviceName() const
{
    CString name = GetKeyName(m_nCurDevice);
    CRegKey key;
    if (!key.Open(HKEY_CURRENT_USER, kGamingDeviceKey, kUserAccess))
        return;
    RegSetValueExW(key.Get(), L"ExitDeviceName", 0, REG_SZ, reinterpret_cast<const BYTE*>(name.GetString()),
                   static_cast<DWORD>((name.GetLength() + 1) * sizeof(WCHAR)));
}

int ChooseStartDevice(const std::vector<KALVOR_DEVICE_INFO>& list, int remembered)
{
    const int count = static_cast<int>(list.size());
    auto plugged = [&](int i) { return i >= 0 && i < count && list[static_cast<size_t>(i)].nPlug != 0; };
    auto named = [&](int i) { return i >= 0 && i < count && list[static_cast<size_t>(i)].szName[0] != L'\0'; };

    if (plugged(remembered == -1 ? 0 : remembered))
        return remembered == -1 ? 0 : remembered;
    for (int i = 0; named(i); ++i) {
        if (plugged(i))
            return i;
    }
    return remembered;
}
