// The store routines over CIniFile. Every path is built by one routine that checks the name and
// the length first, so no name from a file or the user can point outside the store's folders.
#include "setting/store/ProfileStore.h"

#include "public/StoreFile.h"
#include "public/StoreText.h"
#include "setting/store/ProfileTables.h"
#include "setting/store/StoreFolders.h"

#include <shlobj.h>

#include <algorithm>
#include <cstring>

namespace {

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

CStoreFile ConfigFile()
{
    CString path;
    GetConfigFilePath(path);
    return CStoreFile(path);
}

int ListCount(const StoreListLayout& list)
{
    return ConfigFile().Int(list.countSection, list.countKey, -1);
}

void WriteListCount(const StoreListLayout& list, int count)
{
    ConfigFile().WriteInt(list.countSection, list.countKey, count);
}

CString ListEntryName(const StoreListLayout& list, int entry)
{
    return ConfigFile().String(Numbered(list.entrySection, entry), list.nameKey);
}

CStoreFile ListFileOf(const StoreListLayout& list, LPCWSTR name)
{
    CString path;
    BuildStorePath(list.folder, name, STORE_LIST_FILE_EXTENSION, path);
    return CStoreFile(path);
}

// Records the entry's id and name in config.ini and answers the entry's own file, where a new file
// starts with the name. A refused name records nothing and answers no file.
CStoreFile WriteListEntry(const StoreListLayout& list, int entry, const CString& name)
{
    CString path;
    if (!BuildStorePath(list.folder, name, STORE_LIST_FILE_EXTENSION, path))
        return CStoreFile();

    CStoreFile config = ConfigFile();
    const CString section = Numbered(list.entrySection, entry);
    config.WriteInt(section, list.idKey, entry);
    config.WriteString(section, list.nameKey, name);

    CStoreFile file(path);
    if (!FileExists(path))
        file.WriteString(STORE_SECTION_GROUP, list.fileNameKey, name);
    return file;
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
    ReadStoreKeys(none, STORE_SECTION_GROUP, kProfileFile, kProfileFields, profile);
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
    return BuildStorePath(STORE_FOLDER_PROFILES, name, STORE_LIST_FILE_EXTENSION, path);
}

BOOL GetEqualizerFilePath(LPCWSTR name, CString& path)
{
    return BuildStorePath(STORE_FOLDER_EQUALIZER, name, STORE_LIST_FILE_EXTENSION, path);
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
    const LPCWSTR folders[] = {STORE_FOLDER_MACROS, STORE_FOLDER_PROFILES, STORE_FOLDER_EQUALIZER,
                               STORE_FOLDER_PICTURES};
    for (LPCWSTR folder : folders)
        CreateFolderTree(data + folder);

    if (!firstRun || !ModuleFolder()[0])
        return;
    for (int n = 1; n <= STORE_STOCK_PICTURE_COUNT; ++n) {
        const CString picture = Numbered(STORE_STOCK_PICTURE, n);
        const CString source = CString(ModuleFolder()) + STORE_STOCK_PICTURE_FOLDER + picture;
        CString target;
        if (source.GetLength() < MAX_PATH && GetPictureFilePath(picture, target))
            CopyFileW(source, target, TRUE);
    }
}

void ReadSettings()
{
    _SettingBlock& block = g_SettingBlock;
    CStoreFile config = ConfigFile();
    ReadStoreKeys(config, STORE_SECTION_SETTING, kSettingFile, kSettingFields, block);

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
    CopyToField(first.ProfileName, Numbered(STORE_FIRST_PROFILE_NAME, 1));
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
    WriteStoreKeys(config, STORE_SECTION_SETTING, kSettingFile, kSettingFields, block);

    // The profile goes to the file of the list entry that bears its name (a listed one, or the one mode 0
    // reads it through), never to another entry's file: that would overwrite another profile, and an
    // unlisted file is never read.
    const LPCWSTR name = block.profile.CurrentProfileName;
    const int modeEntry = GetModeProfile(0);
    const bool own =
        FindProfileListEntry(name) != -1 || (modeEntry != -1 && ListEntryName(kProfileList, modeEntry) == name);
    CString path;
    if (own && GetProfileFilePath(name, path))
        WriteProfileFile(path, block.profile);

    if (StoreWritesManualCurve(block.profile.EqMode, block.profile.EqManualname)
        && GetEqualizerFilePath(block.profile.EqManualname, path))
        WriteEqBands(path, block.profile);
}

int GetPlugState()
{
    return ConfigFile().Int(STORE_SECTION_SETTING, STORE_KEY_PLUG, 0);
}

int GetCurrentProfileIndex()
{
    return ConfigFile().Int(STORE_SECTION_SETTING, STORE_KEY_PROFILE, 0);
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
    return ConfigFile().Int(STORE_SECTION_MODES, Numbered(STORE_KEY_MODE, mode + 1), -1);
}

void SetModeProfile(int mode, int entry)
{
    ConfigFile().WriteInt(STORE_SECTION_MODES, Numbered(STORE_KEY_MODE, mode + 1), entry);
}

void GetProfileListItem(int entry, _ProfileListItem& item)
{
    item = _ProfileListItem();
    item.index = entry;
    const CString name = ListEntryName(kProfileList, entry);
    CopyToField(item.ProfileName, name);

    CStoreFile file = ListFileOf(kProfileList, name);
    ReadStoreKeys(file, STORE_SECTION_GROUP, kProfileList.fileKeys, kProfileEntryFields, item);
}

void SetProfileListItem(int entry, const _ProfileListItem& item)
{
    CStoreFile file = WriteListEntry(kProfileList, entry, FieldText(item.ProfileName));
    WriteStoreKeys(file, STORE_SECTION_GROUP, kProfileList.fileKeys, kProfileEntryFields, item);
}

void WriteProfileFile(LPCWSTR path, const _ProfileInfo& profile)
{
    CStoreFile file(path ? CString(path) : CString());
    WriteStoreKeys(file, STORE_SECTION_GROUP, kProfileFile, kProfileFields, profile);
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
    ReadStoreKeys(file, STORE_SECTION_GROUP, kProfileFile, kProfileFields, profile);
}

int FindProfileListEntry(LPCWSTR name)
{
    const int count = ClampListCount(GetProfileListCount());
    for (int entry = 0; entry < count; ++entry) {
        if (ListEntryName(kProfileList, entry) == name)
            return entry;
    }
    return -1;
}

int ClampListCount(int count)
{
    return count < 0 ? 0 : count > LIST_CAPACITY ? LIST_CAPACITY : count;
}

int GetEqListCount()
{
    return ListCount(kEqList);
}

int LoadEqList()
{
    g_nEqListCount = ClampListCount(GetEqListCount());
    for (int entry = 0; entry < g_nEqListCount; ++entry)
        GetEqListItem(entry, g_EqList[entry]);
    return g_nEqListCount;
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
    ReadStoreKeys(file, STORE_SECTION_GROUP, kEqList.fileKeys, kEqEntryFields, item);
}

void SetEqListItem(int entry, const _EqListItem& item)
{
    CStoreFile file = WriteListEntry(kEqList, entry, FieldText(item.EqualizerName));
    WriteStoreKeys(file, STORE_SECTION_GROUP, kEqList.fileKeys, kEqEntryFields, item);
}

void WriteEqBands(LPCWSTR path, const _ProfileInfo& profile)
{
    CStoreFile file(path ? CString(path) : CString());
    WriteStoreKeys(file, STORE_SECTION_GROUP, kEqBandKeys, kProfileFields, profile);
}

void ReadEqBands(LPCWSTR path, _ProfileInfo& profile)
{
    CStoreFile file(path ? CString(path) : CString());
    ReadStoreKeys(file, STORE_SECTION_GROUP, kEqBandKeys, kProfileFields, profile);
}
