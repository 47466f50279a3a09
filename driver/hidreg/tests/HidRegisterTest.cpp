// The register cache's masked writes and restore, and the poll history's attenuation steps.
#include "driver/core/UsbDevice.h"
#include "driver/hidreg/HidHalQuirks.h"
#include "driver/hidreg/HidPollHistory.h"
#include "driver/hidreg/HidRegisterCache.h"
#include "driver/host/Dispatcher.h"
#include "driver/host/testing/HostTest.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

class CRecordingSender : public IHidReportSender
{
public:
    NTSTATUS SendRegisterReport(const UCHAR report[4]) override
    {
        sent.push_back({report[0], report[1], report[2], report[3]});
        return sent.size() == failAt ? STATUS_IO_TIMEOUT : STATUS_SUCCESS;
    }
    std::vector<std::array<UCHAR, 4>> sent;
    size_t failAt = 0;  // 1-based report that fails; 0 none
};

class HidRegisterTest : public host::HostTest
{};

TEST_F(HidRegisterTest, MaskedWritesMergeSendAndStore)
{
    struct Case
    {
        const char* name;
        ULONG index, value, mask;
        NTSTATUS status;
        std::vector<std::array<UCHAR, 4>> sent;
        USHORT cached;
    };
    const Case cases[] = {
        {"index 6 refused", 6, 0x1234, 0xFFFF, STATUS_UNSUCCESSFUL, {}, 0},
        {"mask 0 sends nothing", 1, 0x1234, 0xFFFF0000, STATUS_SUCCESS, {}, 0x3002},
        {"merge under the mask", 1, 0x0010, 0x00F0, STATUS_SUCCESS, {{0x20, 0x12, 0x30, 0x01}}, 0x3012},
        {"whole register", 2, 0xFFE0, 0xFFFF, STATUS_SUCCESS, {{0x20, 0xE0, 0xFF, 0x02}}, 0xFFE0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CHidRegisterCache cache;
        CRecordingSender sender;
        EXPECT_EQ(cache.Write(&sender, c.index, c.value, c.mask), c.status);
        EXPECT_EQ(sender.sent, c.sent);
        if (c.index < kHidRegisterCount) {
            EXPECT_EQ(cache.Value(c.index), c.cached);
            EXPECT_EQ(cache.Flags(c.index) & kRegisterPending, 0);
        }
    }
}

TEST_F(HidRegisterTest, RestorePulsesRegister5ThenRewritesMarkedRegisters)
{
    CHidRegisterCache cache;
    CRecordingSender sender;
    ASSERT_EQ(cache.Restore(&sender), STATUS_SUCCESS);
    const std::vector<std::array<UCHAR, 4>> expected = {
        {0x20, 0x00, 0x00, 5}, {0x20, 0x00, 0x30, 5}, {0x20, 0x04, 0x20, 0}, {0x20, 0x02, 0x30, 1},
        {0x20, 0x00, 0xF8, 2}, {0x20, 0x3F, 0x14, 3}, {0x20, 0x00, 0x00, 4},
    };
    EXPECT_EQ(sender.sent, expected);

    // A refused write of register 1 ends the restore there; the register keeps its value and stays pending.
    CRecordingSender failing;
    failing.failAt = 4;
    cache.Preset(1, 0x3032);
    EXPECT_EQ(cache.Restore(&failing), STATUS_IO_TIMEOUT);
    EXPECT_EQ(failing.sent.size(), 4u);
    EXPECT_EQ(cache.Value(1), 0x3032);
    EXPECT_EQ(cache.Flags(1) & kRegisterPending, kRegisterPending);
    EXPECT_EQ(cache.Flags(0) & kRegisterPending, 0);
}

// A writer that waits inside the synchronous request must not let a second writer merge against the old value:
// both writers' bits reach the register.
TEST_F(HidRegisterTest, ConcurrentWritersKeepEachOthersBits)
{
    class CSlowSender : public IHidReportSender
    {
    public:
        NTSTATUS SendRegisterReport(const UCHAR report[4]) override
        {
            bool first = false;
            host::Notify([&] {
                first = calls++ == 0;
                if (!first)
                    secondSent = true;
            });
            if (first) {
                host::Notify([&] { firstInside = true; });
                host::WaitUntil([&] { return secondSent; }, host::InterruptTime() + 100 * 10000LL);
            }
            host::Notify([&] { last = static_cast<USHORT>(report[1] | report[2] << 8); });
            return STATUS_SUCCESS;
        }
        int calls = 0;
        bool firstInside = false;
        bool secondSent = false;
        USHORT last = 0;
    } sender;
    CHidRegisterCache cache;
    int done = 0;
    host::StartHostThread([&] {
        cache.Write(&sender, 1, 0x0010, 0x0010);
        host::Notify([&] { ++done; });
    });
    ASSERT_TRUE(host::WaitUntil([&] { return sender.firstInside; }));
    host::StartHostThread([&] {
        cache.Write(&sender, 1, 0x0100, 0x0100);
        host::Notify([&] { ++done; });
    });
    ASSERT_TRUE(host::WaitUntil([&] { return done == 2; }));
    EXPECT_EQ(cache.Value(1), 0x3112);
    EXPECT_EQ(sender.last, 0x3112);
}

// Polls as bit-4-set flags after the first report; each row gives the actions expected at its last poll.
TEST(HidPollHistoryTest, StatusBitDrivesTheAttenuationState)
{
    constexpr UCHAR kSet = 0x10;
    constexpr UCHAR kClear = 0x00;
    struct Case
    {
        const char* name;
        UCHAR first;
        std::vector<UCHAR> polls;
        bool changed;
        UCHAR forcedMute;
        HidAttenuationMode mode;
        ULONG state;
    };
    const std::vector<UCHAR> thirtyClear(30, kClear);
    const std::vector<UCHAR> thirtySet(30, kSet);
    std::vector<UCHAR> silencedThenSet = thirtyClear;
    silencedThenSet.push_back(kSet);
    std::vector<UCHAR> silencedThenThirtySet = thirtyClear;
    silencedThenThirtySet.insert(silencedThenThirtySet.end(), thirtySet.begin(), thirtySet.end());
    const Case cases[] = {
        {"first clear poll from state 0 attenuates", kSet, {kClear}, true, 0, AttenuationQuarter, 1},
        {"clear first report then set poll attenuates", kClear, {kSet}, true, 0, AttenuationQuarter, 1},
        {"all set stays in state 0", kSet, {kSet, kSet}, false, 0, AttenuationPass, 0},
        {"thirty clear silence", kSet, thirtyClear, true, 0, AttenuationSilence, 2},
        {"a set poll keeps the silence", kSet, silencedThenSet, false, 0, AttenuationPass, 2},
        {"thirty set pass and force the mute", kSet, silencedThenThirtySet, true, 1, AttenuationPass, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HidPollHistory history = StartHidPollHistory(c.first);
        HidPollAction action = {};
        for (UCHAR poll : c.polls) {
            action = StepHidPollHistory(history, poll);
        }
        EXPECT_EQ(action.changed, c.changed);
        if (c.changed) {
            EXPECT_EQ(action.forcedMute, c.forcedMute);
            EXPECT_EQ(action.mode, c.mode);
        }
        EXPECT_EQ(history.state, c.state);
    }
}

}  // namespace

namespace {

TEST(HidHalQuirkTest, DeviceRowsFirstAndTheChipCondition)
{
    const struct
    {
        const char* name;
        USHORT idVendor, idProduct;
        UCHAR chipA, chipB;
        int row;  // index in the table, -1 for none
    } cases[] = {
        {"polled headset with its chip", 0x1E7D, 0x3750, 0x9F, 0x03, 0},
        {"polled headset, chip B's other bits ignored", 0x1E7D, 0x3750, 0x9F, 0x83, 0},
        {"polled headset without its chip: nothing", 0x1E7D, 0x3750, 0x9F, 0x01, -1},
        {"any chip bytes", 0x28DA, 0x268E, 0x00, 0x00, 2},
        {"chip maker's product without the chip: nothing", ChipVendorId, 0x0053, 0x00, 0x00, -1},
        {"other device with the chip", 0x7A7A, 0x0001, 0x9F, 0x03, 4},
        {"other device without it", 0x7A7A, 0x0001, 0x9E, 0x03, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const HidHalQuirk* quirk = FindHidHalQuirk(c.idVendor, c.idProduct, c.chipA, c.chipB);
        EXPECT_EQ(quirk, c.row < 0 ? nullptr : &kHidHalQuirks[c.row]);
    }
    EXPECT_TRUE(kHidHalQuirks[0].poll);
    EXPECT_EQ(kHidHalQuirks[0].register1, 0x3032);
}

}  // namespace
