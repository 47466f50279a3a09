// The registry key wrapper: path splitting, open-else-create, values of each kind, and its reads'
// answers when a value is missing or does not fit.
#include "pelkohid_win8/Pause.h"
#include "pelkohid_win8/RegKeyPath.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr WCHAR kScratchPath[] = L"HKEY_CURRENT_USER\\Software\\KalvorRegKeyPathTest";
constexpr WCHAR kScratchSubKey[] = L"Software\\KalvorRegKeyPathTest";

class RegKeyPathTest : public ::testing::Test
{
protected:
    void SetUp() override { RegDeleteTreeW(HKEY_CURRENT_USER, kScratchSubKey); }
    void TearDown() override
    {
        m_key.Close();
        RegDeleteTreeW(HKEY_CURRENT_USER, kScratchSubKey);
    }
    CRegKeyPath m_key;
};

TEST_F(RegKeyPathTest, SplitsTheRootNameFromThePath)
{
    struct Case
    {
        const char* name;
        std::wstring path;
        BOOL ok;
        HKEY root;
        std::wstring subKey;
    };
    const std::wstring longest = L"HKEY_CURRENT_USER\\" + std::wstring(259 - 18, L'a');
    const Case cases[] = {
        {"current user", L"HKEY_CURRENT_USER\\Control Panel\\Mouse", TRUE, HKEY_CURRENT_USER, L"Control Panel\\Mouse"},
        {"lower case", L"hkey_local_machine\\SOFTWARE\\Kalvor", TRUE, HKEY_LOCAL_MACHINE, L"SOFTWARE\\Kalvor"},
        {"classes", L"HKEY_CLASSES_ROOT\\.txt", TRUE, HKEY_CLASSES_ROOT, L".txt"},
        {"config", L"HKEY_CURRENT_CONFIG\\System", TRUE, HKEY_CURRENT_CONFIG, L"System"},
        {"no root name", L"SOFTWARE\\Kalvor", TRUE, HKEY_LOCAL_MACHINE, L"SOFTWARE\\Kalvor"},
        {"root name as a prefix", L"HKEY_CURRENT_USERS\\X", TRUE, HKEY_LOCAL_MACHINE, L"HKEY_CURRENT_USERS\\X"},
        {"259 characters", longest, TRUE, HKEY_CURRENT_USER, longest.substr(18)},
        {"260 characters", longest + L"a", FALSE, HKEY_CLASSES_ROOT, L"before"},
        {"no backslash", L"SOFTWARE", FALSE, HKEY_CLASSES_ROOT, L"before"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRegKeyPath key;
        ASSERT_TRUE(key.SplitPath(L"HKEY_CLASSES_ROOT\\before"));
        EXPECT_EQ(c.ok, key.SplitPath(c.path.c_str()));
        EXPECT_EQ(c.root, key.Root());
        EXPECT_EQ(c.subKey, key.SubKey());
    }
}

TEST_F(RegKeyPathTest, OpenCreatesAMissingKeyAndValuesKeepTheirKindAndSize)
{
    EXPECT_FALSE(m_key.Open(L"SOFTWARE", KEY_ALL_ACCESS));
    EXPECT_EQ(nullptr, m_key.Key());

    ASSERT_TRUE(m_key.Open(kScratchPath, KEY_ALL_ACCESS));
    EXPECT_TRUE(m_key.SetString(L"Text", L"abc"));
    EXPECT_EQ(8u, m_key.GetValueSize(L"Text"));
    EXPECT_TRUE(m_key.SetExpandString(L"Expand", L"%TEMP%"));
    EXPECT_TRUE(m_key.SetDword(L"Number", 0x12345678));
    const BYTE bytes[5] = {1, 2, 3, 4, 5};
    EXPECT_TRUE(m_key.SetBinary(L"Bytes", bytes, sizeof(bytes)));

    // The second wrapper reads what the first wrote, through a key opened, not created.
    CRegKeyPath reader(kScratchPath);
    WCHAR text[16] = {};
    EXPECT_TRUE(reader.GetString(L"Text", text, sizeof(text)));
    EXPECT_STREQ(L"abc", text);
    EXPECT_TRUE(reader.GetExpandString(L"Expand", text, sizeof(text)));
    EXPECT_STREQ(L"%TEMP%", text);
    EXPECT_EQ(0x12345678u, reader.GetDword(L"Number"));
    BYTE read[8] = {};
    EXPECT_EQ(5u, reader.GetBinary(L"Bytes", read, sizeof(read)));
    EXPECT_EQ(0, memcmp(bytes, read, sizeof(bytes)));
    EXPECT_TRUE(reader.ValueExists(L"Number"));
    EXPECT_FALSE(reader.ValueExists(L"Missing"));
    EXPECT_EQ(0u, reader.GetValueSize(L"Missing"));
    EXPECT_EQ(0u, reader.GetDword(L"Missing"));

    reader.Close();
    m_key.Close();
    EXPECT_STREQ(L"", m_key.SubKey());
    EXPECT_TRUE(m_key.Delete(kScratchPath));
    HKEY gone = nullptr;
    EXPECT_NE(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, kScratchSubKey, 0, KEY_READ, &gone));
}

TEST_F(RegKeyPathTest, WithoutAKeyReadsFailAndWritesAreRefused)
{
    WCHAR text[4] = {L'x', L'x', L'x', L'x'};
    EXPECT_FALSE(m_key.GetString(L"Text", text, sizeof(text)));
    EXPECT_EQ(0u, m_key.GetDword(L"Number"));
    EXPECT_FALSE(m_key.SetDword(L"Number", 1));
    EXPECT_FALSE(m_key.Delete(L"nobackslash"));
}

// A text that fills the buffer came back without a terminator, and a failed read left the caller's
// old text in place.
TEST_F(RegKeyPathTest, StringReadsEndWithinTheBufferAndFailedOnesLeaveItEmpty)
{
    ASSERT_TRUE(m_key.Open(kScratchPath, KEY_ALL_ACCESS));
    const WCHAR unterminated[4] = {L'a', L'b', L'c', L'd'};
    ASSERT_TRUE(m_key.SetBinary(L"Full", unterminated, sizeof(unterminated)));
    ASSERT_TRUE(m_key.SetString(L"Fits", L"abc"));

    WCHAR text[8];
    wmemset(text, L'x', 8);
    EXPECT_TRUE(m_key.GetString(L"Full", text, 4 * sizeof(WCHAR)));
    EXPECT_STREQ(L"abc", text);
    EXPECT_EQ(L'x', text[4]) << "written beyond the buffer";

    wmemset(text, L'x', 8);
    EXPECT_TRUE(m_key.GetString(L"Fits", text, 4 * sizeof(WCHAR)));
    EXPECT_STREQ(L"abc", text);

    wmemset(text, L'x', 8);
    EXPECT_FALSE(m_key.GetString(L"Missing", text, sizeof(text)));
    EXPECT_EQ(0, text[0]);
    wmemset(text, L'x', 8);
    EXPECT_FALSE(m_key.GetString(L"Fits", text, 2 * sizeof(WCHAR)));
    EXPECT_EQ(0, text[0]);
}

// A failed read answered the size the read reported: the buffer's for a missing value, the needed
// one for a value that does not fit, though nothing was read.
TEST_F(RegKeyPathTest, BinaryReadsThatFailAnswerZero)
{
    ASSERT_TRUE(m_key.Open(kScratchPath, KEY_ALL_ACCESS));
    const BYTE bytes[16] = {9};
    ASSERT_TRUE(m_key.SetBinary(L"Bytes", bytes, sizeof(bytes)));
    BYTE small[4] = {};
    EXPECT_EQ(0u, m_key.GetBinary(L"Bytes", small, sizeof(small)));
    EXPECT_EQ(0u, m_key.GetBinary(L"Missing", small, sizeof(small)));
    BYTE whole[16] = {};
    EXPECT_EQ(16u, m_key.GetBinary(L"Bytes", whole, sizeof(whole)));
}

std::vector<DWORD> g_pauses;

void RecordPause(DWORD ms)
{
    g_pauses.push_back(ms);
}

TEST_F(RegKeyPathTest, OnlyASuccessfulNumberReadAsksForItsPause)
{
    CRegKeyPath closed;
    ASSERT_TRUE(m_key.Open(kScratchPath, KEY_ALL_ACCESS));
    ASSERT_TRUE(m_key.SetDword(L"Number", 7));
    ASSERT_TRUE(m_key.SetString(L"Text", L"abc"));
    g_pauses.clear();
    SetPauseObserver(RecordPause);
    const DWORD read = m_key.GetDword(L"Number");
    const std::vector<DWORD> afterRead = g_pauses;
    g_pauses.clear();
    m_key.GetDword(L"Missing");
    closed.GetDword(L"Number");
    SetPauseObserver(nullptr);

    EXPECT_EQ(7u, read);
    EXPECT_EQ(std::vector<DWORD>{40}, afterRead);
    EXPECT_TRUE(g_pauses.empty());
}

}  // namespace
