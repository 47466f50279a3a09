// The Audio Class 1.0 wire conversions of feature-unit values, the terminal tables, and the pageable routines of
// the audio-class model.
#include "driver/audioclass/UacControls.h"
#include "driver/host/testing/HostTest.h"
#include "driver/uac1/Uac1Entities.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

constexpr ULONG kTag = 'tseT';

template <class T, class... A>
T* Make(A... args)
{
    T* object = new (NonPagedPoolNx, kTag) T(nullptr, args...);
    object->AddRef();
    return object;
}

using Uac1TablesTest = host::HostTest;

TEST_F(Uac1TablesTest, WireConversions)
{
    struct Case
    {
        ULONG selector;
        std::vector<UCHAR> wire;
        LONG value;
        bool both;
    };
    const Case cases[] = {
        {2, {0x00, 0xF6}, -10 * 65536, true},        // volume -10 dB
        {2, {0x00, 0x80}, LONG(0x80000000), false},  // minus infinity is sent as 0x8000
        {2, {0x00, 0x01}, 65536, true},
        {3, {0xFC}, -65536, true},  // bass -1 dB in quarter dB
        {5, {0x08}, 2 * 65536, true},
        {0x8B, {0x00, 0x02}, 2 * 65536, true},  // vendor selectors are words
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

// Rows written out from the terminal-type, endpoint-type, output-type, colour and channel tables, each range at
// its ends and just outside them.
TEST_F(Uac1TablesTest, TerminalTables)
{
    struct Row
    {
        USHORT type;
        ULONG expected;
    };
    const Row inputPinKinds[] = {
        {0x0100, 8}, {0x0101, 0}, {0x0102, 8},  {0x0200, 8},  {0x0201, 7},  {0x0204, 7},  {0x0206, 7},  {0x0207, 8},
        {0x0302, 8}, {0x0400, 8}, {0x0401, 13}, {0x0402, 14}, {0x0403, 15}, {0x0404, 15}, {0x0405, 15}, {0x0406, 8},
        {0x0601, 8}, {0x0602, 8}, {0x0603, 6},  {0x0604, 8},  {0x0605, 3},  {0x0606, 8},  {0x0710, 8},  {0xFFFF, 8},
    };
    for (const Row& r : inputPinKinds)
        EXPECT_EQ(InputTerminalPinKind(r.type), r.expected) << "input pin kind of " << std::hex << r.type;
    const Row inputEndpointTypes[] = {
        {0x0201, 7}, {0x0202, 11}, {0x0203, 6}, {0x0302, 2}, {0x0401, 13}, {0x0402, 14},
        {0x0403, 6}, {0x0605, 3},  {0x0101, 6}, {0x0603, 6}, {0x0000, 6},
    };
    for (const Row& r : inputEndpointTypes)
        EXPECT_EQ(InputTerminalEndpointType(r.type), r.expected) << "input endpoint type of " << std::hex << r.type;
    const Row outputTypes[] = {
        {0x0101, 0}, {0x0301, 1}, {0x0302, 2}, {0x0303, 1}, {0x0401, 13}, {0x0402, 14}, {0x0403, 1},
        {0x0601, 6}, {0x0602, 1}, {0x0603, 6}, {0x0604, 1}, {0x0605, 3},  {0x0606, 1},  {0x0000, 1},
    };
    for (const Row& r : outputTypes) {
        EXPECT_EQ(OutputTypeOfTerminal(r.type), r.expected) << "output type of " << std::hex << r.type;
        // A device's change report knows no streaming row: 0x0101 is a speaker there.
        EXPECT_EQ(OutputTypeOfTerminal(r.type, false), r.type == 0x0101 ? 1u : r.expected)
            << "reported output type of " << std::hex << r.type;
    }
    const ULONG colours[16] = {0x000000, 0x000000, 0x808080, 0x0000FF, 0x00FF00, 0xFF0000, 0xFF8000, 0xFFFF00,
                               0x800080, 0xFF0080, 0x000000, 0x000000, 0x000000, 0x000000, 0xFFFFFF, 0x000000};
    for (ULONG code = 0; code < 16; ++code)
        EXPECT_EQ(JackColour(code), colours[code]) << "colour code " << code;
    const std::pair<ULONG, ULONG> channels[] = {{0, 0}, {1, 1}, {4, 4}, {5, 7}, {6, 8}, {7, 5}, {8, 6}, {9, 9}};
    for (auto [channel, sent] : channels)
        EXPECT_EQ(ExchangeSurroundChannel(channel), sent) << "channel " << channel;
}

// The entity model runs at passive level only (property requests, the HAL's build): each of its files asserts it.
TEST_F(Uac1TablesTest, PageableRoutinesReportDispatchLevel)
{
    auto* level = Make<CVolumeControl>(1u);
    auto* uacLevel = Make<CUacVolumeControl>(2u);
    auto* unit = Make<CUac1FeatureUnit>(3u);
    struct Case
    {
        const char* name;
        std::function<void()> call;
        const char* where;
    };
    const Case cases[] = {
        {"generic control", [&] { level->Set(0, 0); }, "Set"},
        {"request-bound control",
         [&] {
             LONG v;
             uacLevel->Get(0, &v);
         },
         "Get"},
        {"entity",
         [&] {
             ULONG n;
             unit->GetControlCount(&n);
         },
         "GetControlCount"},
        {"unit request", [&] { unit->GetChannelCount(2, nullptr); }, "GetChannelCount"},
        {"parser", [] { ParseUac1ControlDescriptors(nullptr, nullptr, 0); }, "ParseUac1ControlDescriptors"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.call();
        EXPECT_TRUE(host::TakeViolations().empty());
        KIRQL old;
        KeRaiseIrql(DISPATCH_LEVEL, &old);
        c.call();
        KeLowerIrql(old);
        const std::vector<std::string> violations = host::TakeViolations();
        ASSERT_EQ(violations.size(), 1u);
        EXPECT_EQ(violations[0], std::string("pageable code at IRQL 2: ") + c.where);
    }
    unit->Release();
    uacLevel->Release();
    level->Release();
}

}  // namespace
