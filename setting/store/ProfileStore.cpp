// The store routines over CIniFile. Every path is built by one routine that checks the name and
// the length first, so no name from a file or the user can point outside the store's folders.
#include "setting/store/ProfileStore.h"

#include "public/FileName.h"
#include "public/IniFile.h"
#include "public/StoreFile.h"
#include "setting/store/StoreFolders.h"
#include "setting/store/StoreText.h"

#include <shlobj.h>

#include <algorithm>
#include <cstring>

namespace {

const LPCWSTR kGroup = L"GROUP";
const LPCWSTR kSetting = L"Setting";
const LPCWSTR kIniExtension = L".ini";
const LPCWSTR kStockPictureFolder = L"skins\\Profie_Image\\";
const int kStockPictureCount = 4;
const int kFirstProfileLedColor = 0x78FF;

CString Numbered(LPCWSTR format, int n)
{
    CString text;
    text.Format(format, n);
    return text;
}

bool FileExists(LPCWSTR path)
{
    const DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

BOOL BuildStorePath(LPCWSTR folder, LPCWSTR name, LPCWSTR extension, CString& path)
{
    path.Empty();
    const LPCWSTR data = DataFolder();
    const CString config = CString(data) + STORE_FOLDER_DEVICE + STORE_CONFIG_FILE;
    if (!data[0] || !IsStoreName(name, config))
        return FALSE;
    CString full = CString(data) + folder + name + extension;
    if (full.GetLength() >= MAX_PATH)
        return FALSE;
    path = full;
    return TRUE;
}

template <size_t N>
void ReadInts(CStoreFile& file, LPCWSTR section, LPCWSTR keyFormat, int (&values)[N], int def)
{
    for (size_t i = 0; i < N; ++i)
        values[i] = file.Int(section, Numbered(keyFormat, static_cast<int>(i) + 1), def);
}

template <size_t N>
void WriteInts(CStoreFile& file, LPCWSTR section, LPCWSTR keyFormat, const int (&values)[N])
{
    for (size_t i = 0; i < N; ++i)
        file.WriteInt(section, Numbered(keyFormat, static_cast<int>(i) + 1), values[i]);
}

CStoreFile ConfigFile()
{
    CString path;
    GetConfigFilePath(path);
    return CStoreFile(path);
}

// A list in config.ini: its count, then a section an entry with the entry's id and name. The name is
// also that of the entry's own store file, which starts with that name when the entry creates it.
struct StoreList
{
    LPCWSTR countSection;
    LPCWSTR countKey;
    LPCWSTR entrySection;  // format taking the entry number
    LPCWSTR idKey;
    LPCWSTR nameKey;
    LPCWSTR fileNameKey;
    BOOL (*pathOf)(LPCWSTR name, CString& path);
};

const StoreList kProfileList = {L"MyXlistNumber", L"TotalListNumber", L"MyXlistIconInfo%d", L"ProfileID",
                                L"ProfileName", L"CurrentProfileName", GetProfileFilePath};
const StoreList kEqList = {L"MyEQlistNumber", L"EQTotalListNumber", L"MyEQlistIconInfo%d", L"EqualizerID",
                           L"EqualizerName", L"CurrentEqualizerName", GetEqualizerFilePath};

int ListCount(const StoreList& list)
{
    return ConfigFile().Int(list.countSection, list.countKey, -1);
}

void WriteListCount(const StoreList& list, int count)
{
    ConfigFile().WriteInt(list.countSection, list.countKey, count);
}

CString ListEntryName(const StoreList& list, int entry)
{
    return ConfigFile().String(Numbered(list.entrySection, entry), list.nameKey);
}

CStoreFile ListFileOf(const StoreList& list, LPCWSTR name)
{
    CString path;
    list.pathOf(name, path);
    return CStoreFile(path);
}

// Records the entry's id and name in config.ini and answers the entry's own file, where a new file
// starts with the name. A refused name records nothing and answers no file.
CStoreFile WriteListEntry(const StoreList& list, int entry, const CString& name)
{
    CString path;
    if (!list.pathOf(name, path))
        return CStoreFile();

    CStoreFile config = ConfigFile();
    const CString section = Numbered(list.entrySection, entry);
    config.WriteInt(section, list.idKey, entry);
    config.WriteString(section, list.nameKey, name);

    CStoreFile file(path);
    if (!FileExists(path))
        file.WriteString(kGroup, list.fileNameKey, name);
    return file;
}

void WriteColourLists(CStoreFile& file, const int (&b)[4], const int (&two)[2], const int (&five)[5], const int (&seven)[7])
{
    WriteInts(file, kGroup, L"LedBColor%d", b);
    WriteInts(file, kGroup, L"Led2Color%d", two);
    WriteInts(file, kGroup, L"Led5Color%d", five);
    WriteInts(file, kGroup, L"Led7Color%d", seven);
}

void ReadColourLists(CStoreFile& file, int (&b)[4], int (&two)[2], int (&five)[5], int (&seven)[7])
{
    ReadInts(file, kGroup, L"LedBColor%d", b, -1);
    ReadInts(file, kGroup, L"Led2Color%d", two, -1);
    ReadInts(file, kGroup, L"Led5Color%d", five, -1);
    ReadInts(file, kGroup, L"Led7Color%d", seven, -1);
}

// Every key of a profile file but "CurrentProfileName", in the order of the store's key table.
void ReadProfileKeys(CStoreFile& file, _ProfileInfo& profile)
{
    ReadInts(file, kGroup, L"EqSlider%d", profile.EqSlider, -1);
    profile.OvraSurrendSW = file.Int(kGroup, L"OvraSurrendSW", -1);
    profile.NoiseConcellationSW = file.Int(kGroup, L"NoiseConcellationSW", -1);
    profile.MicInValue = file.Int(kGroup, L"MicInValue", -1);
    profile.MonitorValue = file.Int(kGroup, L"MonitorValue", -1);
    profile.MonitorSW = file.Int(kGroup, L"MonitorSW", -1);
    profile.EqMode = file.Int(kGroup, L"EqMode", -1);
    CopyToField(profile.EqManualname, file.String(kGroup, L"EqManualname"));
    profile.LedState1 = file.Int(kGroup, L"LedState1", -1);
    profile.FlashState1 = file.Int(kGroup, L"FlashState1", -1);
    profile.LedColor = file.Int(kGroup, L"LedColor", 0);
    profile.LedSpeed = file.Int(kGroup, L"LedSpeed", 0);
    ReadColourLists(file, profile.LedBColor, profile.Led2Color, profile.Led5Color, profile.Led7Color);
    CopyToField(profile.ProfileIcon, file.String(kGroup, L"ProfileIcon"));
    profile.AccelerationEnabled = file.Int(kGroup, L"AccelerationEnabled", -1);
    profile.XYSensitivityEnabled = file.Int(kGroup, L"XYSensitivityEnabled", -1);
    profile.OFASensitivity = file.Int(kGroup, L"OFASensitivity", -1);
    profile.MouseSpeedX = file.Int(kGroup, L"MouseSpeedX", -1);
    profile.MouseSpeedY = file.Int(kGroup, L"MouseSpeedY", -1);
    profile.LedState2 = file.Int(kGroup, L"LedState2", -1);
    profile.FlashState2 = file.Int(kGroup, L"FlashState2", -1);
    profile.LedColor2 = file.Int(kGroup, L"LedColor2", 0);
    profile.ANGLE = file.Int(kGroup, L"ANGLE", -1);
    profile.DPIENABLE = file.Int(kGroup, L"DPIENABLE", -1);
    profile.SNIPERENABLE = file.Int(kGroup, L"SNIPERENABLE", -1);
    profile.SNIPERDPI = file.Int(kGroup, L"SNIPERDPI", -1);
    profile.SNIPERXDPI = file.Int(kGroup, L"SNIPERXDPI", -1);
    profile.SNIPERYDPI = file.Int(kGroup, L"SNIPERYDPI", -1);
    profile.LIFT = file.Int(kGroup, L"LIFT", -1);
    profile.DPI = file.Int(kGroup, L"DPI", -1);
    // A missing, damaged or wrongly sized structure leaves the stages all zero.
    memset(profile.DPIStageValue, 0, sizeof(profile.DPIStageValue));
    file.Struct(kGroup, L"DPIStageValue", profile.DPIStageValue, sizeof(profile.DPIStageValue));
}

// The profile of a list entry's name; a name with no usable file gives the read defaults and no name.
void ReadProfileByName(LPCWSTR name, _ProfileInfo& profile)
{
    CString path;
    if (GetProfileFilePath(name, path)) {
        ReadProfileFile(path, profile);
        return;
    }
    profile.CurrentProfileName[0] = 0;
    CStoreFile none;
    ReadProfileKeys(none, profile);
}

// SHCreateDirectoryExW wants no trailing backslash and creates every missing parent.
void CreateFolderTree(const CString& folder)
{
    CString path = folder;
    if (path.GetLength() > 0 && path[path.GetLength() - 1] == L'\\')
        path = path.Left(path.GetLength() - 1);
    SHCreateDirectoryExW(NULL, path, NULL);
}

}  // namespace

BOOL GetConfigFilePath(CString& path)
{
    return BuildStorePath(STORE_FOLDER_DEVICE, STORE_CONFIG_FILE, L"", path);
}

BOOL GetProfileFilePath(LPCWSTR name, CString& path)
{
    return BuildStorePath(STORE_FOLDER_PROFILES, name, kIniExtension, path);
}

BOOL GetEqualizerFilePath(LPCWSTR name, CString& path)
{
    return BuildStorePath(STORE_FOLDER_EQUALIZER, name, kIniExtension, path);
}

BOOL GetPictureFilePath(LPCWSTR name, CString& path)
{
    return BuildStorePath(STORE_FOLDER_PICTURES, name, L"", path);
}

void CreateDefaultFiles()
{
    CString config;
    if (!GetConfigFilePath(config))
        return;
    const bool firstRun = !FileExists(config);

    const CString data = DataFolder();
    const LPCWSTR folders[] = {STORE_FOLDER_MACROS, STORE_FOLDER_PROFILES, STORE_FOLDER_EQUALIZER, STORE_FOLDER_PICTURES};
    for (LPCWSTR folder : folders)
        CreateFolderTree(data + folder);

    if (!firstRun || !ModuleFolder()[0])
        return;
    for (int n = 1; n <= kStockPictureCount; ++n) {
        const CString picture = Numbered(L"Link picture-%d.jpg", n);
        const CString source = CString(ModuleFolder()) + kStockPictureFolder + picture;
        CString target;
        if (source.GetLength() < MAX_PATH && GetPictureFilePath(picture, target))
            CopyFileW(source, target, TRUE);
    }
}

void ReadSettings()
{
    _SettingBlock& block = g_SettingBlock;
    CStoreFile config = ConfigFile();
    block.Profile = config.Int(kSetting, L"Profile", 0);
    block.TrayEnabled = config.Int(kSetting, L"TrayEnabled", -1);
    block.MouseButtons = config.Int(kSetting, L"MouseButtons", -1);
    block.PollingRate = config.Int(kSetting, L"PollingRate", -1);

    if (GetEqListCount() == -1)
        SetEqListCount(0);
    if (GetProfileListCount() < 1)
        SetProfileListCount(1);

    const int entry = GetModeProfile(0);
    if (entry != -1) {
        _ProfileListItem item = {};
        GetProfileListItem(entry, item);
        ReadProfileByName(item.ProfileName, block.profile);
        return;
    }

    // No profile yet: the first list entry and its file come into being here.
    SetModeProfile(0, 0);
    _ProfileListItem first = {};
    CopyToField(first.ProfileName, Numbered(L"Profile %d", 1));
    first.LedColor = kFirstProfileLedColor;
    SetProfileListItem(0, first);
    CheckProfileData(TRUE, block.profile, 0);
    CString path;
    if (GetProfileFilePath(first.ProfileName, path))
        WriteProfileFile(path, block.profile);
    ReadProfileByName(first.ProfileName, block.profile);
}

void WriteSettings(const _SettingBlock& block)
{
    CStoreFile config = ConfigFile();
    config.WriteInt(kSetting, L"Profile", block.Profile);
    config.WriteInt(kSetting, L"TrayEnabled", block.TrayEnabled);
    config.WriteInt(kSetting, L"MouseButtons", block.MouseButtons);
    config.WriteInt(kSetting, L"PollingRate", block.PollingRate);

    int entry = GetModeProfile(0);
    if (entry == -1)
        entry = 0;
    const CString name = ListEntryName(kProfileList, entry);
    CString path;
    if (GetProfileFilePath(name, path))
        WriteProfileFile(path, block.profile);

    const CString manual = FieldText(block.profile.EqManualname);
    if (!manual.IsEmpty() && GetEqualizerFilePath(manual, path))
        WriteEqBands(path, block.profile);
}

int GetPlugState()
{
    return ConfigFile().Int(kSetting, L"Plug", 0);
}

int GetCurrentProfileIndex()
{
    return ConfigFile().Int(kSetting, L"Profile", 0);
}

int GetProfileListCount()
{
    return ListCount(kProfileList);
}

void SetProfileListCount(int count)
{
    WriteListCount(kProfileList, count);
}

int GetModeProfile(int mode)
{
    return ConfigFile().Int(L"ProfileData", Numbered(L"Mode_%d", mode + 1), -1);
}

void SetModeProfile(int mode, int entry)
{
    ConfigFile().WriteInt(L"ProfileData", Numbered(L"Mode_%d", mode + 1), entry);
}

void GetProfileListItem(int entry, _ProfileListItem& item)
{
    item = _ProfileListItem();
    item.index = entry;
    const CString name = ListEntryName(kProfileList, entry);
    CopyToField(item.ProfileName, name);

    CStoreFile file = ListFileOf(kProfileList, name);
    CopyToField(item.ProfileIcon, file.String(kGroup, L"ProfileIcon"));
    item.LedColor = file.Int(kGroup, L"LedColor", 0);
    item.LedColor2 = file.Int(kGroup, L"LedColor2", 0);
    ReadColourLists(file, item.LedBColor, item.Led2Color, item.Led5Color, item.Led7Color);
}

void SetProfileListItem(int entry, const _ProfileListItem& item)
{
    CStoreFile file = WriteListEntry(kProfileList, entry, FieldText(item.ProfileName));
    file.WriteString(kGroup, L"ProfileIcon", FieldText(item.ProfileIcon));
    file.WriteInt(kGroup, L"LedColor", item.LedColor);
    WriteColourLists(file, item.LedBColor, item.Led2Color, item.Led5Color, item.Led7Color);
}

void WriteProfileFile(LPCWSTR path, const _ProfileInfo& profile)
{
    CStoreFile file(path ? CString(path) : CString());
    WriteInts(file, kGroup, L"EqSlider%d", profile.EqSlider);
    file.WriteInt(kGroup, L"OvraSurrendSW", profile.OvraSurrendSW);
    file.WriteInt(kGroup, L"NoiseConcellationSW", profile.NoiseConcellationSW);
    file.WriteInt(kGroup, L"MicInValue", profile.MicInValue);
    file.WriteInt(kGroup, L"MonitorValue", profile.MonitorValue);
    file.WriteInt(kGroup, L"MonitorSW", profile.MonitorSW);
    const bool preset = profile.EqMode >= 1 && profile.EqMode <= EQ_PRESET_COUNT;
    file.WriteInt(kGroup, L"EqMode", preset ? profile.EqMode : EQ_MODE_MANUAL);
    file.WriteString(kGroup, L"EqManualname", FieldText(profile.EqManualname));
    file.WriteInt(kGroup, L"LedState1", profile.LedState1);
    file.WriteInt(kGroup, L"FlashState1", profile.FlashState1);
    file.WriteInt(kGroup, L"LedColor", profile.LedColor);
    file.WriteInt(kGroup, L"LedSpeed", profile.LedSpeed);
    WriteColourLists(file, profile.LedBColor, profile.Led2Color, profile.Led5Color, profile.Led7Color);
    file.WriteString(kGroup, L"ProfileIcon", FieldText(profile.ProfileIcon));
    file.WriteString(kGroup, L"CurrentProfileName", FieldText(profile.CurrentProfileName));
}

void ReadProfileFile(LPCWSTR path, _ProfileInfo& profile)
{
    const CString full = path ? CString(path) : CString();
    const int slash = std::max(full.ReverseFind(L'\\'), full.ReverseFind(L'/'));
    CString stem = full.Mid(slash + 1);
    const int dot = stem.ReverseFind(L'.');
    if (dot >= 0)
        stem = stem.Left(dot);
    CopyToField(profile.CurrentProfileName, stem);

    CStoreFile file(full);
    ReadProfileKeys(file, profile);
}

int GetEqListCount()
{
    return ListCount(kEqList);
}

void SetEqListCount(int count)
{
    WriteListCount(kEqList, count);
}

void GetEqListItem(int entry, _EqListItem& item)
{
    item = _EqListItem();
    item.EqualizerID = entry;
    const CString name = ListEntryName(kEqList, entry);
    CopyToField(item.EqualizerName, name);
    CStoreFile file = ListFileOf(kEqList, name);
    ReadInts(file, kGroup, L"EqSlider%d", item.EqSlider, -1);
}

void SetEqListItem(int entry, const _EqListItem& item)
{
    CStoreFile file = WriteListEntry(kEqList, entry, FieldText(item.EqualizerName));
    file.WriteInt(kGroup, L"EqualizerID", item.EqualizerID);
    WriteInts(file, kGroup, L"EqSlider%d", item.EqSlider);
}

void WriteEqBands(LPCWSTR path, const _ProfileInfo& profile)
{
    CStoreFile file(path ? CString(path) : CString());
    WriteInts(file, kGroup, L"EqSlider%d", profile.EqSlider);
}

void ReadEqBands(LPCWSTR path, _ProfileInfo& profile)
{
    CStoreFile file(path ? CString(path) : CString());
    ReadInts(file, kGroup, L"EqSlider%d", profile.EqSlider, -1);
}
