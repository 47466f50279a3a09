// The key tables' shape and the lookups' last-row-wins and not-found rules.
#include "public/KeyTables.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(KeyTablesTest, TablesHaveTheirShape)
{
    ASSERT_EQ(g_DeviceKeyTableCount, 145u);
    ASSERT_EQ(g_KeyUsageTableCount, 104u);

    // Device codes rise from 16 to 159 with 156 twice; 30 codes carry no virtual key.
    int zeros = 0;
    for (size_t i = 0; i < g_DeviceKeyTableCount; ++i) {
        if (i > 0) {
            const int previous = g_DeviceKeyTable[i - 1].keyCode;
            const int step = g_DeviceKeyTable[i].keyCode - previous;
            EXPECT_EQ(step, previous == 156 && g_DeviceKeyTable[i].keyCode == 156 ? 0 : 1) << "row " << i;
        }
        zeros += g_DeviceKeyTable[i].virtualKey == 0;
    }
    EXPECT_EQ(g_DeviceKeyTable[0].keyCode, 16);
    EXPECT_EQ(g_DeviceKeyTable[g_DeviceKeyTableCount - 1].keyCode, 159);
    EXPECT_EQ(zeros, 30);

    std::set<int> keys, usages;
    for (size_t i = 0; i < g_KeyUsageTableCount; ++i) {
        keys.insert(g_KeyUsageTable[i].virtualKey);
        usages.insert(g_KeyUsageTable[i].usage);
    }
    EXPECT_EQ(keys.size(), g_KeyUsageTableCount);
    EXPECT_EQ(usages.size(), g_KeyUsageTableCount);
}

TEST(KeyTablesTest, DeviceCodesAndVirtualKeys)
{
    EXPECT_EQ(KeyCodeFromVirtualKey(VK_LCONTROL), 136);
    EXPECT_EQ(KeyCodeFromVirtualKey('A'), 20);
    EXPECT_EQ(KeyCodeFromVirtualKey(VK_LWIN), 156);
    EXPECT_EQ(KeyCodeFromVirtualKey(VK_RWIN), 156);
    EXPECT_EQ(KeyCodeFromVirtualKey(VK_SLEEP), 0);
    // 156's later row is the right Win key.
    EXPECT_EQ(KeyCodeToVirtualKey(156), VK_RWIN);
    EXPECT_EQ(KeyCodeToVirtualKey(16), 0xC0);
    EXPECT_EQ(KeyCodeToVirtualKey(23), 0);
    EXPECT_EQ(KeyCodeToVirtualKey(200), 0);
}

TEST(KeyTablesTest, DeviceCodesAndUsages)
{
    struct Case
    {
        int code;
        int usage;
    };
    // 156 through its later (right Win) row; 157 and 158 carry their own usages; 23 has no key.
    const Case cases[] = {{16, 0x35}, {21, 0x29}, {156, 231}, {157, 557}, {158, 558}, {23, 0}, {15, 0}, {160, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(KeyCodeToUsage(c.code), c.usage);
    }
    EXPECT_EQ(UsageToKeyCode(0x35), 16);
    EXPECT_EQ(UsageToKeyCode(557), 157);
    EXPECT_EQ(UsageToKeyCode(0x1234), 0);

    // Every other row is the code's virtual key through the usage table.
    ASSERT_EQ(g_DeviceUsageTableCount, 144u);
    for (size_t i = 0; i < g_DeviceUsageTableCount; ++i) {
        const DeviceUsageRow& row = g_DeviceUsageTable[i];
        SCOPED_TRACE(row.keyCode);
        EXPECT_EQ(row.keyCode, static_cast<int>(16 + i));
        if (row.keyCode == 157 || row.keyCode == 158)
            continue;
        int usage = 0;
        const int virtualKey = KeyCodeToVirtualKey(row.keyCode);
        if (virtualKey == 0 || !UsageFromVirtualKey(virtualKey, &usage))
            usage = 0;
        EXPECT_EQ(row.usage, usage);
    }
}

TEST(KeyTablesTest, UsagesLeaveTheOutValueAloneWhenNotFound)
{
    int usage = -7;
    EXPECT_TRUE(UsageFromVirtualKey(VK_LCONTROL, &usage));
    EXPECT_EQ(usage, 224);
    EXPECT_TRUE(UsageFromVirtualKey(VK_RSHIFT, &usage));
    EXPECT_EQ(usage, 229);
    usage = -7;
    EXPECT_FALSE(UsageFromVirtualKey(VK_SLEEP, &usage));
    EXPECT_EQ(usage, -7);

    int virtualKey = -7;
    EXPECT_TRUE(VirtualKeyFromUsage(4, &virtualKey));
    EXPECT_EQ(virtualKey, 'A');
    virtualKey = -7;
    EXPECT_FALSE(VirtualKeyFromUsage(0, &virtualKey));
    EXPECT_EQ(virtualKey, -7);
}

TEST(KeyTablesTest, NamesByCodeModulo256)
{
    struct Case
    {
        int code;
        LPCWSTR name;
    };
    const Case cases[] = {
        {136, L"LCtrl"}, {20, L"A"},   {84, L"\\"},        {156, L"Win"}, {134, L"RShift"}, {101, L"NA"},
        {115, L"NA"},    {120, L"NA"}, {123, L"NA"},       {124, L"NA"},  {256 + 17, L"1"}, {245, L"Right Windows"},
        {29, L""},       {0, L""},     {-256 + 24, L"F1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_STREQ(GetKeyNameByCode(c.code), c.name);
    }
}

}  // namespace
