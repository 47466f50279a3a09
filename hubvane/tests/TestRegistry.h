// Test helpers: device registrations in the machine hive, user-hive keys and per-user config.ini files.
#pragma once

#include <windows.h>

#include <string>

namespace hvtest {

// HKLM "SOFTWARE\Kalvor\GamingDevice\<key>" with "Name" and "Path" (each written when not null).
void RegisterDevice(LPCWSTR key, LPCWSTR name, LPCWSTR path = L"C:\\absent");
void SetMachineString(LPCWSTR key, LPCWSTR value, const std::wstring& text);
// HKCU "SOFTWARE\Kalvor\GamingDevice", and "\<key>" below it when key is not null.
void CreateUserKey(LPCWSTR key = NULL);
void SetUserString(LPCWSTR key, LPCWSTR value, const std::wstring& text);
void SetDevicePlug(LPCWSTR key, DWORD plug);
// config.ini [Setting] "Plug" (and "FWVersion" when given) in the device's data folder.
void WriteConfig(LPCWSTR key, LPCWSTR plug, LPCWSTR fwVersion = NULL);

// A file's lines, the file then deleted.
std::wstring TakeFile(const std::wstring& path);

}  // namespace hvtest
