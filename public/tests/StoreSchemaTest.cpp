// The store schema's built-in tables against their rows as the store's description writes them out.
#include "public/StoreSchemaTables.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(StoreSchemaTest, PresetsAndDefaultsAreTheDescribedRows)
{
    const int presets[EQ_PRESET_COUNT][EQ_BAND_COUNT] = {
        {13, 9, 18, 23, 21, 16, 11, 8, 11, 15},   {20, 20, 20, 20, 20, 20, 20, 20, 20, 20},
        {12, 18, 24, 28, 19, 17, 12, 9, 6, 4},    {13, 9, 14, 23, 31, 21, 14, 7, 14, 7},
        {13, 6, 33, 26, 21, 12, 7, 13, 18, 14},   {23, 16, 10, 20, 31, 17, 11, 7, 14, 20},
        {10, 16, 20, 23, 24, 23, 22, 21, 20, 20}, {6, 10, 16, 20, 24, 23, 21, 19, 18, 17},
        {2, 6, 12, 18, 23, 26, 21, 18, 15, 14},   {18, 19, 22, 23, 25, 27, 20, 16, 11, 12},
        {18, 19, 22, 23, 25, 21, 13, 9, 5, 7},    {18, 19, 22, 24, 28, 16, 8, 4, 2, 5},
    };
    for (int mode = 0; mode < EQ_PRESET_COUNT; ++mode) {
        for (int band = 0; band < EQ_BAND_COUNT; ++band)
            EXPECT_EQ(kEqPresets[mode][band], presets[mode][band]) << "EqMode " << mode + 1 << " band " << band + 1;
    }
    const int b[] = {0x2B6DE0, 0x5C9032, 0x2B24C9, 0xAA6E20};
    const int two[] = {0x2B6DE0, 0xC4902F};
    const int five[] = {0x2B6DE0, 0x863E6F, 0xC4902F, 0x2B24C9, 0x5C9032};
    const int seven[] = {0x2B6DE0, 0x5C9032, 0x45D6E7, 0xC4902F, 0x863E6F, 0x2B24C9, 0x71362E};
    EXPECT_EQ(memcmp(kDefaultLedBColor, b, sizeof(b)), 0);
    EXPECT_EQ(memcmp(kDefaultLed2Color, two, sizeof(two)), 0);
    EXPECT_EQ(memcmp(kDefaultLed5Color, five, sizeof(five)), 0);
    EXPECT_EQ(memcmp(kDefaultLed7Color, seven, sizeof(seven)), 0);
    for (int colour : kDefaultLedColorByIndex)
        EXPECT_EQ(colour, 0x78FF);
}

}  // namespace
