// The browser launcher refuses what could change its command line before any process starts; the
// registry value routines stay within their callers' buffers; the service's key-code lookups.
#include "pelkohid_win8/CommonRoutines.h"
#include "pelkohid_win8/ServiceFolders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(CommonRoutinesTest, BrowserAddressThatCouldBreakOutOfItsArgumentIsRefused)
{
    const std::wstring overlong = L"http://example.invalid/" + std::wstring(300, L'a');
    struct Case
    {
        const char* name;
        LPCWSTR address;
    };
    const Case cases[] = {
        {"null", nullptr},
        {"embedded quote", L"http://example.invalid/\" --evil"},
        {"only a quote", L"\""},
        {"longer than the command line", overlong.c_str()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(-1, OpenUrlInBrowser(c.address));
    }
}

constexpr WCHAR kScratchSubKey[] = L"Software\\KalvorCommonRoutinesTest";

class RegistryRoutinesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegDeleteTreeW(HKEY_CURRENT_USER, kScratchSubKey);
        ASSERT_EQ(ERROR_SUCCESS, OpenOrCreateKey(HKEY_CURRENT_USER, kScratchSubKey, &m_key));
    }
    void TearDown() override
    {
        RegCloseKey(m_key);
        RegDeleteTreeW(HKEY_CURRENT_USER, kScratchSubKey);
    }
    HKEY m_key = nullptr;
};

TEST_F(RegistryRoutinesTest, ValuesRoundTripAndAnExistingKeyOpens)
{
    HKEY again = nullptr;
    EXPECT_EQ(ERROR_SUCCESS, OpenOrCreateKey(HKEY_CURRENT_USER, kScratchSubKey, &again));
    RegCloseKey(again);

    EXPECT_EQ(ERROR_SUCCESS, WriteRegDword(m_key, L"Number", 0x12345678));
    EXPECT_EQ(ERROR_SUCCESS, WriteRegString(m_key, L"Text", L"abc"));
    const BYTE bytes[3] = {1, 2, 3};
    EXPECT_EQ(ERROR_SUCCESS, WriteRegBinary(m_key, L"Data", bytes, sizeof(bytes)));

    DWORD number = 0;
    EXPECT_EQ(ERROR_SUCCESS, ReadRegDword(m_key, L"Number", &number));
    EXPECT_EQ(0x12345678u, number);
    // "abc" is stored with its terminator: 8 bytes.
    DWORD type = 0, stored = 0;
    ASSERT_EQ(ERROR_SUCCESS, RegQueryValueExW(m_key, L"Text", nullptr, &type, nullptr, &stored));
    EXPECT_EQ(static_cast<DWORD>(REG_SZ), type);
    EXPECT_EQ(8u, stored);
    WCHAR text[REG_STRING_BYTES / sizeof(WCHAR)];
    EXPECT_EQ(ERROR_SUCCESS, ReadRegString(m_key, L"Text", text));
    EXPECT_STREQ(L"abc", text);
    BYTE read[REG_BINARY_BYTES] = {};
    DWORD size = sizeof(read);
    EXPECT_EQ(ERROR_SUCCESS, ReadRegBinary(m_key, L"Data", read, &size));
    EXPECT_EQ(3u, size);
    EXPECT_EQ(0, memcmp(bytes, read, 3));

    EXPECT_EQ(ERROR_FILE_NOT_FOUND, ReadRegDword(m_key, L"Missing", &number));
    text[0] = L'x';
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, ReadRegString(m_key, L"Missing", text));
    EXPECT_EQ(L'\0', text[0]);
}

TEST_F(RegistryRoutinesTest, ReadsStayWithinTheCallersBuffer)
{
    // 40 characters without a terminator fill the 80 bytes exactly (stored as bytes, which no read
    // terminates for us).
    const std::wstring forty(40, L'w');
    ASSERT_EQ(ERROR_SUCCESS,
              RegSetValueExW(m_key, L"Full", 0, REG_BINARY, reinterpret_cast<const BYTE*>(forty.data()),
                             static_cast<DWORD>(forty.size() * sizeof(WCHAR))));
    struct
    {
        WCHAR text[REG_STRING_BYTES / sizeof(WCHAR)];
        WCHAR guard[4];
    } buffer;
    wmemset(buffer.text, L'x', 40);
    wmemset(buffer.guard, L'g', 4);
    EXPECT_EQ(ERROR_SUCCESS, ReadRegString(m_key, L"Full", buffer.text));
    EXPECT_EQ(39u, wcsnlen(buffer.text, 40));
    EXPECT_EQ(L'g', buffer.guard[0]);

    // A binary value longer than the caller's buffer is not written past it.
    BYTE stored[100];
    memset(stored, 0xAB, sizeof(stored));
    ASSERT_EQ(ERROR_SUCCESS, WriteRegBinary(m_key, L"Medium", stored, sizeof(stored)));
    struct
    {
        BYTE data[16];
        BYTE guard[16];
    } small;
    memset(&small, 0, sizeof(small));
    DWORD size = sizeof(small.data);
    EXPECT_EQ(ERROR_MORE_DATA, ReadRegBinary(m_key, L"Medium", small.data, &size));
    for (BYTE b : small.guard)
        EXPECT_EQ(0, b);
    // A larger buffer still reads 256 bytes at most.
    BYTE big[300];
    memset(big, 0xCD, sizeof(big));
    ASSERT_EQ(ERROR_SUCCESS, WriteRegBinary(m_key, L"Big", big, sizeof(big)));
    BYTE large[512];
    size = sizeof(large);
    EXPECT_EQ(ERROR_MORE_DATA, ReadRegBinary(m_key, L"Big", large, &size));
    size = sizeof(large);
    EXPECT_EQ(ERROR_SUCCESS, ReadRegBinary(m_key, L"Medium", large, &size));
    EXPECT_EQ(100u, size);
}

TEST(ServiceKeyLookupsTest, ServiceNamesAnswerThroughTheSharedTables)
{
    EXPECT_EQ(156, VirtualKeyToKeyCode(VK_RWIN));
    EXPECT_EQ(VK_RWIN, KeyCodeToVirtualKey(156));
    EXPECT_EQ(0x35, KeyCodeToUsage(16));
    EXPECT_EQ(21, UsageToKeyCode(0x29));
    int out = -7;
    EXPECT_TRUE(VirtualKeyToUsage(VK_APPS, &out));
    EXPECT_EQ(0x65, out);
    EXPECT_TRUE(UsageToVirtualKey(0xE1, &out));
    EXPECT_EQ(VK_LSHIFT, out);
    out = -7;
    EXPECT_FALSE(UsageToVirtualKey(0x1234, &out));
    EXPECT_EQ(-7, out);
}

}  // namespace
