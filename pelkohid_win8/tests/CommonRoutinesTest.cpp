// The browser launcher refuses what could change its command line before any process starts.
#include "pelkohid_win8/ServiceFolders.h"

#include <gtest/gtest.h>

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

}  // namespace
