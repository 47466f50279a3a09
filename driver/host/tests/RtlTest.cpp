// String routines and the bounded formatter.
#include "driver/host/Rtl.h"
#include "driver/host/testing/HostTest.h"

namespace {

class RtlTest : public host::HostTest
{};

TEST_F(RtlTest, WideFormatterFollowsTheKernelsConversions)
{
    UNICODE_STRING counted = RTL_CONSTANT_STRING(L"Counted");
    struct Case
    {
        const char* name;
        std::u16string expected;
        std::function<NTSTATUS(PWSTR, size_t)> format;
    } cases[] = {
        {"narrow and wide text", u"SPKOut00 MicIn07",
         [](PWSTR b, size_t n) { return RtlStringCchPrintfW(b, n, L"%sOut%02d %SIn%02d", L"SPK", 0, "Mic", 7); }},
        {"32-bit long", u"-5 4294967295",
         [](PWSTR b, size_t n) { return RtlStringCchPrintfW(b, n, L"%ld %lu", -5, 0xFFFFFFFFu); }},
        {"64-bit", u"123456789012",
         [](PWSTR b, size_t n) { return RtlStringCchPrintfW(b, n, L"%I64d", 123456789012LL); }},
        {"pointer", u"\\Callback\\AudioHalAddr00000000DEADBEEF",
         [](PWSTR b, size_t n) {
             return RtlStringCchPrintfW(b, n, L"\\Callback\\AudioHalAddr%p", reinterpret_cast<void*>(0xDEADBEEF));
         }},
        {"hex and padding", u"0x00ff|  AB|-0042",
         [](PWSTR b, size_t n) { return RtlStringCchPrintfW(b, n, L"0x%04x|%4X|%05d", 255, 0xAB, -42); }},
        {"width without zero pad", u"%s01_ 3_",
         [](PWSTR b, size_t n) { return RtlStringCchPrintfW(b, n, L"%%s%02d_%2d_", 1, 3); }},
        {"counted string", u"[Counted]",
         [&counted](PWSTR b, size_t n) { return RtlStringCchPrintfW(b, n, L"[%wZ]", &counted); }},
        {"null text", u"(null)",
         [](PWSTR b, size_t n) { return RtlStringCchPrintfW(b, n, L"%s", static_cast<PCWSTR>(nullptr)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WCHAR buffer[64];
        EXPECT_EQ(c.format(buffer, 64), STATUS_SUCCESS);
        EXPECT_EQ(host::Text(buffer), c.expected);
    }
}

TEST_F(RtlTest, BoundedRoutinesTerminateAndReportTruncation)
{
    WCHAR small[5];
    EXPECT_EQ(RtlStringCchPrintfW(small, 5, L"%s", L"Speaker"), STATUS_BUFFER_OVERFLOW);
    EXPECT_EQ(host::Text(small), u"Spea");
    EXPECT_EQ(RtlStringCchPrintfW(small, 0, L"x"), STATUS_INVALID_PARAMETER);
    EXPECT_EQ(RtlStringCchCopyW(small, 5, L"abcdef"), STATUS_BUFFER_OVERFLOW);
    EXPECT_EQ(host::Text(small), u"abcd");
    RtlStringCchCopyW(small, 5, L"ab");
    EXPECT_EQ(RtlStringCchCatW(small, 5, L"cdef"), STATUS_BUFFER_OVERFLOW);
    EXPECT_EQ(host::Text(small), u"abcd");
    size_t length = 99;
    EXPECT_EQ(RtlStringCchLengthW(small, 4, &length), STATUS_INVALID_PARAMETER);
    EXPECT_EQ(RtlStringCchLengthW(small, 5, &length), STATUS_SUCCESS);
    EXPECT_EQ(length, 4u);
    char narrow[8];
    EXPECT_EQ(RtlStringCbPrintfA(reinterpret_cast<PCHAR>(narrow), sizeof(narrow), "%s%d", "Vol", 12), STATUS_SUCCESS);
    EXPECT_STREQ(narrow, "Vol12");
}

TEST_F(RtlTest, CountedStrings)
{
    WCHAR storage[8];
    UNICODE_STRING s{0, sizeof(storage), storage};
    EXPECT_EQ(RtlAppendUnicodeToString(&s, L"\\Sys"), STATUS_SUCCESS);
    EXPECT_EQ(RtlAppendUnicodeToString(&s, L"temRoot"), STATUS_BUFFER_TOO_SMALL);
    EXPECT_EQ(host::Text(&s), u"\\Sys");

    UNICODE_STRING a, b;
    RtlInitUnicodeString(&a, L"\\RSASIOPrivateInterface");
    RtlInitUnicodeString(&b, L"\\rsasioprivateinterface");
    EXPECT_TRUE(RtlEqualUnicodeString(&a, &b, TRUE));
    EXPECT_FALSE(RtlEqualUnicodeString(&a, &b, FALSE));
    EXPECT_EQ(RtlCompareUnicodeString(&b, &a, TRUE), 0);
    EXPECT_GT(RtlCompareUnicodeString(&b, &a, FALSE), 0);

    WCHAR digits[12];
    UNICODE_STRING number{0, sizeof(digits), digits};
    EXPECT_EQ(RtlIntegerToUnicodeString(48000, 10, &number), STATUS_SUCCESS);
    EXPECT_EQ(host::Text(&number), u"48000");
    ULONG value = 0;
    EXPECT_EQ(RtlUnicodeStringToInteger(&number, 0, &value), STATUS_SUCCESS);
    EXPECT_EQ(value, 48000u);
    UNICODE_STRING hex;
    RtlInitUnicodeString(&hex, L"0x1F");
    EXPECT_EQ(RtlUnicodeStringToInteger(&hex, 0, &value), STATUS_SUCCESS);
    EXPECT_EQ(value, 31u);

    ANSI_STRING ansi;
    UNICODE_STRING id;
    RtlInitUnicodeString(&id, L"USB\\VID_1234");
    ASSERT_EQ(RtlUnicodeStringToAnsiString(&ansi, &id, TRUE), STATUS_SUCCESS);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(ansi.Buffer), ansi.Length), "USB\\VID_1234");
    RtlFreeAnsiString(&ansi);
}

}  // namespace
