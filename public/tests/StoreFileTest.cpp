// Creating store files as UTF-16LE without ever touching a present file, and which text an older
// 8-bit file can hold.
#include "public/StoreFile.h"
#include "tools/wintest/WinTest.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// C cedilla, dotless i, s cedilla and CJK: outside the ANSI code page the tests run under.
const LPCWSTR kWideName = L"\u00C7al\u0131\u015Fma \u914D\u7F6E";
const std::string kMark = "\xFF\xFE";

class StoreFileTest : public ::testing::Test
{
protected:
    void SetUp() override { m_folder = wintest::MakeTempFolder(L"sft"); }
    void TearDown() override { wintest::RemoveTree(m_folder); }
    std::wstring m_folder;
};

TEST_F(StoreFileTest, CreatesOnlyTheMarkAndLeavesPresentFilesAsTheyAre)
{
    const std::wstring fresh = m_folder + L"fresh.ini";
    EXPECT_TRUE(CreateStoreFile(fresh.c_str()));
    EXPECT_EQ(wintest::ReadFileBytes(fresh), kMark);

    const std::string ansi = "[GROUP]\r\nLedColor=5\r\n";
    const std::string unicode = kMark + std::string("[\0G\0]\0", 6);
    const std::pair<LPCWSTR, std::string> present[] = {
        {L"ansi.ini", ansi}, {L"unicode.ini", unicode}, {L"empty.ini", ""}};
    for (const auto& file : present) {
        const std::wstring path = m_folder + file.first;
        ASSERT_TRUE(wintest::WriteFileBytes(path, file.second));
        EXPECT_TRUE(CreateStoreFile(path.c_str()));
        EXPECT_EQ(wintest::ReadFileBytes(path), file.second);
    }

    EXPECT_FALSE(CreateStoreFile((m_folder + L"no folder\\a.ini").c_str()));
    EXPECT_FALSE(CreateStoreFile(L""));
}

TEST_F(StoreFileTest, WideTextFitsOnlyUnicodeOrMissingFiles)
{
    const std::wstring ansi = m_folder + L"ansi.ini";
    const std::wstring unicode = m_folder + L"unicode.ini";
    ASSERT_TRUE(wintest::WriteFileBytes(ansi, "[Setting]\r\nProfile=0\r\n"));
    ASSERT_TRUE(CreateStoreFile(unicode.c_str()));

    EXPECT_FALSE(CanStoreText(ansi.c_str(), kWideName));
    EXPECT_FALSE(IsStoreName(kWideName, ansi.c_str()));
    EXPECT_TRUE(CanStoreText(unicode.c_str(), kWideName));
    EXPECT_TRUE(CanStoreText((m_folder + L"missing.ini").c_str(), kWideName));
    EXPECT_TRUE(CanStoreText(ansi.c_str(), L"Profile 1"));
    EXPECT_TRUE(CanStoreText(ansi.c_str(), L""));
    EXPECT_FALSE(IsStoreName(L"NUL", unicode.c_str()));
    EXPECT_TRUE(IsStoreName(kWideName, unicode.c_str()));
}

TEST_F(StoreFileTest, WritesCreateAUnicodeFileThatKeepsEveryCharacter)
{
    const std::wstring path = m_folder + L"profile.ini";
    CStoreFile file{CString(path.c_str())};
    EXPECT_EQ(file.Int(L"GROUP", L"LedColor", -7), -7);
    EXPECT_EQ(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES) << "a read creates nothing";

    file.WriteString(L"GROUP", L"CurrentProfileName", kWideName);
    file.WriteInt(L"GROUP", L"LedColor", 30975);
    EXPECT_EQ(wintest::ReadFileBytes(path).substr(0, 2), kMark);
    CStoreFile again{CString(path.c_str())};
    EXPECT_EQ(again.String(L"GROUP", L"CurrentProfileName"), CString(kWideName));
    EXPECT_EQ(again.Int(L"GROUP", L"LedColor", 0), 30975);

    // No path: defaults, and nothing is written anywhere.
    CStoreFile none;
    none.WriteInt(L"GROUP", L"LedColor", 1);
    EXPECT_EQ(none.Int(L"GROUP", L"LedColor", 4), 4);
    EXPECT_TRUE(none.String(L"GROUP", L"ProfileIcon").IsEmpty());
}

}  // namespace
