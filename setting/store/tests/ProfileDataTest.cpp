// CheckProfileData's repair rules, ResetSettingBlock and CompareProfiles' change mask.
#include "setting/store/ProfileRecords.h"
#include "setting/store/ProfileTables.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

namespace {

// The defaults as the store's description gives them.
const int kPresetOne[EQ_BAND_COUNT] = {13, 9, 18, 23, 21, 16, 11, 8, 11, 15};
const int kStageDpi[DPI_STAGE_COUNT] = {16, 32, 64, 112, 0, 0, 0};
const BYTE kButtonTypes[KEY_BUTTON_COUNT] = {112, 114, 113, 115, 116, 106, 20, 21};

_ProfileInfo DefaultProfile()
{
    _ProfileInfo profile = {};
    CheckProfileData(TRUE, profile, 0);
    return profile;
}

void ExpectBands(const _ProfileInfo& profile, const int (&bands)[EQ_BAND_COUNT])
{
    for (int i = 0; i < EQ_BAND_COUNT; ++i)
        EXPECT_EQ(profile.EqSlider[i], bands[i]) << "band " << i + 1;
}

TEST(ProfileDataTest, ResetGivesEveryDefault)
{
    _ProfileInfo profile;
    memset(&profile, 0x7B, sizeof(profile));
    wcscpy(profile.CurrentProfileName, L"Keep me");
    wcscpy(profile.EqManualname, L"My curve");
    wcscpy(profile.KeyAssign[2].programPath, L"C:\\game.exe");
    CheckProfileData(TRUE, profile, 3);

    EXPECT_EQ(profile.OFASensitivity, 5);
    EXPECT_EQ(profile.MouseSpeedX, 5);
    EXPECT_EQ(profile.AccelerationEnabled, 0);
    EXPECT_EQ(profile.LedState1, 1);
    EXPECT_EQ(profile.FlashState1, 0);
    EXPECT_EQ(profile.LedSpeed, 5);
    EXPECT_EQ(profile.LedColor, 0x78FF);
    EXPECT_EQ(profile.LedColor2, 0x78FF);
    EXPECT_EQ(profile.LedBColor[3], 0xAA6E20);
    EXPECT_EQ(profile.Led7Color[6], 0x71362E);
    EXPECT_EQ(profile.LedState2, 1);
    EXPECT_EQ(profile.FlashState2, 0);
    EXPECT_EQ(profile.DPI, 2);
    EXPECT_EQ(profile.SNIPERDPI, 64);
    EXPECT_EQ(profile.LIFT, 3);
    for (int i = 0; i < DPI_STAGE_COUNT; ++i) {
        EXPECT_EQ(profile.DPIStageValue[i].enabled, 1);
        EXPECT_EQ(profile.DPIStageValue[i].x, kStageDpi[i]);
        EXPECT_EQ(profile.DPIStageValue[i].y, kStageDpi[i]);
    }
    for (int i = 0; i < KEY_BUTTON_COUNT; ++i) {
        EXPECT_EQ(profile.KeyAssign[i].type, kButtonTypes[i]);
        EXPECT_EQ(profile.KeyAssign[i].count, 0);
        EXPECT_EQ(profile.KeyAssign[i].keyData[239], 0);
        EXPECT_EQ(profile.KeyAssign[i].macroName[49], 0);
    }
    EXPECT_EQ(profile.OvraSurrendSW, 1);
    EXPECT_EQ(profile.NoiseConcellationSW, 0);
    EXPECT_EQ(profile.MicInValue, 70);
    EXPECT_EQ(profile.MonitorValue, 70);
    EXPECT_EQ(profile.MonitorSW, 0);
    EXPECT_EQ(profile.EqMode, 1);
    ExpectBands(profile, kPresetOne);

    // Names, the manual curve's name and the key assignments' paths are not the check's business.
    EXPECT_STREQ(profile.CurrentProfileName, L"Keep me");
    EXPECT_STREQ(profile.EqManualname, L"My curve");
    EXPECT_STREQ(profile.KeyAssign[2].programPath, L"C:\\game.exe");
}

TEST(ProfileDataTest, RepairRules)
{
    struct Case
    {
        const char* label;
        void (*change)(_ProfileInfo&);
        void (*expect)(const _ProfileInfo&);
    };
    const Case cases[] = {
        {"sensitivity -1 is out of range",
         [](_ProfileInfo& p) {
             p.OFASensitivity = -1;
             p.MouseSpeedY = 10;
         },
         [](const _ProfileInfo& p) {
             EXPECT_EQ(p.OFASensitivity, 5);
             EXPECT_EQ(p.MouseSpeedY, 10);
         }},
        {"mouse speed 11", [](_ProfileInfo& p) { p.MouseSpeedX = 11; },
         [](const _ProfileInfo& p) { EXPECT_EQ(p.MouseSpeedX, 5); }},
        {"switches other than 0 and 1",
         [](_ProfileInfo& p) {
             p.XYSensitivityEnabled = 2;
             p.ANGLE = -1;
             p.DPIENABLE = 1;
         },
         [](const _ProfileInfo& p) {
             EXPECT_EQ(p.XYSensitivityEnabled, 0);
             EXPECT_EQ(p.ANGLE, 0);
             EXPECT_EQ(p.DPIENABLE, 1);
         }},
        {"lighting mode 0 and 9",
         [](_ProfileInfo& p) {
             p.LedState1 = 0;
             p.LedState2 = 5;
         },
         [](const _ProfileInfo& p) {
             EXPECT_EQ(p.LedState1, 1);
             EXPECT_EQ(p.LedState2, 1);
         }},
        {"lighting mode 8 stays", [](_ProfileInfo& p) { p.LedState1 = 8; },
         [](const _ProfileInfo& p) { EXPECT_EQ(p.LedState1, 8); }},
        {"flash states",
         [](_ProfileInfo& p) {
             p.FlashState1 = 0;
             p.FlashState2 = 5;
         },
         [](const _ProfileInfo& p) {
             EXPECT_EQ(p.FlashState1, 0);
             EXPECT_EQ(p.FlashState2, 0);
         }},
        {"flash state 2 of 0 stays", [](_ProfileInfo& p) { p.FlashState2 = 0; },
         [](const _ProfileInfo& p) { EXPECT_EQ(p.FlashState2, 0); }},
        {"speed 0 is replaced, -1 is not", [](_ProfileInfo& p) { p.LedSpeed = 0; },
         [](const _ProfileInfo& p) { EXPECT_EQ(p.LedSpeed, 5); }},
        {"speed -1 stays", [](_ProfileInfo& p) { p.LedSpeed = -1; },
         [](const _ProfileInfo& p) { EXPECT_EQ(p.LedSpeed, -1); }},
        {"colours -1 take their defaults, 0 stays",
         [](_ProfileInfo& p) {
             p.LedColor = -1;
             p.LedColor2 = 0;
             p.LedBColor[2] = -1;
             p.Led5Color[4] = 7;
         },
         [](const _ProfileInfo& p) {
             EXPECT_EQ(p.LedColor, 0x78FF);
             EXPECT_EQ(p.LedColor2, 0);
             EXPECT_EQ(p.LedBColor[2], 0x2B24C9);
             EXPECT_EQ(p.Led5Color[4], 7);
         }},
        {"DPI and sniper ranges",
         [](_ProfileInfo& p) {
             p.DPI = 6;
             p.SNIPERDPI = 0;
             p.SNIPERXDPI = 100;
             p.SNIPERYDPI = 101;
             p.LIFT = 6;
         },
         [](const _ProfileInfo& p) {
             EXPECT_EQ(p.DPI, 2);
             EXPECT_EQ(p.SNIPERDPI, 64);
             EXPECT_EQ(p.SNIPERXDPI, 100);
             EXPECT_EQ(p.SNIPERYDPI, 64);
             EXPECT_EQ(p.LIFT, 3);
         }},
        {"stage x out of range resets the stage",
         [](_ProfileInfo& p) {
             p.DPIStageValue[1] = {0, 101, 7};
         },
         [](const _ProfileInfo& p) {
             EXPECT_EQ(p.DPIStageValue[1].enabled, 1);
             EXPECT_EQ(p.DPIStageValue[1].x, 32);
             EXPECT_EQ(p.DPIStageValue[1].y, 32);
         }},
        {"stage y and enabled alone are not tested",
         [](_ProfileInfo& p) {
             p.DPIStageValue[2] = {0, 100, 999};
         },
         [](const _ProfileInfo& p) {
             EXPECT_EQ(p.DPIStageValue[2].enabled, 0);
             EXPECT_EQ(p.DPIStageValue[2].x, 100);
             EXPECT_EQ(p.DPIStageValue[2].y, 999);
         }},
        {"stage 4's default x of 112 is out of range and set again",
         [](_ProfileInfo& p) {
             p.DPIStageValue[3] = {0, 112, 999};
         },
         [](const _ProfileInfo& p) {
             EXPECT_EQ(p.DPIStageValue[3].enabled, 1);
             EXPECT_EQ(p.DPIStageValue[3].x, 112);
             EXPECT_EQ(p.DPIStageValue[3].y, 112);
         }},
        {"stage with x 0 is set again to 0",
         [](_ProfileInfo& p) {
             p.DPIStageValue[5] = {0, 0, 3};
         },
         [](const _ProfileInfo& p) {
             EXPECT_EQ(p.DPIStageValue[5].enabled, 1);
             EXPECT_EQ(p.DPIStageValue[5].x, 0);
             EXPECT_EQ(p.DPIStageValue[5].y, 0);
         }},
        {"unset button takes its default type",
         [](_ProfileInfo& p) {
             _KeyAssignInfo& k = p.KeyAssign[6];
             k.type = KEY_TYPE_NOT_SET;
             k.count = 4;
             k.keyData[5] = 9;
             k.macroName[0] = L'm';
             k.parameter = 3;
             wcscpy(k.picturePath, L"pic");
         },
         [](const _ProfileInfo& p) {
             const _KeyAssignInfo& k = p.KeyAssign[6];
             EXPECT_EQ(k.type, 20);
             EXPECT_EQ(k.count, 0);
             EXPECT_EQ(k.keyData[5], 0);
             EXPECT_EQ(k.macroName[0], 0);
             EXPECT_EQ(k.parameter, 3);
             EXPECT_STREQ(k.picturePath, L"pic");
         }},
        {"a set button is kept",
         [](_ProfileInfo& p) {
             p.KeyAssign[0].type = KEY_TYPE_MACRO;
             p.KeyAssign[0].count = 2;
         },
         [](const _ProfileInfo& p) {
             EXPECT_EQ(p.KeyAssign[0].type, KEY_TYPE_MACRO);
             EXPECT_EQ(p.KeyAssign[0].count, 2);
         }},
        {"first band 41 resets the whole audio group",
         [](_ProfileInfo& p) {
             p.EqSlider[0] = 41;
             p.EqSlider[1] = 20;
             p.MicInValue = 10;
             p.OvraSurrendSW = 0;
             p.EqMode = 5;
             wcscpy(p.EqManualname, L"mine");
         },
         [](const _ProfileInfo& p) {
             ExpectBands(p, kPresetOne);
             EXPECT_EQ(p.MicInValue, 70);
             EXPECT_EQ(p.OvraSurrendSW, 1);
             EXPECT_EQ(p.EqMode, 1);
             EXPECT_STREQ(p.EqManualname, L"mine");
         }},
        {"first band -1 resets the audio group",
         [](_ProfileInfo& p) {
             p.EqSlider[0] = -1;
             p.MonitorSW = 1;
         },
         [](const _ProfileInfo& p) {
             EXPECT_EQ(p.EqSlider[0], 13);
             EXPECT_EQ(p.MonitorSW, 0);
         }},
        {"later bands are not tested",
         [](_ProfileInfo& p) {
             p.EqSlider[0] = 40;
             p.EqSlider[1] = 99;
             p.MicInValue = 500;
         },
         [](const _ProfileInfo& p) {
             EXPECT_EQ(p.EqSlider[0], 40);
             EXPECT_EQ(p.EqSlider[1], 99);
             EXPECT_EQ(p.MicInValue, 500);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        _ProfileInfo profile = DefaultProfile();
        c.change(profile);
        EXPECT_EQ(CheckProfileData(FALSE, profile, 0), 1);
        c.expect(profile);
    }
}

TEST(ProfileDataTest, ResetSettingBlockSetsTheHeaderAndTheProfile)
{
    memset(&g_SettingBlock, 0x33, sizeof(g_SettingBlock));
    EXPECT_EQ(ResetSettingBlock(), 0);
    EXPECT_EQ(g_SettingBlock.Profile, 0);
    EXPECT_EQ(g_SettingBlock.MouseButtons, 8);
    EXPECT_EQ(g_SettingBlock.TrayEnabled, 1);
    EXPECT_EQ(g_SettingBlock.PollingRate, 2);
    EXPECT_EQ(g_SettingBlock.profile.CurrentProfileName[0], 0);
    EXPECT_EQ(g_SettingBlock.profile.EqManualname[0], 0);
    EXPECT_EQ(CompareProfiles(g_SettingBlock.profile, DefaultProfile()), 0);
    EXPECT_EQ(memcmp(g_SettingBlock.profile.EqSlider, kPresetOne, sizeof(kPresetOne)), 0);
}

TEST(ProfileDataTest, CompareProfilesBits)
{
    struct Case
    {
        const char* label;
        void (*change)(_ProfileInfo&);
        int mask;
    };
    const Case cases[] = {
        {"nothing", [](_ProfileInfo&) {}, 0},
        {"name, exact case", [](_ProfileInfo& p) { p.CurrentProfileName[0] = L'p'; }, PROFILE_DIFF_NAME},
        {"mouse speed", [](_ProfileInfo& p) { p.MouseSpeedX = 3; }, PROFILE_DIFF_MOUSE},
        {"stage 4 y", [](_ProfileInfo& p) { p.DPIStageValue[3].y = 1; }, PROFILE_DIFF_MOUSE},
        {"stage 5", [](_ProfileInfo& p) { p.DPIStageValue[4].x = 9; }, 0},
        {"DPI", [](_ProfileInfo& p) { p.DPI = 4; }, 0},
        {"picture", [](_ProfileInfo& p) { wcscpy(p.ProfileIcon, L"x.jpg"); }, 0},
        {"audio group",
         [](_ProfileInfo& p) {
             p.EqSlider[4] = 1;
             p.MicInValue = 3;
             p.EqMode = 13;
             wcscpy(p.EqManualname, L"m");
         },
         0},
        {"second lighting colour", [](_ProfileInfo& p) { p.LedColor2 = 1; }, PROFILE_DIFF_LIGHTING},
        {"colour list 7", [](_ProfileInfo& p) { p.Led7Color[6] = 1; }, PROFILE_DIFF_LIGHTING},
        {"name, mouse and lighting",
         [](_ProfileInfo& p) {
             p.CurrentProfileName[1] = L'x';
             p.LIFT = 1;
             p.FlashState2 = 2;
         },
         PROFILE_DIFF_NAME | PROFILE_DIFF_MOUSE | PROFILE_DIFF_LIGHTING},
        {"one key byte drops every other bit",
         [](_ProfileInfo& p) {
             p.KeyAssign[7].keyData[239] = 1;
             p.CurrentProfileName[0] = L'x';
             p.LedSpeed = 9;
         },
         PROFILE_DIFF_KEYS},
        {"key program path", [](_ProfileInfo& p) { wcscpy(p.KeyAssign[1].programPath, L"a.exe"); }, PROFILE_DIFF_KEYS},
        {"bytes after a name's terminator",
         [](_ProfileInfo& p) {
             p.KeyAssign[0].macroName[40] = L'z';
             p.CurrentProfileName[200] = L'z';
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        _ProfileInfo a = DefaultProfile();
        wcscpy(a.CurrentProfileName, L"Profile 1");
        _ProfileInfo b = a;
        c.change(b);
        EXPECT_EQ(CompareProfiles(a, b), c.mask);
        EXPECT_EQ(CompareProfiles(b, a), c.mask);
    }
}

TEST(ProfileDataTest, PaddingNeverMakesEqualProfilesDiffer)
{
    const size_t used = offsetof(_KeyAssignInfo, programPath) + sizeof(_KeyAssignInfo::programPath);
    ASSERT_LT(used, sizeof(_KeyAssignInfo)) << "the record has no padding to test";
    _ProfileInfo a = DefaultProfile();
    _ProfileInfo b = a;
    for (int i = 0; i < KEY_BUTTON_COUNT; ++i)
        memset(reinterpret_cast<BYTE*>(&b.KeyAssign[i]) + used, 0xCD, sizeof(_KeyAssignInfo) - used);
    EXPECT_EQ(CompareProfiles(a, b), 0);
}

}  // namespace
