// CIniFile against the system's private-profile functions, on files in a temporary folder.
#include "public/IniFile.h"
#include "tools/wintest/WinTest.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class IniFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = wintest::MakeTempFolder(L"ini");
        ASSERT_FALSE(m_folder.empty());
    }
    void TearDown() override { wintest::RemoveTree(m_folder); }

    CString PathOf(LPCWSTR name) const { return CString(m_folder.c_str()) + name; }
    void WriteRaw(LPCWSTR name, const char* text)
    {
        ASSERT_TRUE(wintest::WriteFileBytes(std::wstring(PathOf(name)), text));
    }

    std::wstring m_folder;
};

struct Block
{
    int a;
    short b;
    char c[6];
};

TEST_F(IniFileTest, MissingFileGivesDefaults)
{
    CIniFile ini(PathOf(L"absent.ini"));
    EXPECT_EQ(ini.GetString(L"S", L"K", L"fallback"), CString(L"fallback"));
    EXPECT_EQ(ini.GetInt(L"S", L"K", 42), 42u);
    EXPECT_EQ(static_cast<int>(ini.GetInt(L"S", L"K", -1)), -1);

    Block block;
    memset(&block, 0x5A, sizeof(block));
    EXPECT_FALSE(ini.GetStruct(L"S", L"K", &block, sizeof(block)));
    EXPECT_EQ(reinterpret_cast<unsigned char*>(&block)[0], 0x5A);

    CStringArray names;
    names.Add(L"stale");
    EXPECT_FALSE(ini.GetSectionNames(names));
    EXPECT_EQ(names.GetSize(), 0);
    names.Add(L"stale");
    EXPECT_FALSE(ini.GetKeyNames(L"S", names));
    EXPECT_EQ(names.GetSize(), 0);
    EXPECT_TRUE(ini.IsFileMissing());
}

TEST_F(IniFileTest, WritesCreateTheFileAndReportTheirOwnResult)
{
    CIniFile ini(PathOf(L"new.ini"));
    EXPECT_TRUE(ini.WriteString(L"Setting", L"Name", L"VELMARO PRO"));
    EXPECT_FALSE(ini.IsFileMissing());
    EXPECT_TRUE(ini.WriteInt(L"Setting", L"Profile", 3));
    EXPECT_EQ(ini.GetString(L"Setting", L"Name", L""), CString(L"VELMARO PRO"));
    EXPECT_EQ(ini.GetInt(L"Setting", L"Profile", -1), 3u);

    // A folder that does not exist: the system does not create it, and the write says so.
    CIniFile nowhere(PathOf(L"no such folder\\x.ini"));
    EXPECT_FALSE(nowhere.WriteString(L"S", L"K", L"v"));
    EXPECT_FALSE(nowhere.WriteInt(L"S", L"K", 1));
}

TEST_F(IniFileTest, SetFileNameSwitchesTheFile)
{
    CIniFile ini(PathOf(L"a.ini"));
    ini.WriteString(L"S", L"K", L"in a");
    ini.SetFileName(PathOf(L"b.ini"));
    EXPECT_EQ(ini.GetString(L"S", L"K", L"none"), CString(L"none"));
    EXPECT_EQ(ini.m_strFileName, PathOf(L"b.ini"));
}

TEST_F(IniFileTest, IntegersReadBackWithTheirSign)
{
    CIniFile ini(PathOf(L"int.ini"));
    const int values[] = {0, 7, -1, -250, 2147483647, -2147483647 - 1};
    for (int v : values) {
        SCOPED_TRACE(v);
        ASSERT_TRUE(ini.WriteInt(L"S", L"K", v));
        CString expected;
        expected.Format(L"%d", v);
        EXPECT_EQ(ini.GetString(L"S", L"K", L""), expected);
        EXPECT_EQ(static_cast<int>(ini.GetInt(L"S", L"K", 99)), v);
    }
    // Hand-written values the store meets: the system reads the leading number and stops at junk.
    WriteRaw(L"raw.ini", "[S]\r\nneg=-5\r\njunk=12abc\r\nempty=\r\nword=abc\r\n");
    CIniFile raw(PathOf(L"raw.ini"));
    EXPECT_EQ(static_cast<int>(raw.GetInt(L"S", L"neg", 0)), -5);
    EXPECT_EQ(raw.GetInt(L"S", L"junk", 0), 12u);
    EXPECT_EQ(raw.GetInt(L"S", L"word", 9), 0u);
}

TEST_F(IniFileTest, LongValuesAreCutTo4095Characters)
{
    CIniFile ini(PathOf(L"long.ini"));
    CString value(L'x', 5000);
    ASSERT_TRUE(ini.WriteString(L"S", L"K", value));
    CString back = ini.GetString(L"S", L"K", L"");
    EXPECT_EQ(back.GetLength(), 4095);
    EXPECT_EQ(back, value.Left(4095));
}

TEST_F(IniFileTest, StructuresRoundTripAndRefuseDamage)
{
    CIniFile ini(PathOf(L"struct.ini"));
    Block written = {-3, 513, "abcde"};
    ASSERT_TRUE(ini.WriteStruct(L"S", L"Block", &written, sizeof(written)));

    Block read;
    memset(&read, 0, sizeof(read));
    ASSERT_TRUE(ini.GetStruct(L"S", L"Block", &read, sizeof(read)));
    EXPECT_EQ(memcmp(&read, &written, sizeof(read)), 0);

    // Another size fails and leaves the buffer alone, smaller or larger.
    unsigned char smaller[sizeof(Block) - 2];
    memset(smaller, 0xEE, sizeof(smaller));
    EXPECT_FALSE(ini.GetStruct(L"S", L"Block", smaller, sizeof(smaller)));
    for (unsigned char byte : smaller)
        ASSERT_EQ(byte, 0xEE);
    unsigned char larger[sizeof(Block) + 4];
    memset(larger, 0xEE, sizeof(larger));
    EXPECT_FALSE(ini.GetStruct(L"S", L"Block", larger, sizeof(larger)));
    for (unsigned char byte : larger)
        ASSERT_EQ(byte, 0xEE);

    // A damaged checksum fails and leaves the buffer alone.
    CString stored = ini.GetString(L"S", L"Block", L"");
    ASSERT_EQ(stored.GetLength(), static_cast<int>(sizeof(Block) * 2 + 2));
    CString damaged = stored.Left(stored.GetLength() - 2) + (stored.Right(2) == L"00" ? L"01" : L"00");
    ASSERT_TRUE(ini.WriteString(L"S", L"Block", damaged));
    Block untouched;
    memset(&untouched, 0x33, sizeof(untouched));
    EXPECT_FALSE(ini.GetStruct(L"S", L"Block", &untouched, sizeof(untouched)));
    EXPECT_EQ(reinterpret_cast<unsigned char*>(&untouched)[sizeof(Block) - 1], 0x33);
    EXPECT_EQ(untouched.a, 0x33333333);
}

TEST_F(IniFileTest, NameListsComeInFileOrder)
{
    WriteRaw(L"names.ini", "[Zeta]\r\nb=1\r\na=2\r\nc=3\r\n[Alpha]\r\n[Mid]\r\nonly=1\r\n");
    CIniFile ini(PathOf(L"names.ini"));

    CStringArray sections;
    ASSERT_TRUE(ini.GetSectionNames(sections));
    ASSERT_EQ(sections.GetSize(), 3);
    EXPECT_EQ(sections[0], CString(L"Zeta"));
    EXPECT_EQ(sections[1], CString(L"Alpha"));
    EXPECT_EQ(sections[2], CString(L"Mid"));

    CStringArray keys;
    ASSERT_TRUE(ini.GetKeyNames(L"Zeta", keys));
    ASSERT_EQ(keys.GetSize(), 3);
    EXPECT_EQ(keys[0], CString(L"b"));
    EXPECT_EQ(keys[1], CString(L"a"));
    EXPECT_EQ(keys[2], CString(L"c"));

    EXPECT_FALSE(ini.GetKeyNames(L"Alpha", keys));
    EXPECT_EQ(keys.GetSize(), 0);
    EXPECT_FALSE(ini.GetKeyNames(L"Nowhere", keys));
}

TEST_F(IniFileTest, FileHeldWithoutSharingCountsAsMissing)
{
    CString path = PathOf(L"held.ini");
    WriteRaw(L"held.ini", "[S]\r\nK=1\r\n");
    CIniFile ini(path);
    EXPECT_FALSE(ini.IsFileMissing());
    HANDLE held = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(ini.IsFileMissing());
    CloseHandle(held);
    EXPECT_FALSE(ini.IsFileMissing());
}

}  // namespace
