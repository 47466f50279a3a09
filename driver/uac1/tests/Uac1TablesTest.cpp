// The Audio Class 1.0 wire conversions of feature-unit values and the terminal tables.
#include "driver/host/testing/HostTest.h"
#include "driver/uac1/Uac1Entities.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Uac1TablesTest = host::HostTest;

TEST_F(Uac1TablesTest, WireConversions)
{
    struct Case { ULONG selector; std::vector<UCHAR> wire; LONG value; bool both; };
    const Case cases[] = {
        {2, {0x00, 0xF6}, -10 * 65536, true},         // volume -10 dB
        {2, {0x00, 0x80}, LONG(0x80000000), false},   // minus infinity is sent as 0x8000
        {2, {0x00, 0x01}, 65536, true},
        {3, {0xFC}, -65536, true},                    // bass -1 dB in quarter dB
        {5, {0x08}, 2 * 65536, true},
        {0x8B, {0x00, 0x02}, 2 * 65536, true},        // vendor selectors are words
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selector);
        UCHAR sent[2] = {};
        FeatureLevelToWire(c.selector, c.value, sent);
        EXPECT_EQ(std::vector<UCHAR>(sent, sent + FeatureWireLength(c.selector)), c.wire);
        if (c.both) {
            EXPECT_EQ(FeatureWireToLevel(c.selector, c.wire.data()), c.value);
        }
    }
    EXPECT_EQ(FeatureWireToLevel(2, std::vector<UCHAR>{0x00, 0x80}.data()), -128 * 65536);
}

TEST_F(Uac1TablesTest, TerminalTables)
{
    const std::pair<USHORT, ULONG> input[] = {{0x0101, 0}, {0x0201, 7}, {0x0206, 7}, {0x0401, 13}, {0x0402, 14},
                                              {0x0404, 15}, {0x0601, 8}, {0x0603, 6}, {0x0605, 3}, {0x0710, 8}};
    for (auto [type, kind] : input)
        EXPECT_EQ(InputTerminalPinKind(type), kind) << std::hex << type;
    const std::pair<USHORT, ULONG> output[] = {{0x0101, 0}, {0x0301, 1}, {0x0302, 2}, {0x0601, 6}, {0x0605, 3}};
    for (auto [type, kind] : output)
        EXPECT_EQ(OutputTypeOfTerminal(type), kind) << std::hex << type;
    EXPECT_EQ(OutputTypeOfTerminal(0x0101, false), 1u);
    for (ULONG c = 0; c <= 9; ++c)
        EXPECT_EQ(ExchangeSurroundChannel(c), c == 5 ? 7u : c == 6 ? 8u : c == 7 ? 5u : c == 8 ? 6u : c);
    EXPECT_EQ(JackColour(5), 0xFF0000u);
    EXPECT_EQ(JackColour(14), 0xFFFFFFu);
}

}  // namespace
