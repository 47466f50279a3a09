// Vendor command report bytes: button table entries, key combinations, polling rate, macros.
#include "pelkohid_win8/VendorReports.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

_KeyAssignInfo Key(BYTE type, std::vector<BYTE> events = {}, DWORD macroNumber = 0)
{
    _KeyAssignInfo key = {};
    key.type = type;
    key.macroNumber = macroNumber;
    key.count = static_cast<BYTE>(events.size() / 3);
    memcpy(key.events, events.data(), events.size());
    return key;
}

std::vector<BYTE> Bytes(const BYTE* p, size_t n)
{
    return std::vector<BYTE>(p, p + n);
}

TEST(VendorReportsTest, ButtonTableEntriesByType)
{
    struct Case
    {
        BYTE type;
        int position;
        TableEntry entry;
    };
    const Case cases[] = {
        {0xFE, 2, {0x03, 0x02, 0x00, 0x00}}, {0x6F, 5, {0x03, 0x05, 0x00, 0x00}},
        {0xC8, 7, {0x53, 0x00, 0x00, 0x07}}, {0x2B, 3, {0x53, 0x00, 0x00, 0x03}},
        {0x70, 7, {0x02, 0xF0, 0x00, 0x00}}, {0x71, 6, {0x02, 0xF2, 0x00, 0x02}},
        {0x74, 0, {0x02, 0xF8, 0x00, 0x04}}, {0x6E, 0, {0x71, 0xF4, 0x00, 0x00}},
        {0x50, 0, {0x71, 0x08, 0x00, 0x00}}, {0x25, 0, {0x04, 0x00, 0x00, 0xB5}},
        {0x51, 0, {0x04, 0x00, 0x00, 0xE2}}, {0x5C, 0, {0x73, 0x0C, 0x00, 0x00}},
        {0x65, 0, {0x70, 0x06, 0x00, 0x00}}, {0x7A, 0, {0x74, 0x01, 0x00, 0x03}},
        {0x5D, 0, {0x74, 0x02, 0x00, 0x01}}, {0x39, 0, {0x05, 0x00, 0x00, 0x23}},
        {0x3B, 4, {0x00, 0x00, 0x00, 0x00}}, {0xFF, 4, {0x00, 0x00, 0x00, 0x00}},  // no row: zeros
        {0x01, 4, {0x00, 0x00, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << std::hex << int(c.type));
        EXPECT_EQ(c.entry, ButtonTableEntry(Key(c.type), c.position));
    }
    // The entries that take a value of the assignment.
    EXPECT_EQ((TableEntry{0x05, 0x00, 0x34, 0x22}), ButtonTableEntry(Key(0x38, {}, 0x1234), 0));
    EXPECT_EQ((TableEntry{0x00, 0x02, 0x00, 0x00}), ButtonTableEntry(Key(0x52, {1, 2, 3, 4, 5, 6}), 0));
}

TEST(VendorReportsTest, ButtonTableTradesButtonsSixAndSeven)
{
    _ProfileInfo profile = {};
    for (int b = 0; b < KEY_BUTTON_COUNT; ++b)
        profile.KeyAssign[b] = Key(0x3B);
    profile.KeyAssign[6] = Key(0x70);
    profile.KeyAssign[7] = Key(0x71);
    BYTE block[COMMAND_REPORT_BYTES] = {};
    memset(block + PROFILE_BLOCK_KEY_COMBINATIONS, 0xEE, 40);  // not touched without a key combination
    EXPECT_FALSE(FillButtonTable(profile, block));
    EXPECT_EQ((std::vector<BYTE>{0x02, 0xF2, 0x00, 0x02, 0x02, 0xF0, 0x00, 0x00}),
              Bytes(block + PROFILE_BLOCK_BUTTONS + 24, 8));
    EXPECT_EQ(std::vector<BYTE>(40, 0xEE), Bytes(block + PROFILE_BLOCK_KEY_COMBINATIONS, 40));
}

TEST(VendorReportsTest, KeyCombinationTable)
{
    _ProfileInfo profile = {};
    // Three keys pressed and released on button 2; two keys on button 6 (table position 7).
    profile.KeyAssign[2] =
        Key(KEY_TYPE_COMBINATION, {0, 0, 0xE0, 0, 0, 0xE1, 0, 0, 0x04, 0x80, 0, 0x04, 0x80, 0, 0xE1, 0x80, 0, 0xE0});
    profile.KeyAssign[6] = Key(KEY_TYPE_COMBINATION, {0, 0, 0xE2, 0, 0, 0x2B, 0x80, 0, 0x2B, 0x80, 0, 0xE2});
    BYTE block[COMMAND_REPORT_BYTES] = {};
    memset(block + PROFILE_BLOCK_KEY_COMBINATIONS, 0xEE, 40);
    EXPECT_TRUE(FillButtonTable(profile, block));
    EXPECT_EQ((std::vector<BYTE>{0x03, 0x02, 0x00, 0x00}), Bytes(block + PROFILE_BLOCK_BUTTONS + 8, 4));
    EXPECT_EQ((std::vector<BYTE>{0x03, 0x07, 0x00, 0x00}), Bytes(block + PROFILE_BLOCK_BUTTONS + 28, 4));
    std::vector<BYTE> combinations(40, 0);
    const BYTE three[] = {0xE0, 0xE1, 0x04, 0x00};
    const BYTE two[] = {0xE2, 0x2B, 0x00, 0x00};
    memcpy(&combinations[8], three, 4);
    memcpy(&combinations[28], two, 4);
    EXPECT_EQ(combinations, Bytes(block + PROFILE_BLOCK_KEY_COMBINATIONS, 40));

    // One key, and more than four keys: only the first key.
    EXPECT_EQ((TableEntry{0x05, 0, 0, 0}), KeyCombinationEntry(Key(KEY_TYPE_COMBINATION, {0, 0, 5, 0x80, 0, 5})));
    std::vector<BYTE> ten;
    for (BYTE k = 1; k <= 10; ++k)
        ten.insert(ten.end(), {0, 0, k});
    EXPECT_EQ((TableEntry{0x01, 0, 0, 0}), KeyCombinationEntry(Key(KEY_TYPE_COMBINATION, ten)));
}

TEST(VendorReportsTest, PollingRateCodes)
{
    const int settings[] = {0, 1, 2, 3, 4, 5, -1};
    const BYTE codes[] = {4, 2, 1, 8, 0, 0, 0};
    for (size_t i = 0; i < std::size(settings); ++i) {
        SCOPED_TRACE(settings[i]);
        EXPECT_EQ(codes[i], PollingRateCode(settings[i]));
    }
}

TEST(VendorReportsTest, ProfileCommands)
{
    CommandReport select = {};
    select[0] = 0x07;
    select[1] = 0x03;
    select[2] = 0x01;
    EXPECT_EQ(select, ProfileCommandReport(HID_CMD_SELECT_PROFILE, 0));
    const CommandReport read = ProfileCommandReport(HID_CMD_READ_PROFILE, 5);
    EXPECT_EQ((std::vector<BYTE>{0x07, 0x81, 0x06, 0x00}), Bytes(read.data(), 4));
}

TEST(VendorReportsTest, MacroReport)
{
    // Button 6, macro 0x0102: a delay of 0 goes out as 1, other delays and keys as stored.
    const _KeyAssignInfo key =
        Key(KEY_TYPE_MACRO, {0x00, 0x00, 0xB8, 0x00, 0x00, 0x04, 0x81, 0x00, 0xB7, 0x80, 0x00, 0xB9, 0x00, 0x05, 0xB7},
            0xAB0102);
    const CommandReport report = MacroReport(2, 6, key);
    std::vector<BYTE> expected(COMMAND_REPORT_BYTES, 0);
    const BYTE head[] = {0x07, 0x05, 0x03, 0x06, 0,    0,    0,    0,    0x01, 0x02, 0x00, 0x01, 0xB8,
                         0x00, 0x00, 0x04, 0x81, 0x00, 0xB7, 0x80, 0x01, 0xB9, 0x00, 0x05, 0xB7};
    memcpy(expected.data(), head, sizeof(head));
    EXPECT_EQ(expected, Bytes(report.data(), report.size()));

    // More than 80 events: 80 are sent, the rest of the report stays 0.
    _KeyAssignInfo full = Key(KEY_TYPE_MACRO);
    memset(full.events, 0x11, sizeof(full.events));
    full.count = 255;
    const CommandReport capped = MacroReport(0, 0, full);
    EXPECT_EQ(std::vector<BYTE>(240, 0x11), Bytes(capped.data() + 10, 240));
    EXPECT_EQ(std::vector<BYTE>(14, 0), Bytes(capped.data() + 250, 14));
}

TEST(VendorReportsTest, QueryReplies)
{
    const BYTE reply[8] = {0x07, 0x01, 0x00, 0x33, 0x66, 0x99, 0x01, 0x05};
    EXPECT_EQ(0x996633, LedColorFromReply(reply));
    EXPECT_EQ(2, PollingRateFromCode(1));
    EXPECT_EQ(1, PollingRateFromCode(2));
    EXPECT_EQ(0, PollingRateFromCode(4));
    EXPECT_EQ(-1, PollingRateFromCode(8));
    EXPECT_EQ(0x33 * 10 + 0x66, FirmwareFromReply(reply));
}

}  // namespace
