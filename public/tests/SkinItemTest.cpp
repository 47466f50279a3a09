// ParseSkinItem over the value forms the skin files use, and over values longer than the record.
#include "public/SkinItem.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SkinItemTest, ParsesEveryValueForm)
{
    struct Case
    {
        LPCWSTR value;
        LPCWSTR name;
        RECT rect;
        LPCWSTR text;
        int flag;
    };
    const Case cases[] = {
        {L"Apply,10,20,30,40,OK,TRUE", L"Apply", {10, 20, 40, 60}, L"OK", 1},
        {L"Apply,10,20,30,40,OK,FALSE", L"Apply", {10, 20, 40, 60}, L"OK", 0},
        {L"Apply,10,20,30,40", L"Apply", {10, 20, 40, 60}, L"30", 0},
        {L"Apply,10,20,30,40,Warning,Sound,TRUE", L"Apply", {10, 20, 40, 60}, L"Sound", 1},
        {L"Item,1,2,3,4,TRUE colours,0", L"Item", {1, 2, 4, 6}, L"TRUE colours", 1},
        {L"B,5,6", L"B", {5, 6, 5, 6}, L"5", 0},
        {L"Apply,5", L"Apply", {5, 0, 5, 0}, L"", 0},
        {L"nocomma", L"", {0, 0, 0, 0}, L"", 0},
        {L"", L"", {0, 0, 0, 0}, L"", 0},
        {L"Neg,-5,-6,10,10,x,TRUE", L"Neg", {-5, -6, 5, 4}, L"x", 1},
        {L"Gap,1, 2,3,4,t,f", L"Gap", {1, 2, 4, 6}, L"t", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "value " << std::string(c.value, c.value + wcslen(c.value)));
        _SkinItemInfo item;
        memset(&item, 0x5A, sizeof(item));
        EXPECT_EQ(ParseSkinItem(c.value, item), 1);
        EXPECT_STREQ(item.name, c.name);
        EXPECT_EQ(item.left, c.rect.left);
        EXPECT_EQ(item.top, c.rect.top);
        EXPECT_EQ(item.right, c.rect.right);
        EXPECT_EQ(item.bottom, c.rect.bottom);
        EXPECT_STREQ(item.text, c.text);
        EXPECT_EQ(item.flag, c.flag);
    }
}

TEST(SkinItemTest, LongNameAndTextAreCutInsideTheRecord)
{
    struct Guarded
    {
        _SkinItemInfo item;
        char guard[64];
    };
    Guarded g;
    memset(&g, 0x5A, sizeof(g));
    const std::wstring name(300, L'n');
    const std::wstring text(500, L't');
    ParseSkinItem((name + L",1,2,3,4," + text + L",TRUE").c_str(), g.item);

    EXPECT_EQ(std::wstring(g.item.name), name.substr(0, 39));
    EXPECT_EQ(std::wstring(g.item.text), text.substr(0, 99));
    EXPECT_EQ(g.item.right, 4);
    EXPECT_EQ(g.item.flag, 1);
    for (char byte : g.guard)
        ASSERT_EQ(byte, 0x5A);
}

}  // namespace
