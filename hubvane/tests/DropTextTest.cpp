// The dragged number: bounded by its block, digits only.
#include "hubvane/DropText.h"

#include <gtest/gtest.h>

namespace {

TEST(ParseDroppedNumber, Table)
{
    const struct
    {
        const char* name;
        const WCHAR* text;
        size_t max;
        bool good;
        int value;
    } cases[] = {
        {"plain", L"42", 16, true, 42},
        {"zero", L"0", 16, true, 0},
        {"nine digits", L"123456789", 16, true, 123456789},
        {"ten digits would overflow", L"9999999999", 16, false, 0},
        {"sign", L"-3", 16, false, 0},
        {"space", L"4 2", 16, false, 0},
        {"trailing letter", L"12a", 16, false, 0},
        {"empty", L"", 16, false, 0},
        {"bounded by the block, no terminator inside", L"12345", 3, true, 123},
        {"nothing inside the block", L"7", 0, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int value = -1;
        EXPECT_EQ(ParseDroppedNumber(c.text, c.max, &value), c.good);
        EXPECT_EQ(value, c.good ? c.value : -1);
    }
}

TEST(ReadDroppedNumber, FromAGlobalBlock)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 3 * sizeof(WCHAR));
    auto* text = static_cast<WCHAR*>(GlobalLock(block));
    text[0] = L'5';
    text[1] = L'6';
    GlobalUnlock(block);
    int value = 0;
    EXPECT_TRUE(ReadDroppedNumber(block, &value));
    EXPECT_EQ(value, 56);
    GlobalFree(block);
    EXPECT_FALSE(ReadDroppedNumber(NULL, &value));
}

}  // namespace
