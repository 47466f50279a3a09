// Fuzz target under Wine: the input is the bytes of the first profile's file; the store loads it as the settings
// page does (the profile of mode 0, the lists, the repair) and saves the settings back once. Neither may crash,
// and the save must leave the profile's file in place.
#include "setting/store/ProfileRecords.h"
#include "setting/store/ProfileStore.h"
#include "setting/store/StoreFolders.h"
#include "tools/wintest/TempFiles.h"

#include "fuzz/wine/ScratchFolder.h"

#include <cstdint>
#include <cstdlib>
#include <cwchar>

namespace {

std::wstring g_appData;
std::wstring g_profile;    // the file the input becomes
std::wstring g_equalizer;  // folder of the equaliser files a profile may name
std::string g_config;      // config.ini as the first run left it

BOOL ScratchAppData(LPWSTR path)
{
    if (g_appData.size() >= MAX_PATH)
        return FALSE;
    wcscpy(path, g_appData.c_str());
    return TRUE;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Static, so the folder goes when the driver returns from main.
    static CScratchFolder scratch(L"store_profile_file");
    if (scratch.Path().empty())
        std::abort();
    g_appData = scratch.Path() + L"AppData";
    CreateDirectoryW(g_appData.c_str(), nullptr);
    SetAppDataFolderSource(ScratchAppData);
    SetModuleFolder(scratch.Path().c_str());
    GetDataFolder();
    // The first run: config.ini with one list entry, mode 0 on it, and its file "Profile 1.ini".
    CreateDefaultFiles();
    ResetSettingBlock();
    ReadSettings();
    CString path;
    if (!GetProfileFilePath(L"Profile 1", path))
        std::abort();
    g_profile = static_cast<LPCWSTR>(path);
    g_equalizer = std::wstring(DataFolder()) + L"VELMARO PRO\\Equalizer\\";
    CString config;
    GetConfigFilePath(config);
    g_config = wintest::ReadFileBytes(static_cast<LPCWSTR>(config));
    if (g_config.empty())
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CString config;
    GetConfigFilePath(config);
    // Each input starts from the same store: the first run's config.ini, no equaliser files, the input's profile.
    if (!WriteWholeFile(static_cast<LPCWSTR>(config), reinterpret_cast<const uint8_t*>(g_config.data()),
                        g_config.size())
        || !WriteWholeFile(g_profile, data, size))
        std::abort();
    EmptyFolder(g_equalizer);

    ResetSettingBlock();
    ReadSettings();
    CheckProfileData(FALSE, g_SettingBlock.profile, 0);
    LoadEqList();
    _ProfileListItem item = {};
    GetProfileListItem(0, item);

    WriteSettings(g_SettingBlock);
    if (GetFileAttributesW(g_profile.c_str()) == INVALID_FILE_ATTRIBUTES)
        std::abort();  // the save lost the profile's file
    return 0;
}
