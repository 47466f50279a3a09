// Profile files, equaliser files and the list entries that name them.
#include "pelkohid_win8/ProfileFiles.h"

#include "pelkohid_win8/ServiceFolders.h"
#include "public/StoreFile.h"

#include <cstring>
#include <cwchar>

namespace {

constexpr WCHAR kGroup[] = L"GROUP";

CString SectionOf(int group)
{
    return group == 0 ? CString(L"GROUP0") : CString(kGroup);
}

CString Numbered(LPCWSTR format, int n)
{
    CString text;
    text.Format(format, n);
    return text;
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
    const int written = swprintf(buffer, MAX_PATH, L"%ls%ls%ls.ini", g_szDataFolder, folder, name);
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

// How config.ini lists the files of one kind: the entry's section and keys, and the name key a file
// the list creates starts with.
struct ListKind
{
    LPCWSTR folder;       // below the data folder
    LPCWSTR section;      // format with the entry's index
    LPCWSTR idKey;
    LPCWSTR nameKey;
    LPCWSTR currentKey;   // under [GROUP] of the file
};

constexpr ListKind kProfileList = {FOLDER_PROFILES, L"MyXlistIconInfo%d", L"ProfileID", L"ProfileName",
                                   L"CurrentProfileName"};
constexpr ListKind kEqList = {FOLDER_EQUALIZER, L"MyEQlistIconInfo%d", L"EqualizerID", L"EqualizerName",
                              L"CurrentEqualizerName"};

// The entry's name from config.ini, and file set to the file it names (no path for a refused name).
template <size_t N>
void ReadListEntry(const ListKind& kind, int index, WCHAR (&name)[N], CStoreFile& file)
{
    CStoreFile config(GetConfigPath());
    CopyText(name, config.String(Numbered(kind.section, index), kind.nameKey));
    CString path;
    BuildPath(kind.folder, name, path);
    file = CStoreFile(path);
}

// The entry's id and name into config.ini, and file set to the file it names; a file that did not
// exist starts with its name key. False, with nothing written, for a refused name.
bool WriteListEntry(const ListKind& kind, int index, LPCWSTR name, CStoreFile& file)
{
    CString path;
    if (!BuildPath(kind.folder, name, path))
        return false;
    CStoreFile config(GetConfigPath());
    const CString section = Numbered(kind.section, index);
    config.WriteInt(section, kind.idKey, index);
    config.WriteString(section, kind.nameKey, name);
    file = CStoreFile(path);
    if (!FileExists(path))
        file.WriteString(kGroup, kind.currentKey, name);
    return true;
}

// Walkers over keys that are read and written alike, in file order: visit(key, field, missing), where
// missing is what the key reads as when the file lacks it.

// The 18 colours of a list item or profile.
template <typename Record, typename Visit>
void ForEachListColour(Record& r, Visit visit)
{
    for (int i = 0; i < 4; ++i)
        visit(Numbered(L"LedBColor%d", i + 1), r.LedBColor[i], -1);
    for (int i = 0; i < 2; ++i)
        visit(Numbered(L"Led2Color%d", i + 1), r.Led2Color[i], -1);
    for (int i = 0; i < 5; ++i)
        visit(Numbered(L"Led5Color%d", i + 1), r.Led5Color[i], -1);
    for (int i = 0; i < 7; ++i)
        visit(Numbered(L"Led7Color%d", i + 1), r.Led7Color[i], -1);
}

// The headset switches and levels of a profile.
template <typename Profile, typename Visit>
void ForEachAudioKey(Profile& p, Visit visit)
{
    visit(L"OvraSurrendSW", p.OvraSurrendSW, -1);
    visit(L"NoiseConcellationSW", p.NoiseConcellationSW, -1);
    visit(L"MicInValue", p.MicInValue, -1);
    visit(L"MonitorValue", p.MonitorValue, -1);
    visit(L"MonitorSW", p.MonitorSW, -1);
}

// The first lighting effect of a profile, ahead of its colours.
template <typename Profile, typename Visit>
void ForEachLightingKey(Profile& p, Visit visit)
{
    visit(L"LedState1", p.LedState1, -1);
    visit(L"FlashState1", p.FlashState1, -1);
    visit(L"LedColor", p.LedColor, 0);
    visit(L"LedSpeed", p.LedSpeed, 0);
}

// The equaliser bands as "EqSlider1".."EqSlider<n>"; a missing band reads as -1.
void ReadBands(CStoreFile& file, int (&bands)[SERVICE_EQ_BANDS])
{
    for (int i = 0; i < SERVICE_EQ_BANDS; ++i)
        bands[i] = file.Int(kGroup, Numbered(L"EqSlider%d", i + 1), -1);
}

void WriteBands(CStoreFile& file, LPCWSTR section, const int (&bands)[SERVICE_EQ_BANDS])
{
    for (int i = 0; i < SERVICE_EQ_BANDS; ++i)
        file.WriteInt(section, Numbered(L"EqSlider%d", i + 1), bands[i]);
}

}  // namespace

CString GetConfigPath()
{
    CString path;
    path.Format(L"%ls%ls%ls", g_szDataFolder, FOLDER_DEVICE, FILE_CONFIG);
    return path;
}

BOOL GetProfilePath(LPCWSTR name, CString& path)
{
    return BuildPath(FOLDER_PROFILES, name, path);
}

BOOL GetEqualizerPath(LPCWSTR name, CString& path)
{
    return BuildPath(FOLDER_EQUALIZER, name, path);
}

void ReadProfileFile(_ProfileInfo& p, LPCWSTR path)
{
    WCHAR stem[_MAX_FNAME] = {};
    if (path && path[0])
        _wsplitpath_s(path, nullptr, 0, nullptr, 0, stem, _MAX_FNAME, nullptr, 0);
    CopyText(p.CurrentProfileName, stem);

    CStoreFile file(path ? CString(path) : CString());
    const auto read = [&](LPCWSTR key, int& value, int missing) { value = file.Int(kGroup, key, missing); };
    ReadBands(file, p.EqSlider);
    ForEachAudioKey(p, read);
    p.EqMode = file.Int(kGroup, L"EqMode", -1);
    CopyText(p.EqManualname, file.String(kGroup, L"EqManualname"));
    ForEachLightingKey(p, read);
    ForEachListColour(p, read);
    p.AccelerationEnabled = file.Int(kGroup, L"AccelerationEnabled", -1);
    p.XYSensitivityEnabled = file.Int(kGroup, L"XYSensitivityEnabled", -1);
    p.OFASensitivity = file.Int(kGroup, L"OFASensitivity", -1);
    p.MouseSpeedX = file.Int(kGroup, L"MouseSpeedX", -1);
    p.MouseSpeedY = file.Int(kGroup, L"MouseSpeedY", -1);
    p.LedState2 = file.Int(kGroup, L"LedState2", -1);
    p.FlashState2 = file.Int(kGroup, L"FlashState2", -1);
    p.LedColor2 = file.Int(kGroup, L"LedColor2", 0);
    p.ANGLE = file.Int(kGroup, L"ANGLE", -1);
    p.DPIENABLE = file.Int(kGroup, L"DPIENABLE", -1);
    p.SNIPERENABLE = file.Int(kGroup, L"SNIPERENABLE", -1);
    p.SNIPERDPI = file.Int(kGroup, L"SNIPERDPI", -1);
    p.SNIPERXDPI = file.Int(kGroup, L"SNIPERXDPI", -1);
    p.SNIPERYDPI = file.Int(kGroup, L"SNIPERYDPI", -1);
    p.LIFT = file.Int(kGroup, L"LIFT", -1);
    p.DPI = file.Int(kGroup, L"DPI", -1);
    CopyText(p.ProfileIcon, file.String(kGroup, L"ProfileIcon"));
    memset(p.DPIStageValue, 0, sizeof(p.DPIStageValue));
    file.Struct(kGroup, L"DPIStageValue", p.DPIStageValue, sizeof(p.DPIStageValue));
}

void WriteProfileFile(const _ProfileInfo& p, LPCWSTR path, int group)
{
    if (!path || !path[0])
        return;
    CStoreFile file(path ? CString(path) : CString());
    const CString section = SectionOf(group);
    const auto write = [&](LPCWSTR key, const int& value, int) { file.WriteInt(section, key, value); };
    WriteBands(file, section, p.EqSlider);
    ForEachAudioKey(p, write);
    const bool preset = p.EqMode >= 1 && p.EqMode <= SERVICE_EQ_PRESETS;
    file.WriteInt(section, L"EqMode", preset ? p.EqMode : SERVICE_EQ_MANUAL);
    file.WriteString(section, L"EqManualname", p.EqManualname);
    ForEachLightingKey(p, write);
    ForEachListColour(p, write);
    file.WriteString(section, L"ProfileIcon", p.ProfileIcon);
    file.WriteString(section, L"CurrentProfileName", p.CurrentProfileName);
}

void GetProfileListItem(int index, _ProfileListItem& item)
{
    memset(&item, 0, sizeof(item));
    item.index = index;
    CStoreFile file;
    ReadListEntry(kProfileList, index, item.ProfileName, file);
    CopyText(item.ProfileIcon, file.String(kGroup, L"ProfileIcon"));
    item.LedColor = file.Int(kGroup, L"LedColor", 0);
    item.LedColor2 = file.Int(kGroup, L"LedColor2", 0);
    ForEachListColour(item, [&](LPCWSTR key, int& value, int missing) { value = file.Int(kGroup, key, missing); });
}

void SetProfileListItem(int index, const _ProfileListItem& item)
{
    CStoreFile file;
    if (!WriteListEntry(kProfileList, index, item.ProfileName, file))
        return;
    file.WriteString(kGroup, L"ProfileIcon", item.ProfileIcon);
    file.WriteInt(kGroup, L"LedColor", item.LedColor);
    ForEachListColour(item, [&](LPCWSTR key, const int& value, int) { file.WriteInt(kGroup, key, value); });
}

void GetEqListItem(int index, _EqListItem& item)
{
    memset(&item, 0, sizeof(item));
    item.EqualizerID = index;
    CStoreFile file;
    ReadListEntry(kEqList, index, item.EqualizerName, file);
    ReadBands(file, item.EqSlider);
}

void SetEqListItem(int index, const _EqListItem& item)
{
    CStoreFile file;
    if (!WriteListEntry(kEqList, index, item.EqualizerName, file))
        return;
    file.WriteInt(kGroup, L"EqualizerID", item.EqualizerID);
    WriteBands(file, kGroup, item.EqSlider);
}

void WriteEqBands(const _ProfileInfo& p, LPCWSTR path, int /*group*/)
{
    if (!path || !path[0])
        return;
    CStoreFile file(path ? CString(path) : CString());
    WriteBands(file, kGroup, p.EqSlider);
}

void ReadEqBands(_ProfileInfo& p, LPCWSTR path)
{
    CStoreFile file(path ? CString(path) : CString());
    ReadBands(file, p.EqSlider);
}
