// config.ini's settings and lists, and the registry plug state.
#include "pelkohid_win8/SettingsFile.h"

#include "pelkohid_win8/ProfileData.h"
#include "pelkohid_win8/ProfileFiles.h"
#include "pelkohid_win8/ServiceTables.h"
#include "public/StoreFile.h"

#include <cstring>
#include <cwchar>

namespace {

constexpr LPCWSTR kSetting = STORE_SECTION_SETTING;

int ReadConfigInt(LPCWSTR section, LPCWSTR key, int def)
{
    return CStoreFile(GetConfigPath()).Int(section, key, def);
}

void WriteConfigInt(LPCWSTR section, LPCWSTR key, int value)
{
    CStoreFile(GetConfigPath()).WriteInt(section, key, value);
}

CString ModeKey(int mode)
{
    CString key;
    key.Format(STORE_KEY_MODE, mode + 1);
    return key;
}

// One value under the headset's registry key; nothing is written when the key does not exist.
void SetDeviceValue(LPCWSTR name, DWORD type, const void* data, DWORD bytes)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, DEVICE_REGISTRY_KEY, 0, KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY, &key)
        != ERROR_SUCCESS)
        return;
    RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), bytes);
    RegCloseKey(key);
}

}  // namespace

int GetCurrentProfileIndex()
{
    return ReadConfigInt(kSetting, STORE_KEY_PROFILE, 0);
}
int SetCurrentProfileIndex(int profile)
{
    WriteConfigInt(kSetting, STORE_KEY_PROFILE, profile);
    return 1;
}
int GetPlugState()
{
    return ReadConfigInt(kSetting, STORE_KEY_PLUG, 0);
}
int GetFWVersionIni()
{
    return ReadConfigInt(kSetting, STORE_KEY_FIRMWARE, 0);
}
int SetFWVersionIni(int version)
{
    WriteConfigInt(kSetting, STORE_KEY_FIRMWARE, version);
    return 1;
}
int GetProfileListCount()
{
    return ReadConfigInt(kProfileList.countSection, kProfileList.countKey, -1);
}
void SetProfileListCount(int count)
{
    WriteConfigInt(kProfileList.countSection, kProfileList.countKey, count);
}
int GetEqListCount()
{
    return ReadConfigInt(kEqList.countSection, kEqList.countKey, -1);
}
void SetEqListCount(int count)
{
    WriteConfigInt(kEqList.countSection, kEqList.countKey, count);
}
int GetModeProfile(int mode)
{
    return ReadConfigInt(STORE_SECTION_MODES, ModeKey(mode), -1);
}
void SetModeProfile(int mode, int entry)
{
    WriteConfigInt(STORE_SECTION_MODES, ModeKey(mode), entry);
}

int GetPollingRate()
{
    return ReadConfigInt(kSetting, STORE_KEY_POLLING_RATE, 1);
}
int SetPollingRate(int rate)
{
    WriteConfigInt(kSetting, STORE_KEY_POLLING_RATE, rate);
    return 1;
}
int GetSettingType()
{
    return ReadConfigInt(kSetting, STORE_KEY_TYPE, 0);
}
void SetSettingType(int type)
{
    WriteConfigInt(kSetting, STORE_KEY_TYPE, type);
}
int GetSettingType1()
{
    return ReadConfigInt(kSetting, STORE_KEY_TYPE1, 0);
}
void SetSettingType1(int type)
{
    WriteConfigInt(kSetting, STORE_KEY_TYPE1, type);
}
int GetSettingDelay()
{
    return ReadConfigInt(kSetting, STORE_KEY_DELAY, 0);
}
void SetSettingDelay(int delay)
{
    WriteConfigInt(kSetting, STORE_KEY_DELAY, delay);
}
void GetMouseSpeed(int group, int* sensitivity, int* x, int* y)
{
    CString section;
    section.Format(STORE_SECTION_GROUP_NUMBER, group);
    CStoreFile config(GetConfigPath());
    *sensitivity = config.Int(section, STORE_KEY_SENSITIVITY, -1);
    *x = config.Int(section, STORE_KEY_SPEED_X, -1);
    *y = config.Int(section, STORE_KEY_SPEED_Y, -1);
}

void ReadSettings(_SettingBlock& block)
{
    CStoreFile config(GetConfigPath());
    ReadStoreKeys(config, kSetting, kSettingFile, kSettingFields, block);
    if (GetEqListCount() == -1)
        SetEqListCount(0);
    if (GetProfileListCount() < 1)
        SetProfileListCount(1);

    const int entry = GetModeProfile(0);
    if (entry != -1) {
        _ProfileListItem item;
        GetProfileListItem(entry, item);
        CString path;
        GetProfilePath(item.ProfileName, path);
        ReadProfileFile(block.profile, path);
        return;
    }
    // No profile assigned yet: the first list entry and its file with the profile defaults.
    SetModeProfile(0, 0);
    _ProfileListItem item = {};
    item.index = 0;
    swprintf(item.ProfileName, STORE_NAME_CHARS, STORE_FIRST_PROFILE_NAME, 1);
    item.LedColor = kFirstProfileLedColor;
    SetProfileListItem(0, item);
    CheckProfileData(block.profile, 0, TRUE);
    CString path;
    GetProfilePath(item.ProfileName, path);
    WriteProfileFile(block.profile, path, -1);
    ReadProfileFile(block.profile, path);
}

void WriteSettings(const _SettingBlock& block)
{
    if (static_cast<unsigned>(block.Profile) > SERVICE_PROFILE_MAX)
        return;
    CStoreFile config(GetConfigPath());
    WriteStoreKeys(config, kSetting, kSettingFile, kSettingFields, block);
    int entry = GetModeProfile(0);
    if (entry == -1)
        entry = 0;
    _ProfileListItem item;
    GetProfileListItem(entry, item);
    CString path;
    if (GetProfilePath(item.ProfileName, path))
        WriteProfileFile(block.profile, path, -1);
    if (StoreWritesManualCurve(block.profile.EqMode, block.profile.EqManualname)) {
        CString eqPath;
        if (GetEqualizerPath(block.profile.EqManualname, eqPath))
            WriteEqBands(block.profile, eqPath, -1);
    }
}

int SaveSettings(const _SettingBlock& block)
{
    WriteSettings(block);
    return 1;
}

void SetDevicePlug(int plug)
{
    WriteConfigInt(kSetting, STORE_KEY_PLUG, plug);
    const DWORD value = static_cast<DWORD>(plug);
    SetDeviceValue(L"DevicePlug", REG_DWORD, &value, sizeof(value));
}

void SetFWVersionRegistry(LPCWSTR text)
{
    SetDeviceValue(L"FWVersion", REG_SZ, text, static_cast<DWORD>((wcslen(text) + 1) * sizeof(WCHAR)));
}
