// The Audio Class 2.0 parser and entities against a simulated device: malformed descriptor sets and lying replies,
// value and range formats, sample rates, channel mapping, unit memory and control order, output types and jacks.
#include "driver/audioclass/tests/UacTestHost.h"
#include "driver/host/Pool.h"
#include "driver/uac2/Uac2Entities.h"

namespace {

using namespace uactest;
using host::UsbBytes;

constexpr LONG kDb = 65536;
constexpr UCHAR kClock = 9;

UsbBytes Le32(ULONG v)
{
    return {static_cast<UCHAR>(v), static_cast<UCHAR>(v >> 8), static_cast<UCHAR>(v >> 16),
            static_cast<UCHAR>(v >> 24)};
}
void Append(UsbBytes& to, const UsbBytes& bytes)
{
    to.insert(to.end(), bytes.begin(), bytes.end());
}

// Descriptor builders in the 2.0 layouts; connector sets bmControls bit 2.
std::vector<UCHAR> Input2(UCHAR id, USHORT type, bool connector = false)
{
    return {17,
            0x24,
            2,
            id,
            static_cast<UCHAR>(type),
            static_cast<UCHAR>(type >> 8),
            0,
            kClock,
            2,
            3,
            0,
            0,
            0,
            0,
            static_cast<UCHAR>(connector ? 0x04 : 0),
            0,
            0};
}
std::vector<UCHAR> Output2(UCHAR id, USHORT type, UCHAR source, bool connector = false)
{
    return {12,
            0x24,
            3,
            id,
            static_cast<UCHAR>(type),
            static_cast<UCHAR>(type >> 8),
            0,
            source,
            kClock,
            static_cast<UCHAR>(connector ? 0x04 : 0),
            0,
            0};
}
// bmaControls entry by entry, master first.
std::vector<UCHAR> Feature2(UCHAR id, UCHAR source, std::vector<ULONG> entries)
{
    std::vector<UCHAR> d = {0, 0x24, 6, id, source};
    for (ULONG e : entries)
        Append(d, Le32(e));
    d.push_back(0);
    d[0] = static_cast<UCHAR>(d.size());
    return d;
}
std::vector<UCHAR> Clock2(UCHAR id)
{
    return {8, 0x24, 10, id, 0x03, 0x07, 0, 0};
}
std::vector<UCHAR> Extension2(UCHAR id, std::vector<UCHAR> sources)
{
    std::vector<UCHAR> d = {0, 0x24, 9, id, 0, 0, static_cast<UCHAR>(sources.size())};
    d.insert(d.end(), sources.begin(), sources.end());
    d.insert(d.end(), {2, 3, 0, 0, 0, 0, 0, 0});
    d[0] = static_cast<UCHAR>(d.size());
    return d;
}
// A RANGE parameter block: the count, then (MIN, MAX, RES) of width bytes each.
UsbBytes Ranges(ULONG width, std::vector<std::vector<LONG>> subranges, int count = -1)
{
    UsbBytes out = Le16(count < 0 ? static_cast<int>(subranges.size()) : count);
    for (const auto& s : subranges)
        for (LONG v : s)
            for (ULONG b = 0; b < width; ++b)
                out.push_back(static_cast<UCHAR>(static_cast<ULONG>(v) >> (8 * b)));
    return out;
}

class Uac2Test : public UacHostTest
{
protected:
    void SetUp() override
    {
        UacHostTest::SetUp();
        parser = ParseUac2ControlDescriptors;
        protocol = 0x20;
        host::AudioFixtureOptions options;
        options.renderFormats.clear();
        options.captureFormats.clear();
        options.rates = {44100, 48000};
        device = host::CreateUac2Device(options);
    }
    // Mute on the master channel and volume on every logical channel, as the device keeps them.
    void KeepUnit(UCHAR unit, UCHAR channels, UCHAR volumeSelector = 2)
    {
        const USHORT index = static_cast<USHORT>(unit << 8);
        device->AddControlValue(0x21, 0x01, 0x01, 0x0100, index, {0});
        for (UCHAR c = 0; c <= channels; ++c) {
            const USHORT value = static_cast<USHORT>(volumeSelector << 8 | c);
            device->AddControlValue(0x21, 0x01, 0x01, value, index, Le16(-10 * 256));
            device->AddControlValue(0x21, 0x02, -1, value, index, Ranges(2, {{-60 * 256, 0, 256}}));
        }
    }
    void Reply(UCHAR entity, int bRequest, int wValue, UsbBytes data, int times = -1)
    {
        device->Script({0xA1, bRequest, wValue, entity << 8}, host::ControlReply::Value(std::move(data)), times);
    }
    void Refuse(UCHAR entity, int bRequest, int wValue)
    {
        device->Script({0xA1, bRequest, wValue, entity << 8}, host::ControlReply::Stall());
    }
    template <class Face>
    Face* Query(ULONG entityId, REFIID iid)
    {
        CUacEntity* entity = hal->Entity(entityId);
        EXPECT_NE(entity, nullptr);
        if (!entity)
            return nullptr;
        PVOID face = nullptr;
        EXPECT_EQ(entity->QueryInterface(iid, &face), STATUS_SUCCESS);
        static_cast<IUnknown*>(face)->Release();  // the entity lives on in the HAL
        return static_cast<Face*>(face);
    }
    std::vector<ULONG> ControlKinds(ULONG entityId)
    {
        std::vector<ULONG> kinds;
        CUacEntity* entity = hal->Entity(entityId);
        ULONG count = 0;
        entity->GetControlCount(&count);
        for (ULONG i = 0; i < count; ++i) {
            IAudioObject* control = nullptr;
            entity->GetControl(i, &control);
            kinds.push_back(control->GetKind());
        }
        return kinds;
    }
    // A stereo render path IT 1 -> FU 2 -> OT 3 with the given feature-unit entries.
    NTSTATUS ParsePath(std::vector<ULONG> entries, std::vector<std::vector<UCHAR>> more = {})
    {
        std::vector<std::vector<UCHAR>> d = {Clock2(kClock), Input2(1, 0x0101), Feature2(2, 1, entries),
                                             Output2(3, 0x0302, 2)};
        d.insert(d.end(), more.begin(), more.end());
        return Parse(d);
    }
};

TEST_F(Uac2Test, MalformedDescriptorSetsAndLyingRepliesFailCleanly)
{
    struct Case
    {
        const char* name;
        std::vector<std::vector<UCHAR>> descriptors;
        NTSTATUS status;
        UCHAR protocol = 0x20;
        std::function<void()> device = nullptr;
    };
    auto memory = [this](USHORT length, ULONG blockBytes) {
        return [=, this] {
            Reply(2, 0x03, 0x0010, Le16(length));
            UsbBytes block(blockBytes, 0);
            if (blockBytes >= 18) {
                block[16] = static_cast<UCHAR>(length);
                block[17] = static_cast<UCHAR>(length >> 8);
            }
            for (size_t i = 18; i < block.size(); ++i)
                block[i] = 0xFF;  // every vendor control everywhere, if it were read
            Reply(2, 0x03, 0x0000, block);
        };
    };
    const std::vector<ULONG> stereo = {0x3, 0xC, 0xC};
    const Case cases[] = {
        {"protocol 0", {Clock2(kClock)}, STATUS_INVALID_PARAMETER, 0},
        {"length 0", {Clock2(kClock), {0, 0x24, 2, 5}}, STATUS_UNSUCCESSFUL},
        {"longer than the data", {{40, 0x24, 10, 9, 0}}, STATUS_UNSUCCESSFUL},
        {"input terminal without bmControls", {{14, 0x24, 2, 1, 1, 1, 0, 9, 2, 3, 0, 0, 0, 0}}, STATUS_UNSUCCESSFUL},
        {"output terminal without bmControls", {{9, 0x24, 3, 3, 2, 3, 0, 1, 9}}, STATUS_UNSUCCESSFUL},
        {"mixer inputs beyond its length", {{6, 0x24, 4, 4, 5, 1}}, STATUS_UNSUCCESSFUL},
        {"selector inputs beyond its length", {{6, 0x24, 5, 4, 5, 1}}, STATUS_UNSUCCESSFUL},
        {"feature unit without a master entry", {{9, 0x24, 6, 2, 1, 3, 0, 0, 0}}, STATUS_UNSUCCESSFUL},
        {"extension unit inputs beyond its length", {{8, 0x24, 9, 7, 0, 0, 4, 1}}, STATUS_UNSUCCESSFUL},
        {"clock source without its id", {{3, 0x24, 10}}, STATUS_UNSUCCESSFUL},
        {"effect unit", {Clock2(kClock), {16, 0x24, 7, 8, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0}}, STATUS_UNSUCCESSFUL},
        {"clock selector", {Clock2(kClock), {8, 0x24, 0x0B, 11, 1, kClock, 0, 0}}, STATUS_UNSUCCESSFUL},
        {"clock multiplier", {Clock2(kClock), {7, 0x24, 0x0C, 12, kClock, 0, 0}}, STATUS_UNSUCCESSFUL},
        {"ends at an endpoint", {Clock2(kClock), {7, 5, 0x83, 3, 6, 0, 4}, {5, 0x24, 0x0B, 1, 1}}, STATUS_SUCCESS},
        {"feature unit without mute",
         {Input2(1, 0x0101), Feature2(2, 1, {0, 0xC, 0xC})},
         STATUS_INSUFFICIENT_RESOURCES},
        {"a cycle of units", {Feature2(2, 5, {0x3}), Feature2(5, 2, {0x3})}, STATUS_SUCCESS},
        {"unit memory L 0", {Input2(1, 0x0101), Feature2(2, 1, stereo)}, STATUS_SUCCESS, 0x20, memory(0, 0)},
        {"unit memory L 17", {Input2(1, 0x0101), Feature2(2, 1, stereo)}, STATUS_SUCCESS, 0x20, memory(17, 17)},
        {"unit memory L 0xFFFF, 30 bytes sent",
         {Input2(1, 0x0101), Feature2(2, 1, stereo)},
         STATUS_UNSUCCESSFUL,
         0x20,
         memory(0xFFFF, 30)},
        {"jack count 255 with 9 bytes",
         {Input2(1, 0x0201, true)},
         STATUS_SUCCESS,
         0x20,
         [this] {
             Reply(1, 0x01, 0x02FF, {255, 1, 0, 0, 0, 0, 0, 0, 0});
             Reply(1, 0x01, 0x0200, {2, 1, 0, 0, 0, 0});
         }},
        {"refused jack request",
         {Input2(1, 0x0201, true)},
         STATUS_UNSUCCESSFUL,
         0x20,
         [this] {
             device->Script({0xA1, 0x01, 0x02FF, 1 << 8}, host::ControlReply::Stall());
         }},
        {"rate count 0xFFFF",
         {Clock2(kClock)},
         STATUS_INSUFFICIENT_RESOURCES,
         0x20,
         [this] {
             Reply(kClock, 0x02, 0x0100, Ranges(4, {{48000, 48000, 0}}, 0xFFFF));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (hal)
            hal->Release();
        hal = nullptr;
        host::AudioFixtureOptions options;
        options.renderFormats.clear();
        options.captureFormats.clear();
        device = host::CreateUac2Device(options);
        KeepUnit(2, 2);
        KeepUnit(5, 0);
        if (c.device)
            c.device();
        protocol = c.protocol;
        EXPECT_EQ(Parse(c.descriptors), c.status);
    }
}

TEST_F(Uac2Test, UnitMemoryShorterThanAnEntryHasNoVendorControls)
{
    for (USHORT length : {USHORT{0}, USHORT{17}, USHORT{21}}) {
        SCOPED_TRACE(length);
        if (hal)
            hal->Release();
        hal = nullptr;
        KeepUnit(2, 2);
        Reply(2, 0x03, 0x0010, Le16(length));
        UsbBytes block(length ? length : 1, 0xFF);
        Reply(2, 0x03, 0x0000, block);
        ASSERT_EQ(ParsePath({0x3, 0xC, 0xC}), STATUS_SUCCESS);
        ULONG count = 7;
        EXPECT_EQ(Query<IFeatureUnitLevel>(2, IID_IFeatureUnitLevel)->GetChannelCount(0x82, &count),
                  length == 0 ? STATUS_INVALID_PARAMETER : STATUS_UNSUCCESSFUL);
        EXPECT_EQ(ControlKinds(2), (std::vector<ULONG>{ControlKindVolume, ControlKindMute}));
    }
}

TEST_F(Uac2Test, ValuesAndRangesConvertByTheSelectorsWidth)
{
    // Volume on both channels, bass on the master channel.
    KeepUnit(2, 2);
    device->AddControlValue(0x21, 0x01, 0x01, 0x0300, 2 << 8, {0x10});
    device->AddControlValue(0x21, 0x02, -1, 0x0300, 2 << 8, Ranges(1, {{-24, 24, 1}}));
    ASSERT_EQ(ParsePath({0x3 | 0x30, 0xC, 0xC}), STATUS_SUCCESS);
    auto* level = Query<IFeatureUnitLevel>(2, IID_IFeatureUnitLevel);

    Reply(2, 0x01, 0x0201, Le16(0xF600), 1);
    LONG value = 0;
    EXPECT_EQ(level->GetValue(2, 0, &value), STATUS_SUCCESS);
    EXPECT_EQ(value, -10 * kDb);

    struct Set
    {
        ULONG selector;
        LONG value;
        UsbBytes wire;
    };
    for (const Set& s : {Set{2, -10 * kDb, {0x00, 0xF6}}, Set{2, static_cast<LONG>(0x80000000), {0x00, 0x80}},
                         Set{3, -6 * kDb, {0xE8}}, Set{3, 6 * kDb, {0x18}}}) {
        device->ClearControlLog();
        EXPECT_EQ(level->SetValue(s.selector, 0, s.value), STATUS_SUCCESS);
        const auto log = device->ControlLog();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].outData, s.wire);
    }

    struct Range
    {
        ULONG selector;
        UsbBytes reply;
        NTSTATUS status;
        LONG maximum, minimum, resolution;
    };
    const Range ranges[] = {
        {2, Ranges(2, {{static_cast<SHORT>(0xC400), 0, 0x100}}), STATUS_SUCCESS, 0, -3932160, 65536},
        {3, {1, 0, 0xE8, 0x18, 0x01}, STATUS_SUCCESS, 393216, -393216, 16384},
        {2, Ranges(2, {{-60 * 256, 0, 256}, {-30 * 256, 0, 256}}), STATUS_UNSUCCESSFUL, 1, 1, 1},
        {2, Ranges(2, {}, 0), STATUS_UNSUCCESSFUL, 1, 1, 1},
        {2, {1, 0, 0x00, 0xC4}, STATUS_UNSUCCESSFUL, 1, 1, 1},  // a short reply
    };
    for (const Range& r : ranges) {
        Reply(2, 0x02, -1, r.reply, 1);
        LONG maximum = 1, minimum = 1, resolution = 1;
        EXPECT_EQ(level->GetRange(r.selector, &maximum, &minimum, &resolution), r.status);
        EXPECT_EQ(maximum, r.maximum);
        EXPECT_EQ(minimum, r.minimum);
        EXPECT_EQ(resolution, r.resolution);
    }
}

TEST_F(Uac2Test, ChannelIndexesReachTheChannelsThatCarryTheControl)
{
    struct Case
    {
        const char* name;
        std::vector<ULONG> entries;
        ULONG selector;
        ULONG count;
        ULONG index;
        NTSTATUS get, set;
        int channel;  // the device channel both reach; -1: no request
    };
    const Case cases[] = {
        {"stereo volume", {0x3, 0xC, 0xC}, 2, 2, 1, STATUS_SUCCESS, STATUS_SUCCESS, 2},
        {"index past the count", {0x3, 0xC, 0xC}, 2, 2, 2, STATUS_INVALID_PARAMETER, STATUS_INVALID_PARAMETER, -1},
        {"master volume", {0xF, 0x0, 0x0}, 2, 1, 0, STATUS_SUCCESS, STATUS_SUCCESS, 0},
        {"one channel named on channel 1", {0x3, 0xC}, 2, 1, 0, STATUS_SUCCESS, STATUS_SUCCESS, 1},
        {"read-only mute", {0x1, 0x0, 0x0}, 1, 1, 0, STATUS_SUCCESS, STATUS_INVALID_PARAMETER, 0},
        {"master without logical channels", {0xF}, 2, 1, 0, STATUS_SUCCESS, STATUS_SUCCESS, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (hal)
            hal->Release();
        hal = nullptr;
        KeepUnit(2, 2);
        ASSERT_EQ(ParsePath(c.entries), STATUS_SUCCESS);
        auto* level = Query<IFeatureUnitLevel>(2, IID_IFeatureUnitLevel);
        auto* boolean = Query<IFeatureUnitBoolean>(2, IID_IFeatureUnitBoolean);
        ULONG count = 0;
        EXPECT_EQ(level->GetChannelCount(c.selector, &count), STATUS_SUCCESS);
        EXPECT_EQ(count, c.count);
        device->ClearControlLog();
        NTSTATUS get, set;
        if (c.selector == 1) {
            UCHAR value = 0;
            get = boolean->GetValue(c.selector, c.index, &value);
            set = boolean->SetValue(c.selector, c.index, UCHAR{1});
        } else {
            LONG value = 0;
            get = level->GetValue(c.selector, c.index, &value);
            set = level->SetValue(c.selector, c.index, -kDb);
        }
        EXPECT_EQ(get, c.get);
        EXPECT_EQ(set, c.set);
        for (const host::ControlRecord& r : device->ControlLog())
            EXPECT_EQ(r.setup.wValue, c.selector << 8 | c.channel);
        if (c.channel < 0) {
            EXPECT_TRUE(device->ControlLog().empty());
        }
    }
}

TEST_F(Uac2Test, TheClockSourceListsOnlyDiscreteRatesWithinCapacityAndReply)
{
    ASSERT_EQ(Parse({Clock2(kClock)}), STATUS_SUCCESS);
    auto* clock = Query<IClockSource>(kClock, IID_IClockSource);
    struct Case
    {
        const char* name;
        UsbBytes reply;
        ULONG capacity;
        NTSTATUS status;
        std::vector<ULONG> rates;  // the entries written, 0 for one left as it was
    };
    const Case cases[] = {
        {"capacity 2 of 3",
         Ranges(4, {{44100, 44100, 0}, {48000, 48000, 0}, {96000, 96000, 0}}),
         2,
         STATUS_SUCCESS,
         {44100, 48000}},
        {"two subranges", Ranges(4, {{44100, 44100, 0}, {48000, 48000, 0}}), 8, STATUS_SUCCESS, {44100, 48000}},
        {"a continuous subrange",
         Ranges(4, {{44100, 48000, 100}, {96000, 96000, 0}}),
         8,
         STATUS_INVALID_PARAMETER,
         {0, 96000}},
        {"count 0xFFFF with one subrange sent", Ranges(4, {{48000, 48000, 0}}, 0xFFFF), 8, STATUS_SUCCESS, {48000}},
        {"count 2 with a subrange and a half",
         [] {
             UsbBytes r = Ranges(4, {{48000, 48000, 0}, {96000, 96000, 0}});
             r.resize(r.size() - 6);
             return r;
         }(),
         8,
         STATUS_SUCCESS,
         {48000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reply(kClock, 0x02, 0x0100, c.reply, 2);
        std::vector<ULONG> rates(c.capacity, 0);
        ULONG count = c.capacity;
        EXPECT_EQ(clock->GetRates(&count, rates.data()), c.status);
        rates.resize(count);
        EXPECT_EQ(rates, c.rates);
    }
    ULONG count = 2;
    EXPECT_EQ(clock->GetRates(&count, nullptr), STATUS_INVALID_PARAMETER);
    ULONG rate = 0;
    EXPECT_EQ(clock->SetSampleRate(44100), STATUS_SUCCESS);
    EXPECT_EQ(clock->GetSampleRate(&rate), STATUS_SUCCESS);
    EXPECT_EQ(rate, 44100u);
    EXPECT_EQ(hal->Entity(kClock)->GetKind(), ULONG{EntityKindClockSource});
}

TEST_F(Uac2Test, TerminalsNameTheirClockAndPinKinds)
{
    ASSERT_EQ(Parse({Clock2(kClock), Input2(1, 0x0401), Input2(4, 0x0402), Input2(5, 0x0404), Input2(6, 0x0601),
                     Output2(3, 0x0302, 1), Extension2(7, {1, 4})}),
              STATUS_SUCCESS);
    for (auto [id, kind] : {std::pair{1u, 13u}, {4u, 13u}, {5u, 15u}, {6u, 8u}}) {
        ULONG got = 99;
        EXPECT_EQ(Query<ITerminalInfo>(id, IID_ITerminalInfo)->GetPinKind(&got), STATUS_SUCCESS);
        EXPECT_EQ(got, kind) << id;
    }
    ULONG clock = 0;
    EXPECT_EQ(Query<IClockedTerminal>(3, IID_IClockedTerminal)->GetClockSourceId(&clock), STATUS_SUCCESS);
    EXPECT_EQ(clock, kClock);
    EXPECT_EQ(Query<IClockedTerminal>(3, IID_IClockedTerminal)->GetClockSourceId(nullptr), STATUS_INVALID_PARAMETER);
    // The extension unit is a sum of its two inputs.
    EXPECT_EQ(ControlKinds(7), (std::vector<ULONG>{ControlKindSum}));
    IAudioObject* sum = nullptr;
    hal->Entity(7)->GetControl(0, &sum);
    EXPECT_EQ(sum->GetSourceCount(), 2u);
}

TEST_F(Uac2Test, VendorControlsFollowTheUnitMemoryAndLeadTheChain)
{
    // Master entry of the memory: 0x82 (position 2) readable and programmable; no channel entry carries it.
    KeepUnit(2, 2);
    device->AddControlValue(0x21, 0x01, 0x01, 0x8200, 2 << 8, Le16(-10 * 256));
    device->AddControlValue(0x21, 0x02, -1, 0x8200, 2 << 8, Ranges(2, {{-60 * 256, 0, 256}}));
    UsbBytes block(30, 0);
    block[16] = 30;
    block[18] = 0x0C;
    Reply(2, 0x03, 0x0010, Le16(30));
    Reply(2, 0x03, 0x0000, block);
    ASSERT_EQ(ParsePath({0x3, 0xC, 0xC}), STATUS_SUCCESS);
    ULONG count = 0;
    EXPECT_EQ(Query<IFeatureUnitLevel>(2, IID_IFeatureUnitLevel)->GetChannelCount(0x82, &count), STATUS_SUCCESS);
    EXPECT_EQ(count, 1u);
    // From the unit's input: the 0x82 volume, the volume, the mute.
    EXPECT_EQ(ControlKinds(2), (std::vector<ULONG>{ControlKindVolume, ControlKindVolume, ControlKindMute}));
    IAudioObject* first = nullptr;
    hal->Entity(2)->GetControl(0, &first);
    ULONG id = 0xFFFF;
    EXPECT_EQ(hal->Entity(2)->GetPinControlId(0x82, 0, &id), STATUS_SUCCESS);
    EXPECT_EQ(id, first->GetId());
    // A selector the unit does not have, and one without a control kind.
    EXPECT_EQ(hal->Entity(2)->GetPinControlId(0x90, 0, &id), STATUS_UNSUCCESSFUL);
}

TEST_F(Uac2Test, OutputTypesAreReadPerTypeAndTheCurrentOneReselected)
{
    // Three output types; the device lists two jacks for the current one.
    Reply(3, 0x02, 0x0800, Ranges(2, {{0x0302, 0x0302, 0}, {0x0301, 0x0301, 0}, {0x0605, 0x0605, 0}}));
    device->AddControlValue(0x21, 0x01, 0x01, 0x0800, 3 << 8, Le16(0x0302));
    UsbBytes jacks = {2};
    Append(jacks, Le32(0x3));
    Append(jacks, Le32(0x00010000));
    Append(jacks, Le32(0x30));
    Append(jacks, Le32(0x00010000));
    Reply(3, 0x01, 0x02FF, jacks);
    Reply(3, 0x01, 0x0200, {2, 0x3, 0, 0, 0, 0});
    KeepUnit(2, 2);
    ASSERT_EQ(ParsePath({0x3, 0xC, 0xC}, {}), STATUS_SUCCESS);
    hal->Release();
    hal = nullptr;
    WriteSetting(u"UACUnit03", 99);  // no pin kind: ignored
    ASSERT_EQ(Parse({Clock2(kClock), Input2(1, 0x0101), Feature2(2, 1, {0x3, 0xC, 0xC}), Output2(3, 0x0302, 2, true),
                     Output2(8, 0x0302, 2)}),
              STATUS_SUCCESS);
    EXPECT_EQ(ControlKinds(3),
              (std::vector<ULONG>{ControlKindTerminalType, ControlKindOutputTerminal, ControlKindOutputTerminal,
                                  ControlKindOutputTerminal}));
    EXPECT_EQ(ControlKinds(8), (std::vector<ULONG>{ControlKindOutputTerminal}));
    auto* terminal = Query<ITerminalInfo>(3, IID_ITerminalInfo);
    ULONG kind = 0;
    terminal->GetPinKind(&kind);
    EXPECT_EQ(kind, 2u);
    // The last select re-selects headphones.
    EXPECT_EQ(Sets(3, 0x0800).back(), Le16(0x0302));

    // Current type: the connector mask 0x3 connects the 0x3 jack and not the 0x30 one.
    JackRecord records[2] = {};
    EXPECT_EQ(terminal->GetJackDescriptions(sizeof(records), records, 0), STATUS_SUCCESS);
    EXPECT_EQ(records[0].Connected, 1u);
    EXPECT_EQ(records[1].Connected, 0u);
    // Another type: "SetJackConnect" decides, no request.
    for (ULONG connect : {0u, 1u}) {
        WriteSetting(u"SetJackConnect", connect);
        device->ClearControlLog();
        EXPECT_EQ(terminal->GetJackDescriptions(sizeof(records), records, 2), STATUS_SUCCESS);
        EXPECT_EQ(records[0].Connected, connect);
        EXPECT_EQ(records[1].Connected, connect);
        EXPECT_TRUE(device->ControlLog().empty());
    }
    // Selecting S/PDIF sends it and persists it, also a second time.
    for (int i = 0; i < 2; ++i) {
        device->ClearControlLog();
        EXPECT_EQ(terminal->SetPinKind(3), STATUS_SUCCESS);
        EXPECT_EQ(Sets(3, 0x0800), (std::vector<UsbBytes>{Le16(0x0605)}));
        EXPECT_EQ(Setting(u"UACUnit03"), (std::vector<UCHAR>{3, 0, 0, 0}));
    }
    EXPECT_EQ(terminal->SetPinKind(14), STATUS_UNSUCCESSFUL);
}

TEST_F(Uac2Test, ChangeReportsNameTheControlOfTheSelector)
{
    KeepUnit(2, 2);
    Reply(1, 0x01, 0x02FF, {0});
    ASSERT_EQ(Parse({Clock2(kClock), Input2(1, 0x0201, true), Feature2(2, 1, {0x3, 0xC, 0xC}), Output2(3, 0x0302, 2)}),
              STATUS_SUCCESS);
    CUacEntity* unit = hal->Entity(2);
    ULONG id = 0xFFFF;
    EXPECT_EQ(unit->GetPinControlId(2, 1, &id), STATUS_SUCCESS);
    IAudioObject* volume = nullptr;
    unit->GetControl(0, &volume);
    EXPECT_EQ(id, volume->GetId());
    // Loudness has no control on this unit: not a selector it has.
    id = 0xFFFF;
    EXPECT_EQ(unit->GetPinControlId(10, 0, &id), STATUS_UNSUCCESSFUL);
    EXPECT_EQ(id, 0xFFFFu);
    // The input terminal answers only the connector on channel 0.
    EXPECT_EQ(hal->Entity(1)->GetPinControlId(2, 1, &id), STATUS_UNSUCCESSFUL);
    EXPECT_EQ(hal->Entity(1)->GetPinControlId(2, 0, &id), STATUS_SUCCESS);
    EXPECT_EQ(hal->Entity(3)->GetPinControlId(1, 0, &id), STATUS_UNSUCCESSFUL);
}

}  // namespace

namespace {

TEST_F(Uac2Test, TheExtendedVolumeAttachesWithoutRoomForItsGains)
{
    KeepUnit(2, 2);
    ASSERT_EQ(ParsePath({0x3, 0xC, 0xC}), STATUS_SUCCESS);
    IUnknown* unit = static_cast<IAudioObject*>(hal->Entity(2));
    // The first attach that gets through once allocations start failing is the one without gains.
    for (size_t n = 0; n < 64; ++n) {
        auto* volume = new (NonPagedPoolNx, kTestTag) CUacVolumeControlEx(nullptr, 40);
        volume->AddRef();
        host::PoolFailAfter(n);
        const NTSTATUS status = volume->AttachFeatureUnitWithGains(unit, 2, nullptr);
        host::PoolFailAfter(SIZE_MAX);
        if (NT_SUCCESS(status)) {
            EXPECT_EQ(volume->Gain(0), 0.0f);
            EXPECT_EQ(volume->Set(1, -20 * kDb), STATUS_SUCCESS);
            volume->Release();
            return;
        }
        EXPECT_EQ(status, STATUS_INSUFFICIENT_RESOURCES);
        volume->Release();
    }
    ADD_FAILURE() << "the attach never succeeded";
}

}  // namespace

namespace {

TEST_F(Uac2Test, JackAndConnectorRepliesAreUsedOnlyAsFarAsTheyCame)
{
    // 255 jacks announced, one record sent; a connector reply that stops before its mask.
    UsbBytes jacks = {255};
    Append(jacks, Le32(0x3));
    Append(jacks, Le32(0x00010000));
    Reply(1, 0x01, 0x02FF, jacks);
    Reply(1, 0x01, 0x0200, {2, 0x3, 0, 0, 0, 0});
    ASSERT_EQ(Parse({Clock2(kClock), Input2(1, 0x0201, true)}), STATUS_SUCCESS);
    auto* terminal = Query<ITerminalInfo>(1, IID_ITerminalInfo);
    ULONG count = 0;
    EXPECT_EQ(terminal->GetJackCount(&count, 0), STATUS_SUCCESS);
    EXPECT_EQ(count, 1u);
    JackRecord record = {};
    record.Connected = 7;
    Reply(1, 0x01, 0x0200, {2, 0x3, 0}, 1);
    EXPECT_EQ(terminal->GetJackDescriptions(sizeof(record), &record, 0), STATUS_UNSUCCESSFUL);
    EXPECT_EQ(record.Connected, 0u);
    EXPECT_EQ(terminal->GetJackDescriptions(sizeof(record), &record, 0), STATUS_SUCCESS);
    EXPECT_EQ(record.Connected, 1u);
    EXPECT_EQ(record.ChannelMapping, 0x3u);
}

}  // namespace

namespace {

TEST_F(Uac2Test, AnOutputTypeListHoldsOnlyTheTypesThatCame)
{
    // Four types announced, two sent.
    Reply(3, 0x02, 0x0800, Ranges(2, {{0x0302, 0x0302, 0}, {0x0605, 0x0605, 0}}, 4));
    device->AddControlValue(0x21, 0x01, 0x01, 0x0800, 3 << 8, Le16(0x0302));
    Reply(3, 0x01, 0x02FF, {0});
    ASSERT_EQ(Parse({Clock2(kClock), Input2(1, 0x0101), Output2(3, 0x0302, 1, true)}), STATUS_SUCCESS);
    auto* terminal = Query<ITerminalInfo>(3, IID_ITerminalInfo);
    ULONG count = 0;
    EXPECT_EQ(terminal->GetPinKindCount(&count), STATUS_SUCCESS);
    ASSERT_EQ(count, 2u);
    ULONG kinds[2] = {};
    EXPECT_EQ(terminal->GetPinKinds(kinds), STATUS_SUCCESS);
    EXPECT_EQ(kinds[0], 2u);
    EXPECT_EQ(kinds[1], 3u);
}

}  // namespace

namespace {

TEST_F(Uac2Test, TheDevicesCurrentTypeCountsOnlyWhenTheSettingSaysSo)
{
    for (ULONG bySelection : {0u, 1u}) {
        SCOPED_TRACE(bySelection);
        if (hal)
            hal->Release();
        hal = nullptr;
        WriteSetting(u"INITOTTYPEBYSEL", bySelection);
        Reply(3, 0x02, 0x0800, Ranges(2, {{0x0302, 0x0302, 0}, {0x0605, 0x0605, 0}}));
        Reply(3, 0x01, 0x0800, Le16(0x0605));
        Reply(3, 0x01, 0x02FF, {0});
        ASSERT_EQ(Parse({Clock2(kClock), Input2(1, 0x0101), Output2(3, 0x0302, 1, true)}), STATUS_SUCCESS);
        ULONG kind = 0;
        EXPECT_EQ(Query<ITerminalInfo>(3, IID_ITerminalInfo)->GetPinKind(&kind), STATUS_SUCCESS);
        EXPECT_EQ(kind, bySelection ? 3u : 2u);
    }
}

}  // namespace
