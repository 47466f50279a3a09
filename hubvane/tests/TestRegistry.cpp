// Test helpers for the device registration.
#include "hubvane/tests/TestRegistry.h"

#include "tools/wintest/WinTest.h"

#include <shlobj.h>

#include <gtest/gtest.h>

namespace hvtest {

namespace {

const std::wstring kBase = L"SOFTWARE\\Kalvor\\GamingDevice";

void SetString(HKEY root, const std::wstring& path, LPCWSTR value, const std::wstring& text)
{
    HKEY key = NULL;
    ASSERT_EQ(RegCreateKeyExW(root, path.c_str(), 0, NULL, 0, KEY_SET_VALUE, NULL, &key, NULL), ERROR_SUCCESS);
    RegSetValueExW(key, value, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR)));
    RegCloseKey(key);
}

}  // namespace

void RegisterDevice(LPCWSTR key, LPCWSTR name, LPCWSTR path)
{
    HKEY created = NULL;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, (kBase + L"\\" + key).c_str(), 0, NULL, 0, KEY_SET_VALUE, NULL,
                              &created, NULL),
              ERROR_SUCCESS);
    RegCloseKey(created);
    if (name)
        SetMachineString(key, L"Name", name);
    if (path)
        SetMachineString(key, L"Path", path);
}

void SetMachineString(LPCWSTR key, LPCWSTR value, const std::wstring& text)
{
    SetString(HKEY_LOCAL_MACHINE, kBase + L"\\" + key, value, text);
}

void CreateUserKey(LPCWSTR key)
{
    HKEY created = NULL;
    std::wstring path = key ? kBase + L"\\" + key : kBase;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, NULL, 0, KEY_SET_VALUE, NULL, &created, NULL),
              ERROR_SUCCESS);
    RegCloseKey(created);
}

void SetUserString(LPCWSTR key, LPCWSTR value, const std::wstring& text)
{
    SetString(HKEY_CURRENT_USER, key ? kBase + L"\\" + key : kBase, value, text);
}

void SetDevicePlug(LPCWSTR key, DWORD plug)
{
    HKEY created = NULL;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (kBase + L"\\" + key).c_str(), 0, NULL, 0, KEY_SET_VALUE, NULL,
                              &created, NULL),
              ERROR_SUCCESS);
    RegSetValueExW(created, L"DevicePlug", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&plug), sizeof(plug));
    RegCloseKey(created);
}

void WriteConfig(LPCWSTR key, LPCWSTR plug, LPCWSTR fwVersion)
{
    WCHAR appData[MAX_PATH] = {};
    ASSERT_TRUE(SUCCEEDED(SHGetFolderPathW(NULL, CSIDL_APPDATA | CSIDL_FLAG_CREATE, NULL, 0, appData)));
    std::wstring folder = std::wstring(appData) + L"\\KALVOR QEV SYSTEM\\" + key;
    SHCreateDirectoryExW(NULL, folder.c_str(), NULL);
    std::wstring file = folder + L"\\config.ini";
    if (plug)
        WritePrivateProfileStringW(L"Setting", L"Plug", plug, file.c_str());
    if (fwVersion)
        WritePrivateProfileStringW(L"Setting", L"FWVersion", fwVersion, file.c_str());
    WritePrivateProfileStringW(NULL, NULL, NULL, file.c_str());
}

std::wstring TakeFile(const std::wstring& path)
{
    std::string bytes = wintest::ReadFileBytes(path);
    DeleteFileW(path.c_str());
    return std::wstring(bytes.begin(), bytes.end());
}

}  // namespace hvtest
