// Profile files, equaliser files and the list entries that name them.
#include "pelkohid_win8/ProfileFiles.h"

#include "pelkohid_win8/ServiceFolders.h"
#include "pelkohid_win8/ServiceTables.h"
#include "public/StoreFile.h"

#include <cstring>
#include <cwchar>

namespace {

CString Numbered(LPCWSTR format, int n)
{
    CString text;
    text.Format(format, n);
    return text;
}

CString SectionOf(int group)
{
    return group == 0 ? Numbered(STORE_SECTION_GROUP_NUMBER, 0) : CString(STORE_SECTION_GROUP);
}

template <size_t N>
void CopyText(WCHAR (&field)[N], LPCWSTR text)
{
    wcsncpy(field, text, N - 1);
    field[N - 1] = 0;
}

BOOL BuildPath(LPCWSTR folder, LPCWSTR name, CString& path)
{
    path.Empty();
    if (!IsStoreName(name, GetConfigPath()))
        return FALSE;
    WCHAR buffer[MAX_PATH];
    const int written =
        swprintf(buffer, MAX_PATH, L"%ls%ls%ls%ls", g_szDataFolder, folder, name, STORE_LIST_FILE_EXTENSION);
    if (written < 0 || written >= MAX_PATH)
        return FALSE;
    path = buffer;
    return TRUE;
}

bool FileExists(LPCWSTR path)
{
    const DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The entry's name from config.ini, and the file it names (no file for a refused name).
template <size_t N>
CStoreFile ReadListEntry(const StoreListLayout& list, int index, WCHAR (&name)[N])
{
    CStoreFile config(GetConfigPath());
    CopyText(name, config.String(Numbered(list.entrySection, index), list.nameKey));
    CString path;
    BuildPath(list.folder, name, path);
    return CStoreFile(path);
}

// The entry's id and name into config.ini, and the file it names; a file that did not exist starts
// with its name key. No file, with nothing written, for a refused name.
CStoreFile WriteListEntry(const StoreListLayout& list, int index, LPCWSTR name)
{
    CString path;
    if (!BuildPath(list.folder, name, path))
        return CStoreFile();
    CStoreFile config(GetConfigPath());
    const CString section = Numbered(list.entrySection, index);
    config.WriteInt(section, list.idKey, index);
    config.WriteString(section, list.nameKey, name);
    CStoreFile file(path);
    if (!FileExists(path))
        file.WriteString(STORE_SECTION_GROUP, list.fileNameKey, name);
    return file;
}

CStoreFile FileOf(LPCWSTR path)
{
    return CStoreFile(path ? CString(path) : CString());
}

}  // namespace

CString GetConfigPath()
{
    CString path;
    path.Format(L"%ls%ls%ls", g_szDataFolder, STORE_FOLDER_DEVICE, STORE_CONFIG_FILE);
    return path;
}

BOOL GetProfilePath(LPCWSTR name, CString& path)
{
    return BuildPath(STORE_FOLDER_PROFILES, name, path);
}

BOOL GetEqualizerPath(LPCWSTR name, CString& path)
{
    return BuildPath(STORE_FOLDER_EQUALIZER, name, path);
}

void ReadProfileFile(_ProfileInfo& p, LPCWSTR path)
{
    WCHAR stem[_MAX_FNAME] = {};
    if (path && path[0])
        _wsplitpath_s(path, nullptr, 0, nullptr, 0, stem, _MAX_FNAME, nullptr, 0);
    CopyText(p.CurrentProfileName, stem);

    CStoreFile file = FileOf(path);
    ReadStoreKeys(file, STORE_SECTION_GROUP, kProfileFile, kProfileFields, p);
}

void WriteProfileFile(const _ProfileInfo& p, LPCWSTR path, int group)
{
    CStoreFile file = FileOf(path);
    WriteStoreKeys(file, SectionOf(group), kProfileFile, kProfileFields, p);
}

void GetProfileListItem(int index, _ProfileListItem& item)
{
    memset(&item, 0, sizeof(item));
    item.index = index;
    CStoreFile file = ReadListEntry(kProfileList, index, item.ProfileName);
    ReadStoreKeys(file, STORE_SECTION_GROUP, kProfileList.fileKeys, kProfileEntryFields, item);
}

void SetProfileListItem(int index, const _ProfileListItem& item)
{
    CStoreFile file = WriteListEntry(kProfileList, index, item.ProfileName);
    WriteStoreKeys(file, STORE_SECTION_GROUP, kProfileList.fileKeys, kProfileEntryFields, item);
}

void GetEqListItem(int index, _EqListItem& item)
{
    memset(&item, 0, sizeof(item));
    item.EqualizerID = index;
    CStoreFile file = ReadListEntry(kEqList, index, item.EqualizerName);
    ReadStoreKeys(file, STORE_SECTION_GROUP, kEqList.fileKeys, kEqEntryFields, item);
}

void SetEqListItem(int index, const _EqListItem& item)
{
    CStoreFile file = WriteListEntry(kEqList, index, item.EqualizerName);
    WriteStoreKeys(file, STORE_SECTION_GROUP, kEqList.fileKeys, kEqEntryFields, item);
}

void WriteEqBands(const _ProfileInfo& p, LPCWSTR path, int /*group*/)
{
    CStoreFile file = FileOf(path);
    WriteStoreKeys(file, STORE_SECTION_GROUP, kEqBandKeys, kProfileFields, p);
}

void ReadEqBands(_ProfileInfo& p, LPCWSTR path)
{
    CStoreFile file = FileOf(path);
    ReadStoreKeys(file, STORE_SECTION_GROUP, kEqBandKeys, kProfileFields, p);
}

void WriteDpi(int value, LPCWSTR path, int group)
{
    CStoreFile(path).WriteInt(SectionOf(group), STORE_KEY_DPI, value);
}

void SetFunctionKey(int profile, int key, int value)
{
    CString path;
    path.Format(L"%s%s", g_szDataFolder, static_cast<LPCWSTR>(Numbered(STORE_FUNCTION_KEY_FILE, profile)));
    CStoreFile(path).WriteInt(STORE_SECTION_FUNCTION_KEYS, Numbered(STORE_KEY_FUNCTION_KEY, key), value);
}
