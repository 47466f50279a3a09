// Tests of CUpDownMix: every rule as one row of a table.
#include "driver/effects/UpDownMix.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Channel c holds in[c] in all frames; outputs are checked on the first outCount channels.
struct Row
{
    const char* name;
    int inCount, outCount;
    bool plain;
    std::vector<float> expect;
};

const float kIn[8] = {1.0f, 2.0f, 4.0f, 8.0f, 16.0f, 32.0f, 64.0f, 128.0f};  // L R C LFE BL BR SL SR
const float b = 0.871f, a = 0.49f, s = 1e-12f;

TEST(UpDownMixTest, EveryRuleOfTheTable)
{
    const float c = 0.707f;
    const float d = b * 0.5f, e = a * 0.5f;
    const Row rows[] = {
        {"2 to 1", 2, 1, true, {(1 + 2) * 0.5f}},
        {"4 to 2 plain", 4, 2, true, {1 - 4, 2 + 8}},
        {"4 to 2 matrix", 4, 2, false, {1 - (b * 4 + a * 8), 2 + a * 4 + b * 8}},
        {"4 to 1 plain", 4, 1, true, {((1 - 4.0f) + (2 + 8.0f)) * 0.5f}},
        {"6 to 2 plain", 6, 2, true, {1 + c * 4 + 8 + 16, 2 + c * 4 + 8 + 32}},
        {"6 to 2 matrix", 6, 2, false, {1 + c * (4 + 8) - b * 16 - a * 32, 2 + c * (4 + 8) + a * 16 + b * 32}},
        {"6 to 1 plain", 6, 1, true, {((1 + c * 12 + 16 + 0 * 32) + (2 + c * 12 + 0 * 16 + 32)) * 0.5f}},
        {"6 to 1 matrix", 6, 1, false, {((1 + c * 12 - b * 16 - a * 32) + (2 + c * 12 + a * 16 + b * 32)) * 0.5f}},
        {"6 to 4", 6, 4, true, {1 + c * 12, 2 + c * 12, 16, 32}},
        {"8 to 2 plain", 8, 2, true, {1 + c * 4 + 8 + 16 + 64, 2 + c * 4 + 8 + 32 + 128}},
        {"8 to 2 matrix",
         8,
         2,
         false,
         {1 + c * 12 - (16 + 64) * d - (32 + 128) * e, 2 + c * 12 + (16 + 64) * e + (32 + 128) * d}},
        {"8 to 1 plain", 8, 1, true, {((1 + c * 12 + 80 * 0.5f + 0) + (2 + 0 + c * 12 + 160 * 0.5f)) * 0.5f}},
        {"8 to 4 plain", 8, 4, true, {1 + c * 12, 2 + c * 12, 16 + 64, 32 + 128}},
        {"8 to 4 matrix", 8, 4, false, {1 + c * 12, 2 + c * 12, b * 16 + 64 + a * 32, a * 16 + 128 + b * 32}},
        {"8 to 6 plain", 8, 6, true, {1, 2, 4, 8, 16 + 64, 32 + 128}},
        {"2 to 8", 2, 8, true, {1, 2, s, s, s, s, s, s}},
        {"2 to 3", 2, 3, true, {1, 2, s}},
        {"4 to 6", 4, 6, true, {1, 2, s, s, 4, 8}},
        {"4 to 8", 4, 8, true, {1, 2, s, s, 4, 8, s, s}},
        {"6 to 8", 6, 8, true, {1, 2, 4, 8, 16, 32, s, s}},
        {"2 to 2 untouched", 2, 2, true, {1, 2}},
        {"6 to 6 untouched", 6, 6, true, {1, 2, 4, 8, 16, 32}},
        {"1 to 2 untouched", 1, 2, true, {1, 2}},
        {"7 to 2 untouched", 7, 2, true, {1, 2}},
        {"8 to 7 untouched", 8, 7, true, {1, 2, 4, 8, 16, 32, 64}},
        {"4 to 5 untouched", 4, 5, true, {1, 2, 4, 8, 16}},
    };
    const int frames = 5;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<float> data[8];
        float* table[8];
        for (int ch = 0; ch < 8; ++ch) {
            data[ch].assign(frames, kIn[ch]);
            table[ch] = data[ch].data();
        }
        CUpDownMix(table, row.inCount, row.outCount, frames, row.plain);
        for (int ch = 0; ch < row.outCount; ++ch) {
            for (int i = 0; i < frames; ++i) {
                ASSERT_FLOAT_EQ(data[ch][i], row.expect[ch]) << "channel " << ch << " frame " << i;
            }
        }
    }
}

TEST(UpDownMixTest, ZeroFramesAndNullTableDoNothing)
{
    float ch0 = 1.0f, ch1 = 2.0f;
    float* table[8] = {&ch0, &ch1};
    CUpDownMix(table, 2, 1, 0, true);
    EXPECT_EQ(ch0, 1.0f);
    CUpDownMix(nullptr, 2, 1, 1, true);
}

}  // namespace
