// The service's store files in a temporary data folder: first-run files, the first load of an empty
// store, range repairs after a reload, the round trip of a profile, and refused names.
#include "pelkohid_win8/ProfileData.h"
#include "pelkohid_win8/ProfileFiles.h"
#include "pelkohid_win8/ServiceFolders.h"
#include "pelkohid_win8/ServiceTables.h"
#include "pelkohid_win8/SettingsFile.h"
#include "public/IniFile.h"
#include "public/StoreFile.h"
#include "tools/wintest/WinTest.h"

#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

// The bands of EqMode 1 as the store's description gives them.
const int kPresetOne[EQ_BAND_COUNT] = {13, 9, 18, 23, 21, 16, 11, 8, 11, 15};

class StoreFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_root = wintest::MakeTempFolder(L"pst");
        m_data = m_root + L"data\\";
        m_program = m_root + L"program\\";
        CreateDirectoryW(m_data.c_str(), nullptr);
        CreateDirectoryW(m_program.c_str(), nullptr);
        wcscpy_s(g_szDataFolder, m_data.c_str());
        wcscpy_s(g_szProgramFolder, m_program.c_str());
    }
    void TearDown() override { wintest::RemoveTree(m_root); }

    std::wstring Config() const { return m_data + L"VELMARO PRO\\config.ini"; }
    std::wstring ProfileFile(LPCWSTR name) const { return m_data + L"VELMARO PRO\\Profiles\\" + name + L".ini"; }
    int ConfigInt(LPCWSTR section, LPCWSTR key)
    {
        return static_cast<int>(CIniFile(Config().c_str()).GetInt(section, key, -99));
    }
    static bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

    // First run as the service does it, then a reload of the live block.
    std::unique_ptr<_SettingBlock> Reload()
    {
        auto block = std::make_unique<_SettingBlock>();
        ResetSettingBlock(*block);
        ReadSettings(*block);
        CheckSettingBlock(*block, FALSE);
        return block;
    }

    std::wstring m_root, m_data, m_program;
};

TEST_F(StoreFilesTest, FirstRunMakesFoldersAndCopiesPicturesWithoutOverwriting)
{
    const std::wstring pictures = m_program + L"skins\\Profie_Image\\";
    CreateDirectoryW((m_program + L"skins").c_str(), nullptr);
    CreateDirectoryW(pictures.c_str(), nullptr);
    for (int i = 1; i <= 4; ++i)
        wintest::WriteFileBytes(pictures + L"Link picture-" + std::to_wstring(i) + L".jpg", "new");
    // One picture already there from an earlier run.
    const std::wstring target = m_data + L"VELMARO PRO\\Skin\\Profile\\";
    SHCreateDirectoryExW(nullptr, target.c_str(), nullptr);
    wintest::WriteFileBytes(target + L"Link picture-2.jpg", "old");

    CreateDefaultFiles();
    for (LPCWSTR folder : {L"Macros", L"VELMARO PRO\\Profiles", L"VELMARO PRO\\Equalizer"})
        EXPECT_TRUE(Exists(m_data + folder)) << folder;
    EXPECT_EQ("new", wintest::ReadFileBytes(target + L"Link picture-1.jpg"));
    EXPECT_EQ("old", wintest::ReadFileBytes(target + L"Link picture-2.jpg"));
    EXPECT_EQ("new", wintest::ReadFileBytes(target + L"Link picture-4.jpg"));
}

TEST_F(StoreFilesTest, PresentConfigMeansNothingIsCreated)
{
    CreateDirectoryW((m_data + L"VELMARO PRO").c_str(), nullptr);
    wintest::WriteFileBytes(Config(), "[Setting]\r\nProfile=0\r\n");
    CreateDefaultFiles();
    EXPECT_FALSE(Exists(m_data + L"Macros"));
    EXPECT_FALSE(Exists(m_data + L"VELMARO PRO\\Skin"));
}

TEST_F(StoreFilesTest, EmptyStoreGetsItsListsAndFirstProfile)
{
    CreateDefaultFiles();
    auto block = std::make_unique<_SettingBlock>();
    ResetSettingBlock(*block);
    ReadSettings(*block);
    EXPECT_EQ(0, block->Profile);
    EXPECT_EQ(-1, block->TrayEnabled);
    EXPECT_EQ(-1, block->MouseButtons);
    EXPECT_EQ(-1, block->PollingRate);
    EXPECT_EQ(0, ConfigInt(L"MyEQlistNumber", L"EQTotalListNumber"));
    EXPECT_EQ(1, ConfigInt(L"MyXlistNumber", L"TotalListNumber"));
    EXPECT_EQ(0, ConfigInt(L"ProfileData", L"Mode_1"));
    EXPECT_EQ(0, ConfigInt(L"MyXlistIconInfo0", L"ProfileID"));
    EXPECT_EQ(CString(L"Profile 1"), CIniFile(Config().c_str()).GetString(L"MyXlistIconInfo0", L"ProfileName", L""));
    EXPECT_EQ(-99, ConfigInt(L"Setting", L"Profile"));  // the first load writes nothing to [Setting]

    CIniFile profile(ProfileFile(L"Profile 1").c_str());
    EXPECT_EQ(13u, profile.GetInt(L"GROUP", L"EqSlider1", -1));
    EXPECT_EQ(70u, profile.GetInt(L"GROUP", L"MicInValue", -1));
    EXPECT_EQ(5u, profile.GetInt(L"GROUP", L"LedSpeed", -1));
    EXPECT_EQ(30975u, profile.GetInt(L"GROUP", L"LedColor", -1));
    EXPECT_STREQ(L"Profile 1", block->profile.CurrentProfileName);

    CheckSettingBlock(*block, FALSE);
    EXPECT_EQ(8, block->MouseButtons);
    EXPECT_EQ(1, block->TrayEnabled);
    EXPECT_EQ(2, block->PollingRate);
}

TEST_F(StoreFilesTest, ReloadRepairsOutOfRangeValuesAndKeepsLists)
{
    CreateDefaultFiles();
    Reload();
    CIniFile config(Config().c_str());
    config.WriteInt(L"Setting", L"Profile", 6);
    config.WriteInt(L"Setting", L"PollingRate", 4);
    config.WriteInt(L"Setting", L"MouseButtons", 0);
    config.WriteInt(L"MyXlistNumber", L"TotalListNumber", 0);
    config.WriteInt(L"MyEQlistNumber", L"EQTotalListNumber", 3);
    auto block = Reload();
    EXPECT_EQ(0, block->Profile);
    EXPECT_EQ(2, block->PollingRate);
    EXPECT_EQ(8, block->MouseButtons);
    EXPECT_EQ(1, ConfigInt(L"MyXlistNumber", L"TotalListNumber"));
    EXPECT_EQ(3, ConfigInt(L"MyEQlistNumber", L"EQTotalListNumber"));
}

TEST_F(StoreFilesTest, ProfileRoundTripThroughWriteSettings)
{
    CreateDefaultFiles();
    auto block = Reload();
    block->Profile = 3;
    block->PollingRate = 1;
    block->profile.EqSlider[9] = 33;
    block->profile.MonitorValue = 12;
    block->profile.LedState1 = 6;
    block->profile.Led7Color[2] = 0x123456;
    block->profile.EqMode = 0;
    wcscpy_s(block->profile.EqManualname, L"My curve");
    wcscpy_s(block->profile.ProfileIcon, L"Link picture-3.jpg");
    SaveSettings(*block);

    auto again = Reload();
    EXPECT_EQ(3, again->Profile);
    EXPECT_EQ(1, again->PollingRate);
    EXPECT_EQ(33, again->profile.EqSlider[9]);
    EXPECT_EQ(12, again->profile.MonitorValue);
    EXPECT_EQ(6, again->profile.LedState1);
    EXPECT_EQ(0x123456, again->profile.Led7Color[2]);
    EXPECT_EQ(13, again->profile.EqMode);  // 0 is written as the manual curve
    EXPECT_STREQ(L"My curve", again->profile.EqManualname);
    EXPECT_STREQ(L"Link picture-3.jpg", again->profile.ProfileIcon);
    EXPECT_STREQ(L"Profile 1", again->profile.CurrentProfileName);
    CIniFile curve((m_data + L"VELMARO PRO\\Equalizer\\My curve.ini").c_str());
    EXPECT_EQ(33u, curve.GetInt(L"GROUP", L"EqSlider10", -1));
}

// The writer runs at every service start: in a preset mode it wrote that preset's fixed curve over the
// user's preset named by EqManualname.
TEST_F(StoreFilesTest, ManualCurveIsWrittenOnlyInTheManualMode)
{
    CreateDefaultFiles();
    const std::wstring rock = m_data + L"VELMARO PRO\\Equalizer\\Rock.ini";
    for (int mode : {4, EQ_MODE_MANUAL}) {
        SCOPED_TRACE(mode);
        CIniFile(rock.c_str()).WriteInt(L"GROUP", L"EqSlider1", 33);
        auto block = Reload();
        block->profile.EqMode = mode;
        wcscpy_s(block->profile.EqManualname, L"Rock");
        block->profile.EqSlider[0] = 20;
        SaveSettings(*block);
        EXPECT_EQ(mode == EQ_MODE_MANUAL ? 20u : 33u, CIniFile(rock.c_str()).GetInt(L"GROUP", L"EqSlider1", -1));
    }
}

TEST_F(StoreFilesTest, ProfileWithoutAudioKeysComesBackWithAudioDefaults)
{
    CreateDefaultFiles();
    Reload();
    CIniFile config(Config().c_str());
    config.WriteString(L"MyXlistIconInfo1", L"ProfileName", L"Bare");
    config.WriteInt(L"ProfileData", L"Mode_1", 1);
    CIniFile(ProfileFile(L"Bare").c_str()).WriteInt(L"GROUP", L"LedState1", 4);
    auto block = Reload();
    EXPECT_STREQ(L"Bare", block->profile.CurrentProfileName);
    EXPECT_EQ(4, block->profile.LedState1);
    EXPECT_EQ(1, block->profile.OvraSurrendSW);
    EXPECT_EQ(0, block->profile.NoiseConcellationSW);
    EXPECT_EQ(70, block->profile.MonitorValue);
    EXPECT_EQ(0, memcmp(block->profile.EqSlider, kPresetOne, sizeof(block->profile.EqSlider)));
}

// A list entry's name comes from a file anyone can edit: it must not lead a path out of the store.
TEST_F(StoreFilesTest, RefusedProfileNamesGiveDefaultsAndWriteNothing)
{
    CreateDefaultFiles();
    Reload();
    const LPCWSTR names[] = {L"", L"..\\..\\outside", L"a/b", L"C:evil", L"wild*"};
    for (LPCWSTR name : names) {
        SCOPED_TRACE(testing::Message() << "name index " << (&name - names));
        CIniFile(Config().c_str()).WriteString(L"MyXlistIconInfo0", L"ProfileName", name);
        auto block = Reload();
        EXPECT_EQ(0, memcmp(block->profile.EqSlider, kPresetOne, sizeof(block->profile.EqSlider)));
        block->profile.MicInValue = 3;
        SaveSettings(*block);
    }
    EXPECT_FALSE(Exists(m_root + L"outside.ini"));
    EXPECT_FALSE(Exists(m_data + L"VELMARO PRO\\Profiles\\.ini"));
    CIniFile first(ProfileFile(L"Profile 1").c_str());
    EXPECT_EQ(70u, first.GetInt(L"GROUP", L"MicInValue", -1));
}

TEST_F(StoreFilesTest, ListEntryOfAnExistingFileKeepsItsStoredName)
{
    CreateDefaultFiles();
    Reload();
    _ProfileListItem item = {};
    wcscpy_s(item.ProfileName, L"Profile 1");
    item.LedColor = 0x10;
    SetProfileListItem(4, item);
    CIniFile profile(ProfileFile(L"Profile 1").c_str());
    EXPECT_EQ(CString(L""), profile.GetString(L"GROUP", L"CurrentProfileName", L"?"));
    EXPECT_EQ(16u, profile.GetInt(L"GROUP", L"LedColor", -1));
    _ProfileListItem back;
    GetProfileListItem(4, back);
    EXPECT_STREQ(L"Profile 1", back.ProfileName);
    EXPECT_EQ(0x10, back.LedColor);
    EXPECT_EQ(4, back.index);
}

// Outside the ANSI code page the tests run under.
const LPCWSTR kWideName = L"\u00C7al\u0131\u015Fma \u914D\u7F6E";

TEST_F(StoreFilesTest, NamesOutsideTheAnsiCodePageRoundTrip)
{
    CreateDefaultFiles();
    Reload();
    EXPECT_EQ(wintest::ReadFileBytes(Config()).substr(0, 2), "\xFF\xFE");
    EXPECT_EQ(wintest::ReadFileBytes(ProfileFile(L"Profile 1")).substr(0, 2), "\xFF\xFE");

    _ProfileListItem item = {};
    wcscpy_s(item.ProfileName, kWideName);
    item.LedColor = 0x42;
    SetProfileListItem(1, item);
    SetModeProfile(0, 1);
    auto block = Reload();
    wcscpy_s(block->profile.EqManualname, kWideName);
    block->profile.EqMode = EQ_MODE_MANUAL;  // the curve file is written in the manual mode only
    block->profile.MicInValue = 21;
    SaveSettings(*block);

    auto again = Reload();
    EXPECT_STREQ(kWideName, again->profile.CurrentProfileName);
    EXPECT_STREQ(kWideName, again->profile.EqManualname);
    EXPECT_EQ(21, again->profile.MicInValue);
    EXPECT_EQ(0x42, again->profile.LedColor);
    _ProfileListItem read;
    GetProfileListItem(1, read);
    EXPECT_STREQ(kWideName, read.ProfileName);
    EXPECT_EQ(CString(kWideName),
              CIniFile(ProfileFile(kWideName).c_str()).GetString(L"GROUP", L"CurrentProfileName", L""));
    EXPECT_TRUE(Exists(m_data + L"VELMARO PRO\\Equalizer\\" + kWideName + L".ini"));
}

TEST_F(StoreFilesTest, AnOlderAnsiStoreRefusesNamesItCannotHold)
{
    CreateDefaultFiles();
    const std::string ansiConfig = "[MyXlistNumber]\r\nTotalListNumber=1\r\n[ProfileData]\r\nMode_1=0\r\n"
                                   "[MyXlistIconInfo0]\r\nProfileID=0\r\nProfileName=Profile 1\r\n";
    ASSERT_TRUE(wintest::WriteFileBytes(Config(), ansiConfig));

    CString path;
    EXPECT_FALSE(GetProfilePath(kWideName, path));
    EXPECT_FALSE(GetEqualizerPath(kWideName, path));
    _ProfileListItem item = {};
    wcscpy_s(item.ProfileName, kWideName);
    SetProfileListItem(1, item);
    _EqListItem eq = {};
    wcscpy_s(eq.EqualizerName, kWideName);
    SetEqListItem(1, eq);
    EXPECT_EQ(ansiConfig, wintest::ReadFileBytes(Config()));
    EXPECT_FALSE(Exists(ProfileFile(kWideName)));
    EXPECT_FALSE(Exists(m_data + L"VELMARO PRO\\Equalizer\\" + kWideName + L".ini"));
}

TEST_F(StoreFilesTest, SingleValueAccessorsUseTheirKeys)
{
    CreateDefaultFiles();
    // Missing keys give each getter's own default.
    EXPECT_EQ(1, GetPollingRate());
    EXPECT_EQ(0, GetSettingType());
    EXPECT_EQ(0, GetSettingType1());
    EXPECT_EQ(0, GetSettingDelay());
    EXPECT_EQ(0, GetCurrentProfileIndex());
    EXPECT_EQ(0, GetPlugState());
    EXPECT_EQ(0, GetFWVersionIni());
    int sensitivity = 0, x = 0, y = 0;
    GetMouseSpeed(2, &sensitivity, &x, &y);
    EXPECT_EQ(-1, sensitivity);
    EXPECT_EQ(-1, x);
    EXPECT_EQ(-1, y);

    EXPECT_EQ(1, SetPollingRate(3));
    SetSettingType(4);
    SetSettingType1(5);
    SetSettingDelay(6);
    EXPECT_EQ(1, SetCurrentProfileIndex(2));
    SetDevicePlug(1);
    EXPECT_EQ(1, SetFWVersionIni(105));
    EXPECT_EQ(3, ConfigInt(L"Setting", L"PollingRate"));
    EXPECT_EQ(4, ConfigInt(L"Setting", L"Type"));
    EXPECT_EQ(5, ConfigInt(L"Setting", L"Type1"));
    EXPECT_EQ(6, ConfigInt(L"Setting", L"Delay"));
    EXPECT_EQ(3, GetPollingRate());
    EXPECT_EQ(4, GetSettingType());
    EXPECT_EQ(5, GetSettingType1());
    EXPECT_EQ(6, GetSettingDelay());
    EXPECT_EQ(2, GetCurrentProfileIndex());
    EXPECT_EQ(1, GetPlugState());
    EXPECT_EQ(105, GetFWVersionIni());

    // The mouse speeds come from config.ini's numbered group, in their own keys.
    CStoreFile config(Config().c_str());
    config.WriteInt(L"GROUP2", L"OFASensitivity", 7);
    config.WriteInt(L"GROUP2", L"MouseSpeedX", 8);
    config.WriteInt(L"GROUP2", L"MouseSpeedY", 9);
    config.WriteInt(L"GROUP", L"MouseSpeedX", 1);
    GetMouseSpeed(2, &sensitivity, &x, &y);
    EXPECT_EQ(7, sensitivity);
    EXPECT_EQ(8, x);
    EXPECT_EQ(9, y);
}

TEST_F(StoreFilesTest, DpiAndFunctionKeyWritersTouchOnlyTheirValue)
{
    CreateDefaultFiles();
    const std::wstring profile = ProfileFile(L"Game");
    WriteDpi(4, profile.c_str(), -1);
    WriteDpi(3, profile.c_str(), 0);
    CIniFile written(profile.c_str());
    EXPECT_EQ(4, static_cast<int>(written.GetInt(L"GROUP", L"DPI", -99)));
    EXPECT_EQ(3, static_cast<int>(written.GetInt(L"GROUP0", L"DPI", -99)));
    EXPECT_EQ(-99, static_cast<int>(written.GetInt(L"GROUP", L"LedColor", -99)));

    SetFunctionKey(2, 5, 77);
    const std::wstring keys = m_data + L"Profile2.ini";
    ASSERT_TRUE(Exists(keys));
    EXPECT_EQ(77, static_cast<int>(CIniFile(keys.c_str()).GetInt(L"FunctionKeyA", L"F5", -99)));
    // The file comes from the store's creating routine: UTF-16LE, mark first.
    EXPECT_EQ(std::string("\xFF\xFE"), wintest::ReadFileBytes(keys).substr(0, 2));
}

TEST_F(StoreFilesTest, EqualiserListEntriesAndBandsRoundTrip)
{
    CreateDefaultFiles();
    _EqListItem item = {};
    wcscpy_s(item.EqualizerName, L"Bass");
    item.EqualizerID = 7;
    for (int b = 0; b < EQ_BAND_COUNT; ++b)
        item.EqSlider[b] = b * 4;
    SetEqListItem(1, item);
    const std::wstring file = m_data + L"VELMARO PRO\\Equalizer\\Bass.ini";
    EXPECT_EQ(CString(L"Bass"), CIniFile(file.c_str()).GetString(L"GROUP", L"CurrentEqualizerName", L""));
    EXPECT_EQ(7, static_cast<int>(CIniFile(file.c_str()).GetInt(L"GROUP", L"EqualizerID", -99)));
    EXPECT_EQ(1, ConfigInt(L"MyEQlistIconInfo1", L"EqualizerID"));

    _EqListItem read;
    GetEqListItem(1, read);
    EXPECT_STREQ(L"Bass", read.EqualizerName);
    EXPECT_EQ(1, read.EqualizerID);  // the entry's number, not the file's id
    for (int b = 0; b < EQ_BAND_COUNT; ++b)
        EXPECT_EQ(b * 4, read.EqSlider[b]);
    // A missing entry: no name, bands -1.
    GetEqListItem(2, read);
    EXPECT_STREQ(L"", read.EqualizerName);
    EXPECT_EQ(2, read.EqualizerID);
    EXPECT_EQ(-1, read.EqSlider[0]);

    // A profile's manual curve through its equaliser file.
    auto profile = std::make_unique<_ProfileInfo>();
    for (int b = 0; b < EQ_BAND_COUNT; ++b)
        profile->EqSlider[b] = 40 - b;
    WriteEqBands(*profile, file.c_str(), -1);
    auto back = std::make_unique<_ProfileInfo>();
    ReadEqBands(*back, file.c_str());
    for (int b = 0; b < EQ_BAND_COUNT; ++b)
        EXPECT_EQ(40 - b, back->EqSlider[b]);
}

}  // namespace
