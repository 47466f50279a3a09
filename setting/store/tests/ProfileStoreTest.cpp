// The store files under a temporary data folder: the first run byte order of config.ini and the
// first profile file, round trips, the mode keys, damaged structures and refused names.
#include "public/IniFile.h"
#include "public/StoreText.h"
#include "setting/store/ProfileStore.h"
#include "setting/store/StoreFolders.h"
#include "tools/wintest/WinTest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using Keys = std::vector<std::pair<std::wstring, std::wstring>>;
using Sections = std::vector<std::pair<std::wstring, Keys>>;

// The file's sections and keys in file order, from its bytes (UTF-16 with a mark, else 8-bit text).
Sections ParseIni(const std::wstring& path)
{
    const std::string bytes = wintest::ReadFileBytes(path);
    std::wstring text;
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF
        && static_cast<unsigned char>(bytes[1]) == 0xFE) {
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            text += static_cast<wchar_t>(static_cast<unsigned char>(bytes[i])
                                         | (static_cast<unsigned char>(bytes[i + 1]) << 8));
    } else {
        for (char c : bytes)
            text += static_cast<wchar_t>(static_cast<unsigned char>(c));
    }
    Sections sections;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos)
            end = text.size();
        std::wstring line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == L'\r')
            line.pop_back();
        if (line.empty())
            continue;
        if (line.front() == L'[' && line.back() == L']') {
            sections.push_back({line.substr(1, line.size() - 2), Keys()});
        } else if (!sections.empty()) {
            const size_t equals = line.find(L'=');
            sections.back().second.push_back(
                {line.substr(0, equals), equals == std::wstring::npos ? L"" : line.substr(equals + 1)});
        }
    }
    return sections;
}

bool Exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Every file below folder, with its content, so a test can tell that none was touched.
void Snapshot(const std::wstring& folder, std::vector<std::pair<std::wstring, std::string>>& files)
{
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((folder + L"*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..")
            continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            Snapshot(folder + name + L"\\", files);
        else
            files.push_back({folder + name, wintest::ReadFileBytes(folder + name)});
    } while (FindNextFileW(find, &found));
    FindClose(find);
}

std::wstring g_appDataForTest;

BOOL TestAppDataFolder(LPWSTR path)
{
    if (g_appDataForTest.empty() || g_appDataForTest.size() >= MAX_PATH)
        return FALSE;
    wcscpy(path, g_appDataForTest.c_str());
    return TRUE;
}

class ProfileStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_root = wintest::MakeTempFolder(L"store");
        ASSERT_FALSE(m_root.empty());
        m_module = m_root + L"Module\\";
        const std::wstring stock = m_module + L"skins\\Profie_Image\\";
        ASSERT_TRUE(CreateDirectoryW(m_module.c_str(), NULL));
        ASSERT_TRUE(CreateDirectoryW((m_module + L"skins").c_str(), NULL));
        ASSERT_TRUE(CreateDirectoryW(stock.c_str(), NULL));
        for (int n = 1; n <= 4; ++n)
            ASSERT_TRUE(wintest::WriteFileBytes(stock + PictureName(n), "picture " + std::to_string(n)));
        g_appDataForTest = m_root + L"AppData";
        ASSERT_TRUE(CreateDirectoryW(g_appDataForTest.c_str(), NULL));

        SetAppDataFolderSource(TestAppDataFolder);
        SetModuleFolder(m_module.c_str());
        GetDataFolder();
        m_data = DataFolder();
        ASSERT_EQ(m_data, g_appDataForTest + L"\\KALVOR QEV SYSTEM\\");
        ResetSettingBlock();
    }

    void TearDown() override
    {
        SetAppDataFolderSource(NULL);
        g_appDataForTest.clear();
        wintest::RemoveTree(m_root);
    }

    static std::wstring PictureName(int n) { return L"Link picture-" + std::to_wstring(n) + L".jpg"; }
    std::wstring Config() const { return m_data + L"VELMARO PRO\\config.ini"; }
    std::wstring ProfileFile(const std::wstring& name) const
    {
        return m_data + L"VELMARO PRO\\Profiles\\" + name + L".ini";
    }
    std::wstring EqFile(const std::wstring& name) const
    {
        return m_data + L"VELMARO PRO\\Equalizer\\" + name + L".ini";
    }

    void FirstRun()
    {
        CreateDefaultFiles();
        ResetSettingBlock();
        ReadSettings();
    }

    std::wstring m_root;
    std::wstring m_module;
    std::wstring m_data;
};

// The defaults as the store's description gives them.
const int kPresetOne[EQ_BAND_COUNT] = {13, 9, 18, 23, 21, 16, 11, 8, 11, 15};
const int kColoursB[4] = {0x2B6DE0, 0x5C9032, 0x2B24C9, 0xAA6E20};
const int kColours2[2] = {0x2B6DE0, 0xC4902F};
const int kColours5[5] = {0x2B6DE0, 0x863E6F, 0xC4902F, 0x2B24C9, 0x5C9032};
const int kColours7[7] = {0x2B6DE0, 0x5C9032, 0x45D6E7, 0xC4902F, 0x863E6F, 0x2B24C9, 0x71362E};

Keys ColourKeys(const int (&b)[4], const int (&two)[2], const int (&five)[5], const int (&seven)[7])
{
    Keys keys;
    for (int i = 0; i < 4; ++i)
        keys.push_back({L"LedBColor" + std::to_wstring(i + 1), std::to_wstring(b[i])});
    for (int i = 0; i < 2; ++i)
        keys.push_back({L"Led2Color" + std::to_wstring(i + 1), std::to_wstring(two[i])});
    for (int i = 0; i < 5; ++i)
        keys.push_back({L"Led5Color" + std::to_wstring(i + 1), std::to_wstring(five[i])});
    for (int i = 0; i < 7; ++i)
        keys.push_back({L"Led7Color" + std::to_wstring(i + 1), std::to_wstring(seven[i])});
    return keys;
}

TEST_F(ProfileStoreTest, FirstRunCreatesTheStoreInItsExactForm)
{
    FirstRun();

    for (LPCWSTR folder :
         {L"Macros", L"VELMARO PRO\\Profiles", L"VELMARO PRO\\Equalizer", L"VELMARO PRO\\Skin\\Profile"})
        EXPECT_TRUE(Exists(m_data + folder)) << std::string(folder, folder + wcslen(folder));
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(wintest::ReadFileBytes(m_data + L"VELMARO PRO\\Skin\\Profile\\" + PictureName(n)),
                  "picture " + std::to_string(n));

    const Sections expectedConfig = {
        {L"MyEQlistNumber", {{L"EQTotalListNumber", L"0"}}},
        {L"MyXlistNumber", {{L"TotalListNumber", L"1"}}},
        {L"ProfileData", {{L"Mode_1", L"0"}}},
        {L"MyXlistIconInfo0", {{L"ProfileID", L"0"}, {L"ProfileName", L"Profile 1"}}},
    };
    EXPECT_EQ(ParseIni(Config()), expectedConfig);

    // The list entry creates the file (name, picture, colours); the profile write then fills the
    // present keys in place and appends the rest.
    Keys group = {{L"CurrentProfileName", L""}, {L"ProfileIcon", L""}, {L"LedColor", L"30975"}};
    for (const auto& key : ColourKeys(kColoursB, kColours2, kColours5, kColours7))
        group.push_back(key);
    for (int i = 0; i < EQ_BAND_COUNT; ++i)
        group.push_back({L"EqSlider" + std::to_wstring(i + 1), std::to_wstring(kPresetOne[i])});
    const Keys tail = {{L"OvraSurrendSW", L"1"}, {L"NoiseConcellationSW", L"0"}, {L"MicInValue", L"70"},
                       {L"MonitorValue", L"70"}, {L"MonitorSW", L"0"},           {L"EqMode", L"1"},
                       {L"EqManualname", L""},   {L"LedState1", L"1"},           {L"FlashState1", L"0"},
                       {L"LedSpeed", L"5"}};
    group.insert(group.end(), tail.begin(), tail.end());
    EXPECT_EQ(ParseIni(ProfileFile(L"Profile 1")), Sections({{L"GROUP", group}}));

    std::vector<std::pair<std::wstring, std::string>> files;
    Snapshot(m_data, files);
    EXPECT_EQ(files.size(), 6u) << "config.ini, the profile file and four pictures";

    EXPECT_STREQ(g_SettingBlock.profile.CurrentProfileName, L"Profile 1");
    EXPECT_EQ(g_SettingBlock.Profile, 0);
    EXPECT_EQ(g_SettingBlock.TrayEnabled, -1);
    EXPECT_EQ(g_SettingBlock.MouseButtons, -1);
    EXPECT_EQ(g_SettingBlock.PollingRate, -1);
}

TEST_F(ProfileStoreTest, LaterStartsRestoreFoldersButCopyNoPicture)
{
    FirstRun();
    const std::wstring pictures = m_data + L"VELMARO PRO\\Skin\\Profile\\";
    ASSERT_TRUE(DeleteFileW((pictures + PictureName(2)).c_str()));
    ASSERT_TRUE(wintest::WriteFileBytes(pictures + PictureName(3), "user's own"));
    wintest::RemoveTree(m_data + L"VELMARO PRO\\Profiles\\");

    CreateDefaultFiles();
    EXPECT_FALSE(Exists(pictures + PictureName(2)));
    EXPECT_EQ(wintest::ReadFileBytes(pictures + PictureName(3)), "user's own");
    ASSERT_TRUE(Exists(m_data + L"VELMARO PRO\\Profiles"));

    // With the folder back, saving the current profile works again.
    g_SettingBlock.profile.MicInValue = 33;
    WriteSettings(g_SettingBlock);
    CIniFile profile(ProfileFile(L"Profile 1").c_str());
    EXPECT_EQ(static_cast<int>(profile.GetInt(L"GROUP", L"MicInValue", -1)), 33);

    // Without config.ini the pictures are copied again, never over an existing one.
    ASSERT_TRUE(DeleteFileW(Config().c_str()));
    CreateDefaultFiles();
    EXPECT_EQ(wintest::ReadFileBytes(pictures + PictureName(2)), "picture 2");
    EXPECT_EQ(wintest::ReadFileBytes(pictures + PictureName(3)), "user's own");
}

TEST_F(ProfileStoreTest, SettingsAndProfileRoundTrip)
{
    FirstRun();
    _SettingBlock block = g_SettingBlock;
    block.Profile = 3;
    block.TrayEnabled = 0;
    block.MouseButtons = 5;
    block.PollingRate = 1;
    _ProfileInfo& p = block.profile;
    for (int i = 0; i < EQ_BAND_COUNT; ++i)
        p.EqSlider[i] = 30 - i;
    p.OvraSurrendSW = 0;
    p.NoiseConcellationSW = 1;
    p.MicInValue = 12;
    p.MonitorValue = 34;
    p.MonitorSW = 1;
    p.EqMode = 0;  // neither a preset nor the manual curve: stored as the manual curve
    wcscpy(p.EqManualname, L"Night");
    p.LedState1 = 4;
    p.FlashState1 = 2;
    p.LedColor = 0x123456;
    p.LedSpeed = -3;
    p.LedBColor[3] = 1;
    p.Led2Color[1] = 2;
    p.Led5Color[4] = 3;
    p.Led7Color[6] = 4;
    wcscpy(p.ProfileIcon, L"Link picture-2.jpg");
    WriteSettings(block);
    WritePrivateProfileStringW(L"GROUP", L"CurrentProfileName", L"Some other name", ProfileFile(L"Profile 1").c_str());

    CIniFile config(Config().c_str());
    EXPECT_EQ(static_cast<int>(config.GetInt(L"Setting", L"Profile", -1)), 3);
    EXPECT_EQ(ParseIni(Config()).back().first, L"Setting");
    EXPECT_EQ(ParseIni(EqFile(L"Night")),
              Sections({{L"GROUP",
                         {{L"EqSlider1", L"30"},
                          {L"EqSlider2", L"29"},
                          {L"EqSlider3", L"28"},
                          {L"EqSlider4", L"27"},
                          {L"EqSlider5", L"26"},
                          {L"EqSlider6", L"25"},
                          {L"EqSlider7", L"24"},
                          {L"EqSlider8", L"23"},
                          {L"EqSlider9", L"22"},
                          {L"EqSlider10", L"21"}}}}));

    ResetSettingBlock();
    ReadSettings();
    const _ProfileInfo& r = g_SettingBlock.profile;
    EXPECT_EQ(g_SettingBlock.Profile, 3);
    EXPECT_EQ(g_SettingBlock.TrayEnabled, 0);
    EXPECT_EQ(g_SettingBlock.MouseButtons, 5);
    EXPECT_EQ(g_SettingBlock.PollingRate, 1);
    EXPECT_EQ(memcmp(r.EqSlider, p.EqSlider, sizeof(p.EqSlider)), 0);
    EXPECT_EQ(r.OvraSurrendSW, 0);
    EXPECT_EQ(r.NoiseConcellationSW, 1);
    EXPECT_EQ(r.MicInValue, 12);
    EXPECT_EQ(r.MonitorValue, 34);
    EXPECT_EQ(r.MonitorSW, 1);
    EXPECT_EQ(r.EqMode, EQ_MODE_MANUAL);
    EXPECT_STREQ(r.EqManualname, L"Night");
    EXPECT_EQ(r.LedState1, 4);
    EXPECT_EQ(r.FlashState1, 2);
    EXPECT_EQ(r.LedColor, 0x123456);
    EXPECT_EQ(r.LedSpeed, -3);
    EXPECT_EQ(memcmp(r.LedBColor, p.LedBColor, sizeof(p.LedBColor)), 0);
    EXPECT_EQ(memcmp(r.Led2Color, p.Led2Color, sizeof(p.Led2Color)), 0);
    EXPECT_EQ(memcmp(r.Led5Color, p.Led5Color, sizeof(p.Led5Color)), 0);
    EXPECT_EQ(memcmp(r.Led7Color, p.Led7Color, sizeof(p.Led7Color)), 0);
    EXPECT_STREQ(r.ProfileIcon, L"Link picture-2.jpg");
    // The display name is the file's stem, whatever the file says.
    EXPECT_STREQ(r.CurrentProfileName, L"Profile 1");
    // Keys no writer stores read as their defaults.
    EXPECT_EQ(r.AccelerationEnabled, -1);
    EXPECT_EQ(r.SNIPERDPI, -1);
    EXPECT_EQ(r.LedColor2, 0);
    EXPECT_EQ(r.DPIStageValue[0].x, 0);
}

// Two faults of the writer: it wrote the profile through mode 0's entry, so a profile picked while another
// mode was current overwrote the other profile's file; and it wrote the bands over the named preset in
// every mode, so a fixed preset curve replaced the user's preset.
TEST_F(ProfileStoreTest, WriterKeepsToTheProfilesOwnFileAndTheManualMode)
{
    FirstRun();
    _ProfileListItem second = {};
    CopyToField(second.ProfileName, L"Second");
    SetProfileListItem(1, second);
    SetProfileListCount(2);
    _EqListItem rock = {};
    CopyToField(rock.EqualizerName, L"Rock");
    for (int& step : rock.EqSlider)
        step = 33;
    SetEqListItem(0, rock);
    SetEqListCount(1);
    const std::string first = wintest::ReadFileBytes(ProfileFile(L"Profile 1"));
    const std::string preset = wintest::ReadFileBytes(EqFile(L"Rock"));

    struct Row
    {
        const char* name;
        LPCWSTR profile;
        int eqMode;
        bool secondWritten, presetWritten;
    };
    const Row rows[] = {
        {"a listed profile in a preset mode", L"Second", 4, true, false},
        {"an unlisted name", L"Gone", 4, false, false},
        {"the manual mode", L"Second", EQ_MODE_MANUAL, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DeleteFileW(ProfileFile(L"Second").c_str());
        ASSERT_TRUE(wintest::WriteFileBytes(EqFile(L"Rock"), preset));
        _SettingBlock block = g_SettingBlock;
        CopyToField(block.profile.CurrentProfileName, row.profile);
        CopyToField(block.profile.EqManualname, L"Rock");
        block.profile.EqMode = row.eqMode;
        block.profile.MicInValue = 61;
        for (int& step : block.profile.EqSlider)
            step = 20;
        WriteSettings(block);
        EXPECT_EQ(wintest::ReadFileBytes(ProfileFile(L"Profile 1")), first);
        EXPECT_EQ(Exists(ProfileFile(L"Second")), row.secondWritten);
        EXPECT_FALSE(Exists(ProfileFile(L"Gone")));
        CIniFile curve(EqFile(L"Rock").c_str());
        EXPECT_EQ(static_cast<int>(curve.GetInt(L"GROUP", L"EqSlider1", -1)), row.presetWritten ? 20 : 33);
    }
}

TEST_F(ProfileStoreTest, EqListRefillsWithinItsCapacity)
{
    CreateDefaultFiles();
    _EqListItem item = {};
    CopyToField(item.EqualizerName, L"Flat");
    SetEqListItem(0, item);
    const struct
    {
        int stored, loaded;
    } rows[] = {{-1, 0}, {-7, 0}, {1, 1}, {5000, LIST_CAPACITY}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.stored);
        SetEqListCount(row.stored);
        g_nEqListCount = 123;
        EXPECT_EQ(LoadEqList(), row.loaded);
        EXPECT_EQ(g_nEqListCount, row.loaded);
    }
    EXPECT_STREQ(g_EqList[0].EqualizerName, L"Flat");
}

TEST_F(ProfileStoreTest, EmptyProfileFileRepairsToDefaultsButBlackLights)
{
    CreateDefaultFiles();
    _ProfileInfo profile;
    memset(&profile, 0x11, sizeof(profile));
    ReadProfileFile(ProfileFile(L"Nothing here").c_str(), profile);
    EXPECT_STREQ(profile.CurrentProfileName, L"Nothing here");
    EXPECT_EQ(profile.EqSlider[0], -1);
    EXPECT_EQ(profile.ProfileIcon[0], 0);
    EXPECT_EQ(profile.KeyAssign[0].parameter, 0x11111111) << "key assignments keep what they held";

    CheckProfileData(FALSE, profile, 0);
    _ProfileInfo expected = profile;
    CheckProfileData(TRUE, expected, 0);
    memcpy(expected.KeyAssign, profile.KeyAssign, sizeof(expected.KeyAssign));
    expected.LedColor = 0;
    expected.LedColor2 = 0;
    EXPECT_EQ(CompareProfiles(profile, expected), 0);
    EXPECT_EQ(profile.LedColor, 0);
    EXPECT_EQ(profile.LedSpeed, 5);
    EXPECT_EQ(profile.MicInValue, 70);
    EXPECT_EQ(memcmp(profile.EqSlider, kPresetOne, sizeof(profile.EqSlider)), 0);
}

TEST_F(ProfileStoreTest, ProfileListEntries)
{
    FirstRun();
    _ProfileListItem item = {};
    wcscpy(item.ProfileName, L"Racing");
    wcscpy(item.ProfileIcon, L"car.jpg");
    item.LedColor = 0xFF;
    item.LedColor2 = 0xEE;  // not the list entry's to write
    item.Led7Color[6] = 77;
    SetProfileListItem(1, item);
    SetProfileListCount(2);

    CIniFile racing(ProfileFile(L"Racing").c_str());
    EXPECT_EQ(racing.GetString(L"GROUP", L"CurrentProfileName", L"?"), CString(L"Racing"));
    racing.WriteString(L"GROUP", L"CurrentProfileName", L"Renamed inside");
    item.LedColor = 0xAB;
    SetProfileListItem(1, item);
    EXPECT_EQ(racing.GetString(L"GROUP", L"CurrentProfileName", L"?"), CString(L"Renamed inside"));

    _ProfileListItem read;
    memset(&read, 0x22, sizeof(read));
    GetProfileListItem(1, read);
    EXPECT_EQ(read.index, 1);
    EXPECT_STREQ(read.ProfileName, L"Racing");
    EXPECT_STREQ(read.ProfileIcon, L"car.jpg");
    EXPECT_EQ(read.LedColor, 0xAB);
    EXPECT_EQ(read.LedColor2, 0);
    EXPECT_EQ(read.Led7Color[6], 77);
    EXPECT_EQ(GetProfileListCount(), 2);

    // An entry that does not exist: empty name, and its colours are the read defaults.
    GetProfileListItem(5, read);
    EXPECT_EQ(read.ProfileName[0], 0);
    EXPECT_EQ(read.LedColor, 0);
    EXPECT_EQ(read.LedBColor[0], -1);
    EXPECT_FALSE(Exists(ProfileFile(L"")));
}

TEST_F(ProfileStoreTest, EqualiserEntriesRoundTrip)
{
    CreateDefaultFiles();
    _EqListItem item = {};
    wcscpy(item.EqualizerName, L"Rock");
    item.EqualizerID = 2;
    for (int i = 0; i < EQ_BAND_COUNT; ++i)
        item.EqSlider[i] = i * 4;
    SetEqListItem(2, item);
    SetEqListCount(3);

    Keys keys = {{L"CurrentEqualizerName", L"Rock"}, {L"EqualizerID", L"2"}};
    for (int i = 0; i < EQ_BAND_COUNT; ++i)
        keys.push_back({L"EqSlider" + std::to_wstring(i + 1), std::to_wstring(i * 4)});
    EXPECT_EQ(ParseIni(EqFile(L"Rock")), Sections({{L"GROUP", keys}}));

    _EqListItem read;
    memset(&read, 0x33, sizeof(read));
    GetEqListItem(2, read);
    EXPECT_STREQ(read.EqualizerName, L"Rock");
    EXPECT_EQ(read.EqualizerID, 2);
    EXPECT_EQ(memcmp(read.EqSlider, item.EqSlider, sizeof(item.EqSlider)), 0);
    EXPECT_EQ(GetEqListCount(), 3);

    _ProfileInfo profile = {};
    ReadEqBands(EqFile(L"Rock").c_str(), profile);
    EXPECT_EQ(profile.EqSlider[9], 36);
    profile.EqSlider[9] = 40;
    WriteEqBands(EqFile(L"Rock").c_str(), profile);
    GetEqListItem(2, read);
    EXPECT_EQ(read.EqSlider[9], 40);
    ReadEqBands(EqFile(L"Absent").c_str(), profile);
    EXPECT_EQ(profile.EqSlider[0], -1);
}

TEST_F(ProfileStoreTest, ModeKeysAreOneBased)
{
    CreateDefaultFiles();
    EXPECT_EQ(GetModeProfile(0), -1);
    SetModeProfile(2, 7);
    SetModeProfile(0, 4);
    EXPECT_EQ(ParseIni(Config()), Sections({{L"ProfileData", {{L"Mode_3", L"7"}, {L"Mode_1", L"4"}}}}));
    EXPECT_EQ(GetModeProfile(2), 7);
    EXPECT_EQ(GetModeProfile(0), 4);
    EXPECT_EQ(GetModeProfile(1), -1);
}

TEST_F(ProfileStoreTest, DamagedDpiStagesReadAsZeros)
{
    CreateDefaultFiles();
    const std::wstring path = ProfileFile(L"Mouse");
    _DPIStage stages[DPI_STAGE_COUNT];
    for (int i = 0; i < DPI_STAGE_COUNT; ++i)
        stages[i] = {1, 10 * (i + 1), 20 * (i + 1)};
    CIniFile ini(path.c_str());
    ASSERT_TRUE(ini.WriteStruct(L"GROUP", L"DPIStageValue", stages, sizeof(stages)));

    _ProfileInfo profile = {};
    ReadProfileFile(path.c_str(), profile);
    ASSERT_EQ(profile.DPIStageValue[6].y, 140) << "an intact structure reads back";

    const CString stored = ini.GetString(L"GROUP", L"DPIStageValue", L"");
    ASSERT_EQ(stored.GetLength(), 170);
    const WCHAR last = stored[169];
    const CString badChecksum = stored.Left(169) + (last == L'0' ? L'1' : L'0');
    const CString struct85 = stored.Left(168) + L"00" + stored.Right(2);
    for (const CString& value : {badChecksum, struct85, CString(L"zz")}) {
        SCOPED_TRACE(std::string(value.GetString(), value.GetString() + value.GetLength()));
        ini.WriteString(L"GROUP", L"DPIStageValue", value);
        memset(profile.DPIStageValue, 0x44, sizeof(profile.DPIStageValue));
        ReadProfileFile(path.c_str(), profile);
        for (const _DPIStage& stage : profile.DPIStageValue) {
            EXPECT_EQ(stage.enabled, 0);
            EXPECT_EQ(stage.x, 0);
            EXPECT_EQ(stage.y, 0);
        }
    }
}

TEST_F(ProfileStoreTest, HostileNamesTouchNothingOutsideTheStore)
{
    FirstRun();
    // Files a hostile name would reach: beside the store and beside the data folder.
    const std::string planted = "[GROUP]\r\nLedColor=5\r\nEqSlider1=3\r\nProfileIcon=evil.jpg\r\n";
    ASSERT_TRUE(wintest::WriteFileBytes(m_data + L"outside.ini", planted));
    ASSERT_TRUE(wintest::WriteFileBytes(m_root + L"outside.ini", planted));
    std::vector<std::pair<std::wstring, std::string>> before;
    Snapshot(m_root, before);
    const std::wstring longName(240, L'x');
    const LPCWSTR names[] = {L"..\\outside",  L"..\\..\\..\\outside", L"C:outside", L"sub/../../outside", L"*", L"",
                             longName.c_str()};

    for (LPCWSTR name : names) {
        SCOPED_TRACE(std::string(name, name + wcslen(name)));
        CIniFile config(Config().c_str());
        config.WriteString(L"MyXlistIconInfo0", L"ProfileName", name);
        config.WriteString(L"MyEQlistIconInfo0", L"EqualizerName", name);
        std::vector<std::pair<std::wstring, std::string>> start;
        Snapshot(m_root, start);

        // Reads give the defaults.
        ResetSettingBlock();
        ReadSettings();
        EXPECT_EQ(g_SettingBlock.profile.LedColor, 0);
        EXPECT_EQ(g_SettingBlock.profile.EqSlider[0], -1);
        EXPECT_EQ(g_SettingBlock.profile.ProfileIcon[0], 0);
        EXPECT_EQ(g_SettingBlock.profile.CurrentProfileName[0], 0);
        _ProfileListItem item;
        GetProfileListItem(0, item);
        EXPECT_EQ(item.LedColor, 0);
        _EqListItem eq;
        GetEqListItem(0, eq);
        EXPECT_EQ(eq.EqSlider[0], -1);

        // Writes of the profile, the manual curve and list entries by that name are skipped.
        CheckProfileData(TRUE, g_SettingBlock.profile, 0);
        // A name longer than the field would be cut into another, harmless name.
        if (wcslen(name) < EQ_MANUAL_NAME_CHARS)
            CopyToField(g_SettingBlock.profile.EqManualname, name);
        WriteSettings(g_SettingBlock);
        wcsncpy(item.ProfileName, name, STORE_NAME_CHARS - 1);
        SetProfileListItem(3, item);
        wcsncpy(eq.EqualizerName, name, STORE_NAME_CHARS - 1);
        SetEqListItem(3, eq);

        std::vector<std::pair<std::wstring, std::string>> after;
        Snapshot(m_root, after);
        // config.ini takes the [Setting] values; nothing else changes.
        ASSERT_EQ(after.size(), start.size());
        for (size_t i = 0; i < after.size(); ++i) {
            if (after[i].first != Config()) {
                EXPECT_EQ(after[i], start[i]);
            }
        }
        const Sections config0 = ParseIni(Config());
        for (const auto& section : config0)
            EXPECT_TRUE(section.first != L"MyXlistIconInfo3" && section.first != L"MyEQlistIconInfo3");

        CString path;
        EXPECT_FALSE(GetProfileFilePath(name, path));
        EXPECT_TRUE(path.IsEmpty());
    }
    EXPECT_EQ(wintest::ReadFileBytes(m_data + L"outside.ini"), planted);
    EXPECT_EQ(wintest::ReadFileBytes(m_root + L"outside.ini"), planted);
}

// Outside the ANSI code page the tests run under.
const LPCWSTR kWideName = L"\u00C7al\u0131\u015Fma \u914D\u7F6E";

TEST_F(ProfileStoreTest, NamesOutsideTheAnsiCodePageRoundTrip)
{
    FirstRun();
    EXPECT_EQ(wintest::ReadFileBytes(Config()).substr(0, 2), "\xFF\xFE");
    EXPECT_EQ(wintest::ReadFileBytes(ProfileFile(L"Profile 1")).substr(0, 2), "\xFF\xFE");

    _ProfileListItem item = {};
    CopyToField(item.ProfileName, kWideName);
    item.LedColor = 0x42;
    SetProfileListItem(1, item);
    SetModeProfile(0, 1);
    ResetSettingBlock();
    ReadSettings();
    _SettingBlock block = g_SettingBlock;
    CopyToField(block.profile.EqManualname, kWideName);
    block.profile.EqMode = EQ_MODE_MANUAL;  // the curve file is written in the manual mode only
    block.profile.MicInValue = 21;
    WriteSettings(block);

    ResetSettingBlock();
    ReadSettings();
    EXPECT_STREQ(g_SettingBlock.profile.CurrentProfileName, kWideName);
    EXPECT_STREQ(g_SettingBlock.profile.EqManualname, kWideName);
    EXPECT_EQ(g_SettingBlock.profile.MicInValue, 21);
    _ProfileListItem read;
    GetProfileListItem(1, read);
    EXPECT_STREQ(read.ProfileName, kWideName);
    EXPECT_EQ(read.LedColor, 0x42);
    CIniFile file(ProfileFile(kWideName).c_str());
    EXPECT_EQ(file.GetString(L"GROUP", L"CurrentProfileName", L""), CString(kWideName));
    EXPECT_TRUE(Exists(EqFile(kWideName)));
}

TEST_F(ProfileStoreTest, AnOlderAnsiStoreRefusesNamesItCannotHold)
{
    CreateDefaultFiles();
    const std::string ansiConfig = "[MyXlistNumber]\r\nTotalListNumber=1\r\n[ProfileData]\r\nMode_1=0\r\n"
                                   "[MyXlistIconInfo0]\r\nProfileID=0\r\nProfileName=Profile 1\r\n";
    ASSERT_TRUE(wintest::WriteFileBytes(Config(), ansiConfig));
    std::vector<std::pair<std::wstring, std::string>> before;
    Snapshot(m_data, before);

    CString path;
    EXPECT_FALSE(GetProfileFilePath(kWideName, path));
    EXPECT_FALSE(GetEqualizerFilePath(kWideName, path));
    _ProfileListItem item = {};
    CopyToField(item.ProfileName, kWideName);
    SetProfileListItem(1, item);
    _EqListItem eq = {};
    CopyToField(eq.EqualizerName, kWideName);
    SetEqListItem(1, eq);

    std::vector<std::pair<std::wstring, std::string>> after;
    Snapshot(m_data, after);
    EXPECT_EQ(after, before);
    // A name the code page holds is still stored, and the file keeps its 8-bit form.
    CopyToField(item.ProfileName, L"Caf\u00E9");
    SetProfileListItem(1, item);
    EXPECT_TRUE(Exists(ProfileFile(L"Caf\u00E9")));
    EXPECT_NE(wintest::ReadFileBytes(Config()).substr(0, 2), "\xFF\xFE");
}

TEST_F(ProfileStoreTest, WithoutTheShellFolderTheStoreLivesInTheModuleFolder)
{
    const std::wstring tooLong = m_root + std::wstring(MAX_PATH - 10 - m_root.size(), L'a');
    for (const std::wstring& appData : {std::wstring(), tooLong}) {
        SCOPED_TRACE(appData.size());
        g_appDataForTest = appData;
        GetDataFolder();
        EXPECT_STREQ(DataFolder(), m_module.c_str());
    }
    CreateDefaultFiles();
    ResetSettingBlock();
    ReadSettings();
    EXPECT_TRUE(Exists(m_module + L"VELMARO PRO\\config.ini"));
    EXPECT_TRUE(Exists(m_module + L"VELMARO PRO\\Profiles\\Profile 1.ini"));
}

}  // namespace
