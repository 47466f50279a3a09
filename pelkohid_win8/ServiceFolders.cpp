// Program and data folders, first-run files, the browser launcher.
#include "pelkohid_win8/ServiceFolders.h"

#include "public/StoreSchema.h"

#include <shlobj.h>

#include <cwchar>
#include <cwctype>
#include <initializer_list>

WCHAR g_szProgramFolder[MAX_PATH];
WCHAR g_szDataFolder[MAX_PATH];

namespace {

constexpr int kBrowserCommandChars = 256;

bool FileExists(LPCWSTR path)
{
    const DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool ReadDefaultValue(HKEY root, LPCWSTR subKey, WCHAR (&value)[MAX_PATH])
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    DWORD type = 0;
    DWORD size = sizeof(value) - sizeof(WCHAR);
    value[0] = 0;
    const LONG status = RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    value[MAX_PATH - 1] = 0;
    value[size / sizeof(WCHAR) < MAX_PATH ? size / sizeof(WCHAR) : MAX_PATH - 1] = 0;
    return status == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ);
}

}  // namespace

void SetProgramFolder()
{
    WCHAR path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    WCHAR drive[_MAX_DRIVE] = {};
    WCHAR directory[_MAX_DIR] = {};
    _wsplitpath_s(path, drive, _MAX_DRIVE, directory, _MAX_DIR, nullptr, 0, nullptr, 0);
    swprintf(g_szProgramFolder, MAX_PATH, L"%ls%ls", drive, directory);
}

void GetDataFolder()
{
    WCHAR appData[MAX_PATH] = {};
    if (SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, appData) == S_OK
        && swprintf(g_szDataFolder, MAX_PATH, L"%ls%ls", appData, STORE_DATA_FOLDER) > 0)
        return;
    wcscpy_s(g_szDataFolder, g_szProgramFolder);
}

void CreateDefaultFiles()
{
    WCHAR path[MAX_PATH] = {};
    swprintf(path, MAX_PATH, L"%ls%ls%ls", g_szDataFolder, STORE_FOLDER_DEVICE, STORE_CONFIG_FILE);
    if (FileExists(path))
        return;
    for (LPCWSTR folder : {STORE_FOLDER_MACROS, STORE_FOLDER_PROFILES, STORE_FOLDER_EQUALIZER, STORE_FOLDER_PICTURES}) {
        swprintf(path, MAX_PATH, L"%ls%ls", g_szDataFolder, folder);
        SHCreateDirectoryExW(nullptr, path, nullptr);
    }
    for (int n = 1; n <= STORE_STOCK_PICTURE_COUNT; ++n) {
        WCHAR picture[MAX_PATH] = {};
        swprintf(picture, MAX_PATH, STORE_STOCK_PICTURE, n);
        WCHAR source[MAX_PATH] = {};
        swprintf(source, MAX_PATH, L"%ls%ls%ls", g_szProgramFolder, STORE_STOCK_PICTURE_FOLDER, picture);
        swprintf(path, MAX_PATH, L"%ls%ls%ls", g_szDataFolder, STORE_FOLDER_PICTURES, picture);
        CopyFileW(source, path, TRUE);
    }
}

int OpenUrlInBrowser(LPCWSTR address)
{
    if (!address || wcschr(address, L'"'))
        return -1;
    WCHAR programId[MAX_PATH] = {};
    if (!ReadDefaultValue(HKEY_CLASSES_ROOT, L".htm", programId))
        return -1;
    WCHAR commandKey[MAX_PATH] = {};
    if (swprintf(commandKey, MAX_PATH, L"%ls\\shell\\open\\command", programId) < 0)
        return -1;
    WCHAR command[MAX_PATH] = {};
    if (!ReadDefaultValue(HKEY_CLASSES_ROOT, commandKey, command))
        return -1;

    // The command without quotes and surrounding white space, cut after the first prefix naming a file.
    WCHAR executable[MAX_PATH] = {};
    size_t length = 0;
    for (LPCWSTR p = command; *p && length < MAX_PATH - 1; ++p) {
        if (*p != L'"')
            executable[length++] = *p;
    }
    executable[length] = 0;
    while (length && iswspace(executable[length - 1]))
        executable[--length] = 0;
    LPWSTR start = executable;
    while (iswspace(*start))
        ++start;
    for (LPWSTR p = start; *p; ++p) {
        if (*p != L' ')
            continue;
        *p = 0;
        if (FileExists(start))
            break;
        *p = L' ';
    }

    // The address goes in quotes, so its spaces and switches stay one argument.
    WCHAR commandLine[kBrowserCommandChars] = {};
    const int written = swprintf(commandLine, kBrowserCommandChars, L"\"%ls\" \"%ls\"", start, address);
    if (written < 0 || written >= kBrowserCommandChars)
        return -1;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return -1;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return 0;
}

void TraceValue(LPCWSTR format, int value)
{
    WCHAR text[128];
    swprintf(text, 128, format, value);
    OutputDebugStringW(text);
}
