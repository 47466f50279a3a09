// Fuzz target under Wine: the service's settings and profile files. The first byte's low bit picks the file the
// rest of the input becomes (0: the first profile's file, 1: config.ini); the service then reloads its settings
// as on a profile change, reads the lists and values it shows, and saves once. Neither may crash, and the save
// must leave config.ini and the profile's file in place.
#include "pelkohid_win8/ProfileData.h"
#include "pelkohid_win8/ProfileFiles.h"
#include "pelkohid_win8/ServiceFolders.h"
#include "pelkohid_win8/SettingsFile.h"
#include "tools/wintest/TempFiles.h"

#include "fuzz/wine/ScratchFolder.h"

#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <string>

namespace {

std::wstring g_config;
std::wstring g_profile;
std::wstring g_equalizer;
std::string g_firstConfig;   // config.ini as the first run left it
std::string g_firstProfile;  // and the first profile's file

bool Restore(const std::wstring& path, const std::string& bytes)
{
    return WriteWholeFile(path, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

bool Exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Static, so the folder goes when the driver returns from main.
    static CScratchFolder scratch(L"service_profile_file");
    if (scratch.Path().empty() || scratch.Path().size() >= MAX_PATH)
        std::abort();
    wcscpy_s(g_szDataFolder, scratch.Path().c_str());
    wcscpy_s(g_szProgramFolder, scratch.Path().c_str());
    // The first run: config.ini with one list entry, mode 0 on it, and its file "Profile 1.ini".
    CreateDefaultFiles();
    _SettingBlock block;
    ResetSettingBlock(block);
    ReadSettings(block);
    CString path;
    if (!GetProfilePath(L"Profile 1", path))
        std::abort();
    g_profile = static_cast<LPCWSTR>(path);
    g_config = static_cast<LPCWSTR>(GetConfigPath());
    g_equalizer = scratch.Path() + L"VELMARO PRO\\Equalizer\\";
    g_firstConfig = wintest::ReadFileBytes(g_config);
    g_firstProfile = wintest::ReadFileBytes(g_profile);
    if (g_firstConfig.empty() || g_firstProfile.empty())
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const bool config = (data[0] & 1) != 0;
    if (!Restore(g_config, g_firstConfig) || !Restore(g_profile, g_firstProfile)
        || !WriteWholeFile(config ? g_config : g_profile, data + 1, size - 1))
        std::abort();
    EmptyFolder(g_equalizer);

    static _SettingBlock block;  // large: kept off the worker's stack
    ResetSettingBlock(block);
    ReadSettings(block);
    CheckSettingBlock(block, FALSE);
    GetCurrentProfileIndex();
    GetPlugState();
    GetFWVersionIni();
    int sensitivity = 0, x = 0, y = 0;
    GetMouseSpeed(0, &sensitivity, &x, &y);
    const int profiles = GetProfileListCount();
    for (int i = 0; i < profiles && i < 64; ++i) {
        _ProfileListItem item;
        GetProfileListItem(i, item);
    }
    const int curves = GetEqListCount();
    for (int i = 0; i < curves && i < 64; ++i) {
        _EqListItem item;
        GetEqListItem(i, item);
    }

    SaveSettings(block);
    if (!Exists(g_config) || !Exists(g_profile))
        std::abort();  // the save lost a file
    return 0;
}
