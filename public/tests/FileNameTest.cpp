// IsSafeFileName over names that could and could not leave the store's folders.
#include "public/FileName.h"

#include <gtest/gtest.h>

namespace {

TEST(FileNameTest, RefusesEverythingThatCouldLeaveTheFolder)
{
    struct Case
    {
        LPCWSTR name;
        BOOL safe;
    };
    const Case cases[] = {
        {L"Profile 1", TRUE},
        {L"My EQ (loud) #2", TRUE},
        {L"Link picture-1.jpg", TRUE},
        {L"caf\u00E9", TRUE},
        {L"", FALSE},
        {L"..", FALSE},
        {L"..\\config", FALSE},
        {L"a..b", FALSE},
        {L"sub\\name", FALSE},
        {L"sub/name", FALSE},
        {L"C:name", FALSE},
        {L"\\\\server\\share", FALSE},
        {L"name*", FALSE},
        {L"name?", FALSE},
        {L"a<b>c", FALSE},
        {L"a\"b", FALSE},
        {L"a|b", FALSE},
        {L"tab\there", FALSE},
        {L"line\nbreak", FALSE},
        {L"CON", FALSE},
        {L"prn", FALSE},
        {L"Aux.ini", FALSE},
        {L"NUL .ini", FALSE},
        {L"nul.tar.gz", FALSE},
        {L"COM1", FALSE},
        {L"com9.ini", FALSE},
        {L"LPT5", FALSE},
        {L"COM\u00B9", FALSE},
        {L"lpt\u00B2.ini", FALSE},
        {L"LPT\u00B3", FALSE},
        {L"name.", FALSE},
        {L"name ", FALSE},
        {L"CONSOLE", TRUE},
        {L"NULL.ini", TRUE},
        {L"COM0", TRUE},
        {L"COM10", TRUE},
        {L"COM\u2074", TRUE},
        {L"My CON", TRUE},
        {L".hidden", TRUE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "name #" << (&c - cases));
        EXPECT_EQ(IsSafeFileName(c.name), c.safe);
    }
    EXPECT_FALSE(IsSafeFileName(NULL));
}

}  // namespace
