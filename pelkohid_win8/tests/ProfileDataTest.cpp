// Range repair and comparison of the service's profile records.
#include "pelkohid_win8/ProfileData.h"
#include "pelkohid_win8/ServiceTables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

namespace {

// The bands of EqMode 1 as the store's description gives them.
const int kPresetOne[EQ_BAND_COUNT] = {13, 9, 18, 23, 21, 16, 11, 8, 11, 15};

std::unique_ptr<_SettingBlock> ResetBlock()
{
    auto block = std::make_unique<_SettingBlock>();
    ResetSettingBlock(*block);
    return block;
}

TEST(ProfileDataTest, ResetGivesEveryDefault)
{
    auto block = ResetBlock();
    const _ProfileInfo& p = block->profile;
    EXPECT_EQ(0, block->Profile);
    EXPECT_EQ(8, block->MouseButtons);
    EXPECT_EQ(1, block->TrayEnabled);
    EXPECT_EQ(2, block->PollingRate);
    EXPECT_EQ(5, p.OFASensitivity);
    EXPECT_EQ(1, p.LedState1);
    EXPECT_EQ(5, p.LedSpeed);
    EXPECT_EQ(0x78FF, p.LedColor);
    EXPECT_EQ(0x78FF, p.LedColor2);
    EXPECT_EQ(0xAA6E20, p.LedBColor[3]);
    EXPECT_EQ(0x71362E, p.Led7Color[6]);
    EXPECT_EQ(2, p.DPI);
    EXPECT_EQ(64, p.SNIPERDPI);
    EXPECT_EQ(3, p.LIFT);
    EXPECT_EQ(112, p.DPIStageValue[3].x);
    EXPECT_EQ(1, p.DPIStageValue[6].enabled);
    EXPECT_EQ(112, p.KeyAssign[0].type);
    EXPECT_EQ(21, p.KeyAssign[7].type);
    EXPECT_EQ(1, p.OvraSurrendSW);
    EXPECT_EQ(70, p.MicInValue);
    EXPECT_EQ(1, p.EqMode);
    EXPECT_EQ(0, memcmp(p.EqSlider, kPresetOne, sizeof(p.EqSlider)));
}

TEST(ProfileDataTest, CheckRepairsOnlyWhatIsOutOfRange)
{
    struct Case
    {
        const char* name;
        std::function<void(_ProfileInfo&)> set;
        std::function<bool(const _ProfileInfo&)> expect;
    };
    const Case cases[] = {
        {"LedSpeed 0 becomes 5", [](_ProfileInfo& p) { p.LedSpeed = 0; },
         [](const _ProfileInfo& p) { return p.LedSpeed == 5; }},
        {"LedColor 0 stays", [](_ProfileInfo& p) { p.LedColor = 0; },
         [](const _ProfileInfo& p) { return p.LedColor == 0; }},
        {"LedColor -1 is replaced", [](_ProfileInfo& p) { p.LedColor = -1; },
         [](const _ProfileInfo& p) { return p.LedColor == 0x78FF; }},
        {"LedState1 9", [](_ProfileInfo& p) { p.LedState1 = 9; },
         [](const _ProfileInfo& p) { return p.LedState1 == 1; }},
        {"LedState1 8 stays", [](_ProfileInfo& p) { p.LedState1 = 8; },
         [](const _ProfileInfo& p) { return p.LedState1 == 8; }},
        {"negative speed is above 10 unsigned", [](_ProfileInfo& p) { p.MouseSpeedX = -1; },
         [](const _ProfileInfo& p) { return p.MouseSpeedX == 5; }},
        {"SNIPERDPI 0", [](_ProfileInfo& p) { p.SNIPERDPI = 0; },
         [](const _ProfileInfo& p) { return p.SNIPERDPI == 64; }},
        {"stage 2 x 101",
         [](_ProfileInfo& p) {
             p.DPIStageValue[1] = {0, 101, 7};
         },
         [](const _ProfileInfo& p) {
             return p.DPIStageValue[1].enabled == 1 && p.DPIStageValue[1].x == 32 && p.DPIStageValue[1].y == 32;
         }},
        {"stage 2 x 50 stays",
         [](_ProfileInfo& p) {
             p.DPIStageValue[1] = {0, 50, 7};
         },
         [](const _ProfileInfo& p) { return p.DPIStageValue[1].x == 50 && p.DPIStageValue[1].y == 7; }},
        {"button type 0xFF loses its data",
         [](_ProfileInfo& p) {
             p.KeyAssign[2].type = 0xFF;
             p.KeyAssign[2].count = 4;
             p.KeyAssign[2].events[0] = 9;
             p.KeyAssign[2].macroName[0] = 'm';
         },
         [](const _ProfileInfo& p) {
             return p.KeyAssign[2].type == 113 && p.KeyAssign[2].count == 0 && p.KeyAssign[2].events[0] == 0
                 && p.KeyAssign[2].macroName[0] == 0;
         }},
        {"button of another type stays",
         [](_ProfileInfo& p) {
             p.KeyAssign[2].type = 0xC8;
             p.KeyAssign[2].count = 4;
         },
         [](const _ProfileInfo& p) { return p.KeyAssign[2].type == 0xC8 && p.KeyAssign[2].count == 4; }},
        {"band 1 at -1 resets the audio block",
         [](_ProfileInfo& p) {
             p.EqSlider[0] = -1;
             p.EqSlider[5] = 3;
             p.MicInValue = 5;
             p.EqMode = 4;
         },
         [](const _ProfileInfo& p) { return p.MicInValue == 70 && p.EqMode == 1 && p.EqSlider[5] == kPresetOne[5]; }},
        {"only band 1 is tested",
         [](_ProfileInfo& p) {
             p.EqSlider[0] = 40;
             p.EqSlider[5] = 99;
             p.MicInValue = 5;
         },
         [](const _ProfileInfo& p) { return p.EqSlider[5] == 99 && p.MicInValue == 5; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto block = ResetBlock();
        c.set(block->profile);
        CheckProfileData(block->profile, 0, FALSE);
        EXPECT_TRUE(c.expect(block->profile));
    }
}

TEST(ProfileDataTest, StageFourIsReplacedByItselfOnEveryCheck)
{
    auto block = ResetBlock();
    block->profile.DPIStageValue[3].enabled = 0;
    CheckProfileData(block->profile, 0, FALSE);
    EXPECT_EQ(1, block->profile.DPIStageValue[3].enabled);
    EXPECT_EQ(112, block->profile.DPIStageValue[3].x);
}

TEST(ProfileDataTest, HeaderRepair)
{
    auto block = ResetBlock();
    block->Profile = 6;
    block->PollingRate = 4;
    block->MouseButtons = 0;
    block->TrayEnabled = 2;
    CheckSettingBlock(*block, FALSE);
    EXPECT_EQ(0, block->Profile);
    EXPECT_EQ(2, block->PollingRate);
    EXPECT_EQ(8, block->MouseButtons);
    EXPECT_EQ(1, block->TrayEnabled);
    block->Profile = 5;
    block->PollingRate = 3;
    CheckSettingBlock(*block, FALSE);
    EXPECT_EQ(5, block->Profile);
    EXPECT_EQ(3, block->PollingRate);
}

TEST(ProfileDataTest, CompareMasks)
{
    struct Case
    {
        const char* name;
        std::function<void(_SettingBlock&)> change;
        int mask;
    };
    const Case cases[] = {
        {"same", [](_SettingBlock&) {}, 0},
        {"name", [](_SettingBlock& b) { b.profile.CurrentProfileName[0] = L'X'; }, 0x40},
        {"mouse speed", [](_SettingBlock& b) { b.profile.MouseSpeedY = 9; }, 0x01},
        {"stage 4", [](_SettingBlock& b) { b.profile.DPIStageValue[3].y = 1; }, 0x01},
        {"stage 5 is not compared", [](_SettingBlock& b) { b.profile.DPIStageValue[4].y = 1; }, 0},
        {"DPI is not compared", [](_SettingBlock& b) { b.profile.DPI = 4; }, 0},
        {"audio is not compared",
         [](_SettingBlock& b) {
             b.profile.EqSlider[3] = 1;
             b.profile.MicInValue = 3;
         },
         0},
        {"lighting colour", [](_SettingBlock& b) { b.profile.Led5Color[4] = 1; }, 0x20},
        {"lighting and name",
         [](_SettingBlock& b) {
             b.profile.LedColor2 = 1;
             b.profile.CurrentProfileName[0] = L'X';
         },
         0x60},
        {"buttons alone",
         [](_SettingBlock& b) {
             b.profile.KeyAssign[7].macroName[99] = 1;
             b.profile.LedColor = 1;
         },
         0x02},
        {"profile number", [](_SettingBlock& b) { b.Profile = 3; }, 0x10},
        {"tray", [](_SettingBlock& b) { b.TrayEnabled = 0; }, 0x04},
        {"polling rate", [](_SettingBlock& b) { b.PollingRate = 0; }, 0x01},
        {"button count is not compared", [](_SettingBlock& b) { b.MouseButtons = 2; }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto a = ResetBlock();
        auto b = ResetBlock();
        c.change(*b);
        EXPECT_EQ(c.mask, CompareSettingBlocks(*a, *b));
    }
}

}  // namespace
