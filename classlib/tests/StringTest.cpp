// CString's slicing and searching at the edges, where the class library clamps instead of failing.
#include "classlib/String.h"

#include <gtest/gtest.h>

namespace {

TEST(StringTest, SlicesClampToTheString)
{
    const CString text(L"abcdef");
    struct Case
    {
        const char* name;
        CString got;
        const wchar_t* expected;
    } cases[] = {
        {"Left(-1)", text.Left(-1), L""},
        {"Left(0)", text.Left(0), L""},
        {"Left(3)", text.Left(3), L"abc"},
        {"Left past the end", text.Left(99), L"abcdef"},
        {"Right(-1)", text.Right(-1), L""},
        {"Right(2)", text.Right(2), L"ef"},
        {"Right past the end", text.Right(99), L"abcdef"},
        {"Mid(-5)", text.Mid(-5), L"abcdef"},
        {"Mid(2)", text.Mid(2), L"cdef"},
        {"Mid at the end", text.Mid(6), L""},
        {"Mid past the end", text.Mid(9), L""},
        {"Mid(1, 2)", text.Mid(1, 2), L"bc"},
        {"Mid(1, -1)", text.Mid(1, -1), L""},
        {"Mid(4, 99)", text.Mid(4, 99), L"ef"},
        {"Left of empty", CString().Left(3), L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(c.got, c.expected);
    }
}

TEST(StringTest, SearchesAnswerMinusOneWhenNothingIsFound)
{
    const CString text(L"a\\b\\c.ini");
    struct Case
    {
        const char* name;
        int got;
        int expected;
    } cases[] = {
        {"Find char", text.Find(L'\\'), 1},
        {"Find char from a start", text.Find(L'\\', 2), 3},
        {"Find char past the end", text.Find(L'\\', 99), -1},
        {"Find char from a negative start", text.Find(L'\\', -1), -1},
        {"Find missing char", text.Find(L'x'), -1},
        {"Find string", text.Find(L".ini"), 5},
        {"Find empty string", text.Find(L""), 0},
        {"Find string past the end", text.Find(L"a", 10), -1},
        {"ReverseFind", text.ReverseFind(L'\\'), 3},
        {"ReverseFind missing", text.ReverseFind(L'/'), -1},
        {"ReverseFind in empty", CString().ReverseFind(L'a'), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.got, c.expected);
    }
}

TEST(StringTest, CaseFormatAndCompare)
{
    CString mixed(L"Profile_ONE");
    EXPECT_STREQ(mixed.MakeLower(), L"profile_one");
    EXPECT_EQ(CString(L"Profile").CompareNoCase(L"PROFILE"), 0);
    EXPECT_LT(CString(L"a").CompareNoCase(L"B"), 0);
    EXPECT_GT(CString(L"b").CompareNoCase(nullptr), 0);

    CString formatted;
    formatted.Format(L"%sskins\\%d_%02d.ini", L"C:\\dev\\", 7, 3);
    EXPECT_STREQ(formatted, L"C:\\dev\\skins\\7_03.ini");
    formatted.Format(L"%s", L"");
    EXPECT_TRUE(formatted.IsEmpty());

    // String objects as arguments, as class-library code passes them.
    const CString folder(L"C:\\data"), name(L"config.ini");
    formatted.Format(L"%s\\%s (%d)", folder, name, name.GetLength());
    EXPECT_STREQ(formatted, L"C:\\data\\config.ini (10)");
    WCHAR buffer[8] = L"buf";
    formatted.Format(L"%s-%s", buffer, CString(L"tmp"));
    EXPECT_STREQ(formatted, L"buf-tmp");
}

}  // namespace
