// The installed layout: folders, files and the device registration.
#include "tools/install/Install.h"

#include "public/StoreFile.h"
#include "tools/install/InstallTables.h"

#include <shlobj.h>

namespace install {

namespace {

const WCHAR kBaseKey[] = L"SOFTWARE\\Kalvor\\GamingDevice";

void Note(std::wstring* log, const std::wstring& line)
{
    if (log)
        *log += line + L"\n";
}

bool MakeFolder(const std::wstring& folder)
{
    int rc = SHCreateDirectoryExW(NULL, folder.c_str(), NULL);
    return rc == ERROR_SUCCESS || rc == ERROR_ALREADY_EXISTS || rc == ERROR_FILE_EXISTS;
}

bool Exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool CopyInto(const std::wstring& from, const std::wstring& to)
{
    const size_t slash = to.find_last_of(L'\\');
    return (slash == std::wstring::npos || MakeFolder(to.substr(0, slash)))
        && CopyFileW(from.c_str(), to.c_str(), FALSE);
}

// Generator sources and notes live beside the art; only what the programs read is installed.
bool IsSourceFile(const std::wstring& name)
{
    const size_t dot = name.find_last_of(L'.');
    const std::wstring ext = dot == std::wstring::npos ? std::wstring() : name.substr(dot);
    for (LPCWSTR skipped : {L".py", L".md", L".txt", L".sh", L".cmake"}) {
        if (_wcsicmp(ext.c_str(), skipped) == 0)
            return true;
    }
    return false;
}

// Copies every installable file below from (with its sub-folders) into to; both end in a backslash.
bool CopyTree(const std::wstring& from, const std::wstring& to, std::wstring* log)
{
    if (!MakeFolder(to))
        return false;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((from + L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return true;
    bool good = true;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..")
            continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            good = CopyTree(from + name + L"\\", to + name + L"\\", log) && good;
        } else if (IsSourceFile(name)) {
            continue;
        } else if (!CopyInto(from + name, to + name)) {
            Note(log, L"cannot copy " + from + name);
            good = false;
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return good;
}

// After a device has been shown the launcher's current folder is that device's folder.
bool CopyLauncherArtIntoDevice(const std::wstring& art, const std::wstring& device, std::wstring* log)
{
    bool good = true;
    for (size_t i = 0; i < kLauncherArtInDeviceCount; ++i) {
        const std::wstring item = kLauncherArtInDevice[i];
        if (!Exists(art + item)) {
            Note(log, L"no launcher art " + art + item);
            continue;
        }
        const bool copied =
            item.back() == L'\\' ? CopyTree(art + item, device + item, log) : CopyInto(art + item, device + item);
        Note(log, (copied ? L"copied " : L"cannot copy ") + device + item);
        good = copied && good;
    }
    return good;
}

bool SetString(HKEY key, LPCWSTR name, const std::wstring& text)
{
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR)))
        == ERROR_SUCCESS;
}

bool WriteRegistration(const std::wstring& deviceFolder, bool plugged, std::wstring* log)
{
    const std::wstring deviceKey = std::wstring(kBaseKey) + L"\\" + kDeviceKey;
    HKEY machine = NULL;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, deviceKey.c_str(), 0, NULL, 0, KEY_SET_VALUE, NULL, &machine, NULL)
        != ERROR_SUCCESS) {
        Note(log, L"cannot create HKLM\\" + deviceKey);
        return false;
    }
    bool good = true;
    for (size_t i = 0; i < kMachineValueCount; ++i)
        good = SetString(machine, kMachineValues[i].name, kMachineValues[i].text) && good;
    // The launcher takes "Path" without its final backslash.
    good = SetString(machine, L"Path", deviceFolder.substr(0, deviceFolder.size() - 1)) && good;
    RegCloseKey(machine);
    Note(log, L"registered HKLM\\" + deviceKey);

    // The launcher and the HID service only open the user-hive keys; the installer creates them.
    HKEY user = NULL;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, deviceKey.c_str(), 0, NULL, 0, KEY_SET_VALUE, NULL, &user, NULL)
        != ERROR_SUCCESS) {
        Note(log, L"cannot create HKCU\\" + deviceKey);
        return false;
    }
    if (plugged) {
        const DWORD one = 1;
        good = RegSetValueExW(user, L"DevicePlug", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof(one))
                == ERROR_SUCCESS
            && good;
    }
    RegCloseKey(user);
    Note(log, L"created HKCU\\" + deviceKey);
    return good;
}

// What the HID service records when the headset arrives: config.ini [Setting] "Plug" = 1.
bool WritePluggedConfig(std::wstring* log)
{
    WCHAR appData[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(NULL, CSIDL_APPDATA | CSIDL_FLAG_CREATE, NULL, 0, appData)))
        return false;
    const std::wstring folder = std::wstring(appData) + L"\\KALVOR QEV SYSTEM\\" + kDeviceKey;
    const std::wstring file = folder + L"\\config.ini";
    // Created as both programs create their store files, so the store starts as UTF-16LE.
    bool good = MakeFolder(folder) && CreateStoreFile(file.c_str())
        && WritePrivateProfileStringW(L"Setting", L"Plug", L"1", file.c_str());
    WritePrivateProfileStringW(NULL, NULL, NULL, file.c_str());
    Note(log, (good ? L"plugged: " : L"cannot write ") + file);
    return good;
}

}  // namespace

std::wstring WindowsPath(const std::wstring& path)
{
    std::wstring result = path;
    if (!result.empty() && result[0] == L'/')
        result = L"Z:" + result;
    for (WCHAR& ch : result) {
        if (ch == L'/')
            ch = L'\\';
    }
    return result;
}

std::wstring WithBackslash(const std::wstring& folder)
{
    return !folder.empty() && folder.back() != L'\\' ? folder + L"\\" : folder;
}

bool LayOut(const Options& options, std::wstring* log)
{
    const std::wstring root = WithBackslash(WindowsPath(options.root));
    const std::wstring build = WithBackslash(WindowsPath(options.build));
    const std::wstring device = root + kDeviceKey + L"\\";
    if (options.root.empty() || !MakeFolder(root) || !MakeFolder(device)) {
        Note(log, L"cannot create " + device);
        return false;
    }
    bool good = true;
    for (size_t i = 0; i < kFileCount; ++i) {
        const std::wstring from = build + kFiles[i].source;
        if (!Exists(from)) {
            Note(log, (kFiles[i].required ? L"missing: " : L"not built yet, skipped: ") + from);
            good = good && !kFiles[i].required;
            continue;
        }
        if (!CopyInto(from, root + kFiles[i].target)) {
            Note(log, L"cannot copy " + from);
            good = false;
            continue;
        }
        Note(log, L"copied " + root + kFiles[i].target);
    }
    if (!options.art.empty()) {
        const std::wstring art = WithBackslash(WindowsPath(options.art));
        good = CopyTree(art, root, log) && good;
        Note(log, L"launcher art from " + art);
        good = CopyLauncherArtIntoDevice(art, device, log) && good;
    }
    if (!options.deviceArt.empty()) {
        const std::wstring art = WithBackslash(WindowsPath(options.deviceArt));
        good = CopyTree(art, device, log) && good;
        Note(log, L"device art from " + art);
    }
    good = WriteRegistration(device, options.plugged, log) && good;
    if (options.plugged)
        good = WritePluggedConfig(log) && good;
    return good;
}

}  // namespace install
