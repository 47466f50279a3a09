// IsSafeFileName over names that could and could not leave the store's folders.
#include "public/FileName.h"

#include <gtest/gtest.h>

namespace {

TEST(FileNameTest, RefusesEverythingThatCouldLeaveTheFolder)
{
    struct Case { LPCWSTR name; BOOL safe; };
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "name #" << (&c - cases));
        EXPECT_EQ(IsSafeFileName(c.name), c.safe);
    }
    EXPECT_FALSE(IsSafeFileName(NULL));
}

}  // namespace
