// Button descriptions of the skin files.
#include "hubvane/ButtonDescription.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

struct SpecCase
{
    const char* name;
    LPCWSTR spec;
    RECT rc;
    LPCWSTR text;
    BOOL check;
};

TEST(ParseButtonSpec, Table)
{
    const SpecCase cases[] = {
        {"full description", L"ok,10,20,80,30,Press me,FALSE", {10, 20, 90, 50}, L"Press me", FALSE},
        {"check flag", L"ok,10,20,80,30,Press me,TRUE", {10, 20, 90, 50}, L"Press me", TRUE},
        {"TRUE in the text", L"ok,1,1,1,1,TRUE story,FALSE", {1, 1, 2, 2}, L"TRUE story", TRUE},
        {"numbers only: text is the second-to-last field", L"ok,1,2,3,4", {1, 2, 4, 6}, L"3", FALSE},
        {"missing numbers count as 0", L"ok,5", {5, 0, 5, 0}, L"", FALSE},
        {"empty description", L"", {0, 0, 0, 0}, L"", FALSE},
        {"no comma: TRUE in the name counts", L"TRUE", {0, 0, 0, 0}, L"", TRUE},
        {"negative place", L"x,-5,-6,10,10,t,FALSE", {-5, -6, 5, 4}, L"t", FALSE},
        {"sums past the int range wrap",
         L"ok,1,2,2147483647,2147483647,t,FALSE",
         {1, 2, INT_MIN, INT_MIN + 1},
         L"t",
         FALSE},
    };
    for (const SpecCase& c : cases) {
        SCOPED_TRACE(c.name);
        BUTTON_INFO info;
        info.strText = L"stale";
        EXPECT_TRUE(ParseButtonSpec(c.spec, info));
        EXPECT_EQ(info.rc.left, c.rc.left);
        EXPECT_EQ(info.rc.top, c.rc.top);
        EXPECT_EQ(info.rc.right, c.rc.right);
        EXPECT_EQ(info.rc.bottom, c.rc.bottom);
        EXPECT_EQ(info.strText, CString(c.text));
        EXPECT_EQ(info.bCheck, c.check);
    }
}

}  // namespace
