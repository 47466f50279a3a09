// The Audio Class 1.0 parser and entities against a simulated device: malformed descriptor sets, feature-unit
// channels and chains, request-bound values and their persistence, jacks, output types, and the headset.
#include "driver/uac1/tests/UacTestHost.h"

namespace {

using namespace uactest;
using host::UsbBytes;

constexpr LONG kDb = 65536;

// A mute on the master channel and nothing else, bControlSize 1.
std::vector<UCHAR> MuteUnit(UCHAR id, UCHAR source)
{
    return FeatureUnit(id, source, 1, {0x01, 0x00});
}

class Uac1Test : public UacTest
{
protected:
    void Restart()
    {
        if (hal)
            hal->Release();
        hal = nullptr;
        device->ClearControlLog();
    }
    template <class Face>
    Face* Query(IUnknown* object, REFIID iid)
    {
        PVOID face = nullptr;
        EXPECT_EQ(object->QueryInterface(iid, &face), STATUS_SUCCESS);
        static_cast<IUnknown*>(face)->Release();  // the object lives on in the HAL
        return static_cast<Face*>(face);
    }
    ULONG FirstSource(IAudioObject* object)
    {
        ULONG count = 1, id = 0xFFFF;
        object->GetSourceIds(&count, &id);
        return count ? id : 0xFFFF;
    }
    // The simulated headset as the device; control gets its AudioControl interface descriptor and the
    // class-specific descriptors behind it.
    void UseHeadset(UsbBytes* control)
    {
        device = host::CreateVelmaroProHeadset();
        const host::UsbDescriptorSet set = host::MakeUac1Descriptors(host::VelmaroProHeadsetOptions());
        const UsbBytes& configuration = set.configurations.at(0);
        size_t start = 0, end = 0;
        for (size_t at = 0; at + 1 < configuration.size(); at += configuration[at]) {
            ASSERT_NE(configuration[at], 0);
            if (configuration[at + 1] == 4 && configuration[at + 5] == 1 && configuration[at + 6] == 1)
                start = at;
            else if (start && !end && configuration[at + 1] == 4)
                end = at;
        }
        ASSERT_NE(start, 0u);
        control->assign(configuration.begin() + start, configuration.begin() + (end ? end : configuration.size()));
    }
};

TEST_F(Uac1Test, MalformedDescriptorSetsFailWithoutStallingOrReadingPastTheirEnd)
{
    struct Case
    {
        const char* name;
        std::vector<std::vector<UCHAR>> descriptors;
        NTSTATUS status;
        UCHAR subClass = 1;
    };
    const Case cases[] = {
        {"length 0", {InputTerminal(1, 0x0101), {0, 0x24, 2, 5}}, STATUS_UNSUCCESSFUL},
        {"length 1", {{1, 0x24}}, STATUS_UNSUCCESSFUL},
        {"longer than the data", {{40, 0x24, 2, 1, 1, 1}}, STATUS_UNSUCCESSFUL},
        {"feature unit shorter than its fields", {{6, 0x24, 6, 2, 1, 1}}, STATUS_UNSUCCESSFUL},
        {"output terminal shorter than its fields", {{7, 0x24, 3, 3, 1, 3, 0}}, STATUS_UNSUCCESSFUL},
        {"selector inputs beyond its length", {{6, 0x24, 5, 4, 5, 1}}, STATUS_UNSUCCESSFUL},
        {"processing unit",
         {InputTerminal(1, 0x0101), {13, 0x24, 7, 2, 1, 0, 1, 1, 2, 3, 0, 0, 0}},
         STATUS_UNSUCCESSFUL},
        {"missing source", {InputTerminal(1, 0x0101), OutputTerminal(3, 0x0301, 9)}, STATUS_UNSUCCESSFUL},
        {"no mute",
         {InputTerminal(1, 0x0101), FeatureUnit(2, 1, 1, {0x00, 0x08}), OutputTerminal(3, 0x0301, 2)},
         STATUS_INSUFFICIENT_RESOURCES},
        {"control size 0",
         {InputTerminal(1, 0x0101), FeatureUnit(2, 1, 0, {}), OutputTerminal(3, 0x0301, 2)},
         STATUS_INSUFFICIENT_RESOURCES},
        {"not an AudioControl interface", {InputTerminal(1, 0x0101)}, STATUS_INVALID_PARAMETER, 2},
        {"ends at an endpoint",
         {InputTerminal(1, 0x0101), OutputTerminal(3, 0x0301, 1), {7, 5, 0x83, 3, 2, 0, 1}},
         STATUS_SUCCESS},
        {"cycle of units", {MuteUnit(2, 3), MuteUnit(3, 2)}, STATUS_SUCCESS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        EXPECT_EQ(Parse(c.descriptors, c.subClass), c.status);
    }
    // The two units of the cycle (the last case) feed each other's mute and linking ended.
    CUacEntity* a = hal->Entity(2);
    CUacEntity* b = hal->Entity(3);
    ASSERT_TRUE(a && b);
    IAudioObject* muteA = nullptr;
    IAudioObject* muteB = nullptr;
    a->GetControl(0, &muteA);
    b->GetControl(0, &muteB);
    EXPECT_EQ(FirstSource(muteA), muteB->GetId());
    EXPECT_EQ(FirstSource(muteB), muteA->GetId());
}

TEST_F(Uac1Test, FeatureUnitChainRunsFromTheLastControlToTheMute)
{
    KeepMuteVolume(*this, *device, 2, 2);
    for (UCHAR c = 1; c <= 2; ++c) {
        const USHORT v = static_cast<USHORT>(0x0300 | c);
        Keep(2, 0x81, 0x01, v, {0xFC});
        Keep(2, 0x82, -1, v, {0xD0});
        Keep(2, 0x83, -1, v, {0x30});
        Keep(2, 0x84, -1, v, {0x04});
    }
    ASSERT_EQ(Parse({InputTerminal(1, 0x0101), FeatureUnit(2, 1, 1, {0x01, 0x06, 0x06}), OutputTerminal(3, 0x0302, 2)}),
              STATUS_SUCCESS);
    ASSERT_EQ(hal->GetAudioObjectCount(), 5u);
    // Ids in creation order: input terminal, mute, volume, bass, output terminal.
    const ULONG kinds[5] = {0, 2, 3, 9, 1};
    for (ULONG i = 0; i < 5; ++i)
        EXPECT_EQ(hal->Control(i)->GetKind(), kinds[i]) << i;
    EXPECT_EQ(FirstSource(hal->Control(3)), 0u);  // bass takes the upstream exit
    EXPECT_EQ(FirstSource(hal->Control(2)), 3u);
    EXPECT_EQ(FirstSource(hal->Control(1)), 2u);
    EXPECT_EQ(FirstSource(hal->Control(4)), 1u);  // downstream takes the mute
    ULONG exit = 0;
    EXPECT_EQ(hal->Entity(2)->GetOutputControlId(&exit), STATUS_SUCCESS);
    EXPECT_EQ(exit, 1u);

    auto* bass = Query<ILevelControl>(hal->Control(3), IID_ILevelControl);
    LONG value = 0, maximum = 0, minimum = 0, resolution = 0;
    EXPECT_EQ(bass->Get(1, &value), STATUS_SUCCESS);
    EXPECT_EQ(value, -kDb);  // 0xFC quarter dB
    bass->GetRange(&maximum, &minimum, &resolution);
    EXPECT_EQ(maximum, 12 * kDb);
    EXPECT_EQ(minimum, -12 * kDb);
    EXPECT_EQ(resolution, kDb);
    // Minus infinity on a tone control sends the minimum and keeps minus infinity.
    EXPECT_EQ(bass->Set(1, LONG(0x80000000)), STATUS_SUCCESS);
    EXPECT_EQ(device->ControlValue(0x21, 0x0302, 0x0200), UsbBytes{0xD0});
    EXPECT_EQ(bass->Get(1, &value), STATUS_SUCCESS);
    EXPECT_EQ(value, LONG(0x80000000));
}

TEST_F(Uac1Test, ChannelIndexesReachTheDeviceChannels)
{
    struct Case
    {
        const char* name;
        std::vector<USHORT> entries;  // bmaControls with bControlSize 2, master first
        ULONG selector;
        ULONG count;
        ULONG index;
        UCHAR channel;
    };
    std::vector<USHORT> eight(9, 0x0003);
    eight[0] = 0x0001;
    const Case cases[] = {
        {"stereo, second channel", {0x0001, 0x0002, 0x0002}, 2, 2, 1, 2},
        {"mute on the master only", {0x0001, 0x0002, 0x0002}, 1, 1, 0, 0},
        {"mono volume on channel 1", {0x0001, 0x0002}, 2, 1, 0, 1},
        {"eight channels, index 4 is wired as 7", eight, 2, 8, 4, 7},
        {"eight channels, index 6 is wired as 5", eight, 2, 8, 6, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        for (UCHAR ch = 0; ch <= 8; ++ch) {
            Keep(9, 0x81, 0x01, static_cast<USHORT>(0x0100 | ch), {0});
            Keep(9, 0x81, 0x01, static_cast<USHORT>(0x0200 | ch), Le16(0));
            for (UCHAR r : {0x82, 0x83, 0x84})
                Keep(9, r, -1, static_cast<USHORT>(0x0200 | ch), Le16(256));
        }
        ASSERT_EQ(Parse({InputTerminal(1, 0x0101), FeatureUnit(9, 1, 2, c.entries)}), STATUS_SUCCESS);
        CUacEntity* unit = hal->Entity(9);
        auto* level = Query<IFeatureUnitLevel>(static_cast<IAudioObject*>(unit), IID_IFeatureUnitLevel);
        ULONG count = 0;
        ASSERT_EQ(level->GetChannelCount(c.selector, &count), STATUS_SUCCESS);
        EXPECT_EQ(count, c.count);
        device->ClearControlLog();
        const USHORT wValue = static_cast<USHORT>(c.selector << 8 | c.channel);
        if (c.selector == 1) {
            auto* boolean = Query<IFeatureUnitBoolean>(static_cast<IAudioObject*>(unit), IID_IFeatureUnitBoolean);
            EXPECT_EQ(boolean->SetValue(c.selector, c.index, UCHAR(1)), STATUS_SUCCESS);
            EXPECT_EQ(Sets(9, wValue), std::vector<UsbBytes>{{1}});
        } else {
            EXPECT_EQ(level->SetValue(c.selector, c.index, LONG(-10 * kDb)), STATUS_SUCCESS);
            EXPECT_EQ(Sets(9, wValue), (std::vector<UsbBytes>{{0x00, 0xF6}}));
        }
        EXPECT_EQ(level->SetValue(c.selector, c.count, LONG(0)), STATUS_INVALID_PARAMETER);
    }
}

TEST_F(Uac1Test, VolumeIsClampedQuantisedPersistedAndReloadedPerOutputType)
{
    // Range -60 dB .. +1.5 dB in steps of 1 dB; channel 1 only.
    Keep(2, 0x81, 0x01, 0x0100, {0});
    Keep(2, 0x81, 0x01, 0x0201, Le16(-10 * 256));
    Keep(2, 0x82, -1, 0x0201, Le16(-60 * 256));
    Keep(2, 0x83, -1, 0x0201, Le16(0x0180));
    Keep(2, 0x84, -1, 0x0201, Le16(256));
    WriteSetting(u"Unit01_ 0_0", 1, 1);                           // mute persisted on
    WriteSetting(u"Unit02_ 0_0", static_cast<ULONG>(-20 * kDb));  // volume persisted at -20 dB
    ASSERT_EQ(Parse({InputTerminal(1, 0x0101), FeatureUnit(2, 1, 1, {0x01, 0x02}), OutputTerminal(3, 0x0101, 2)}),
              STATUS_SUCCESS);
    auto* mute = Query<IBooleanControl>(hal->Control(1), IID_IBooleanControl);
    auto* volume = Query<ILevelControl>(hal->Control(2), IID_ILevelControl);
    UCHAR on = 0;
    LONG value = 0;
    mute->Get(0, &on);
    volume->Get(0, &value);
    EXPECT_EQ(on, 1);
    EXPECT_EQ(value, -20 * kDb);  // the persisted value wins over the device's

    struct Case
    {
        LONG set;
        UsbBytes wire;
        LONG cached;
    };
    const Case cases[] = {
        {LONG(0x80000000), {0x00, 0x80}, LONG(0x80000000)},
        {3 * kDb, {0x00, 0x01}, 3 * kDb / 2},  // clamped to +1.5 dB, sent as +1 dB
        {-100 * kDb, {0x00, 0xC4}, -60 * kDb},
        {-10 * kDb - 100, {0x00, 0xF6}, -10 * kDb - 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        EXPECT_EQ(volume->Set(0, c.set), STATUS_SUCCESS);
        EXPECT_EQ(device->ControlValue(0x21, 0x0201, 0x0200), c.wire);
        volume->Get(0, &value);
        EXPECT_EQ(value, c.cached);
        const std::vector<UCHAR> stored = Setting(u"Unit02_ 0_0");
        ASSERT_EQ(stored.size(), 4u);
        LONG persisted = 0;
        memcpy(&persisted, stored.data(), 4);
        EXPECT_EQ(persisted, c.cached);
    }
    // A refused SET keeps the cached value and still succeeds.
    device->Script({0x21, 0x01, 0x0201, 0x0200}, host::ControlReply::Stall(), 1);
    EXPECT_EQ(volume->Set(0, -5 * kDb), STATUS_SUCCESS);
    volume->Get(0, &value);
    EXPECT_EQ(value, -10 * kDb - 100);

    // Another output type reloads and sends its own value.
    WriteSetting(u"Unit02_ 2_0", static_cast<ULONG>(-30 * kDb));
    auto* channel = Query<IChannelControl>(hal->Control(2), IID_IChannelControl);
    EXPECT_EQ(channel->SetOutputType(2, nullptr), STATUS_SUCCESS);
    volume->Get(0, &value);
    EXPECT_EQ(value, -30 * kDb);
    EXPECT_EQ(device->ControlValue(0x21, 0x0201, 0x0200), Le16(-30 * 256));

    // Restore writes every cached value back.
    device->ClearControlLog();
    EXPECT_EQ(hal->Control(2)->RestoreState(), STATUS_SUCCESS);
    EXPECT_EQ(Sets(2, 0x0201).size(), 1u);
}

TEST_F(Uac1Test, ZeroResolutionQuantisesByOne)
{
    Keep(2, 0x81, 0x01, 0x0100, {0});
    Keep(2, 0x81, 0x01, 0x0200, Le16(0));
    Keep(2, 0x82, -1, 0x0200, Le16(-60 * 256));
    Keep(2, 0x83, -1, 0x0200, Le16(0));
    Keep(2, 0x84, -1, 0x0200, Le16(0));
    ASSERT_EQ(Parse({InputTerminal(1, 0x0101), FeatureUnit(2, 1, 1, {0x03})}), STATUS_SUCCESS);
    auto* volume = Query<ILevelControl>(hal->Control(2), IID_ILevelControl);
    EXPECT_EQ(volume->Set(0, -3 * kDb), STATUS_SUCCESS);
    EXPECT_EQ(device->ControlValue(0x21, 0x0200, 0x0200), Le16(-3 * 256));
}

UsbBytes DeviceJack(ULONG mapping, ULONG configuration)
{
    UsbBytes b;
    for (ULONG v : {mapping, configuration})
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<UCHAR>(v >> (8 * i)));
    return b;
}

TEST_F(Uac1Test, InputTerminalJacksAreParsedWithinTheBytesReceived)
{
    // Three jacks announced, two delivered: red stereo with presence detection, and one on channels 5 and 6.
    UsbBytes reply = {3};
    for (const UsbBytes& j : {DeviceJack(0x3, 0x21405000), DeviceJack(0x30, 0x01000000)})
        reply.insert(reply.end(), j.begin(), j.end());
    Reply(4, 0x81, 0x02FF, reply);
    Reply(4, 0x81, 0x0200, {0, 0x03, 0, 0, 0, 0});
    ASSERT_EQ(Parse({InputTerminal(4, 0x0201)}), STATUS_SUCCESS);
    auto* pin = Query<ITerminalInfo>(hal->Control(0), IID_ITerminalInfo);
    ULONG count = 0, kind = 0;
    pin->GetJackCount(&count, 0);
    pin->GetPinKind(&kind);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(kind, PinKindMic);
    JackRecord jacks[2] = {};
    ASSERT_EQ(pin->GetJackDescriptions(sizeof(jacks), jacks, 0), STATUS_SUCCESS);
    EXPECT_EQ(jacks[0].Color, 0xFF0000u);
    EXPECT_EQ(jacks[0].ConnectionType, 0x40u);
    EXPECT_EQ(jacks[0].GeoLocation, 1u);
    EXPECT_EQ(jacks[0].GenLocation, 2u);
    EXPECT_EQ(jacks[0].PresenceDetected, 1u);

    // The entity reports the device's connection state: mask 0x3 covers jack 0 only.
    auto* terminal = Query<ITerminalInfo>(static_cast<IAudioObject*>(hal->Entity(4)), IID_ITerminalInfo);
    JackRecord live[2] = {};
    EXPECT_EQ(terminal->GetJackDescriptions(sizeof(JackRecord), live, 0), STATUS_INVALID_PARAMETER);
    ASSERT_EQ(terminal->GetJackDescriptions(sizeof(live), live, 0), STATUS_SUCCESS);
    EXPECT_EQ(live[0].Connected, 1u);
    EXPECT_EQ(live[1].Connected, 0u);
    // A device change re-reads the jacks into the control.
    ULONG id = 99;
    EXPECT_EQ(hal->Entity(4)->GetPinControlId(0, 0, &id), STATUS_SUCCESS);
    EXPECT_EQ(id, 0u);
    pin->GetJackDescriptions(sizeof(jacks), jacks, 0);
    EXPECT_EQ(jacks[0].Connected, 1u);
}

TEST_F(Uac1Test, OutputTypesMakeOneTerminalControlEachAndATypeControl)
{
    UsbBytes list = {3, 0};
    for (USHORT type : {0x0301, 0x0302, 0x0603}) {
        list.push_back(static_cast<UCHAR>(type));
        list.push_back(static_cast<UCHAR>(type >> 8));
        list.insert(list.end(), 4, 0);
    }
    Reply(3, 0x86, 0x0800, list);
    Keep(3, 0x81, 0x81, 0x0800, {0x01, 0x03}, true);  // the device drives the speaker
    Keep(2, 0x81, 0x01, 0x0100, {0});
    ASSERT_EQ(Parse({InputTerminal(1, 0x0101), MuteUnit(2, 1), OutputTerminal(3, 0x0301, 2)}), STATUS_SUCCESS);
    ASSERT_EQ(hal->GetAudioObjectCount(), 6u);
    IAudioObject* typeControl = hal->Control(5);
    EXPECT_EQ(typeControl->GetKind(), ControlKindTerminalType);
    EXPECT_EQ(FirstSource(typeControl), 1u);  // the mute
    for (ULONG i = 2; i <= 4; ++i) {
        EXPECT_EQ(hal->Control(i)->GetKind(), ControlKindOutputTerminal);
        EXPECT_EQ(FirstSource(hal->Control(i)), 5u);
    }
    auto* types = Query<ITerminalTypeSelect>(typeControl, IID_ITerminalTypeSelect);
    ULONG count = 0, current = 0;
    types->GetTypeCount(&count);
    types->GetCurrentType(&current);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(current, PinKindSpeakers);

    EXPECT_EQ(types->SelectType(PinKindHeadphones), STATUS_SUCCESS);
    EXPECT_EQ(device->ControlValue(0x41, 0x0800, 0x0300), (UsbBytes{0x02, 0x03}));
    EXPECT_EQ(Setting(u"UACUnit03"), (std::vector<UCHAR>{2, 0, 0, 0}));
    EXPECT_EQ(Setting(u"Unit05_"), (std::vector<UCHAR>{2, 0, 0, 0}));
    EXPECT_EQ(hal->reinstalled, std::vector<ULONG>{3});

    // A failed endpoint rebuild switches the terminal back.
    hal->reinstallStatus = STATUS_INSUFFICIENT_RESOURCES;
    EXPECT_EQ(types->SelectType(PinKindLine), STATUS_INSUFFICIENT_RESOURCES);
    types->GetCurrentType(&current);
    EXPECT_EQ(current, PinKindHeadphones);
    EXPECT_EQ(device->ControlValue(0x41, 0x0800, 0x0300), (UsbBytes{0x02, 0x03}));
}

TEST_F(Uac1Test, AnOversizedOrShortTypeListLeavesOneOutputType)
{
    const UsbBytes lists[] = {{0xFF, 0xFF}, {1, 0}};
    for (const UsbBytes& list : lists) {
        Restart();
        device->Script({0xC1, 0x86, 0x0800, 0x0300}, host::ControlReply::Value(list), 1);
        ASSERT_EQ(Parse({InputTerminal(1, 0x0101), OutputTerminal(3, 0x0301, 1)}), STATUS_SUCCESS);
        EXPECT_EQ(hal->GetAudioObjectCount(), 2u);
        EXPECT_EQ(hal->Control(1)->GetKind(), ControlKindOutputTerminal);
    }
}

TEST_F(Uac1Test, VendorQuirkMakesTerminal16Headphones)
{
    for (USHORT vendor : {USHORT(0x1B1C), USHORT(0x7A7A)}) {
        SCOPED_TRACE(vendor);
        Restart();
        MakeHal();
        hal->idVendor = vendor;
        ASSERT_EQ(Parse({InputTerminal(1, 0x0101), OutputTerminal(16, 0x0301, 1)}), STATUS_SUCCESS);
        ULONG kind = 0;
        Query<ITerminalInfo>(hal->Control(1), IID_ITerminalInfo)->GetPinKind(&kind);
        EXPECT_EQ(kind, vendor == 0x1B1C ? PinKindHeadphones : PinKindSpeakers);
    }
}

TEST_F(Uac1Test, VendorSelectorsNeedAUnitMemoryWithWordEntries)
{
    // Control size 1 in the memory block: selector 0x8B is not offered.
    UsbBytes memory(23, 0);
    memory[16] = 23;
    memory[18] = 1;
    Reply(2, 0x85, 0x0010, Le16(23));
    device->Script({0xA1, 0x85, 0x0000, 0x0200}, host::ControlReply::Value(memory));
    device->Script({0xA1, 0x85, 0x0010, 0x0200}, host::ControlReply::Value(Le16(23)));
    Keep(2, 0x81, 0x01, 0x0100, {0});
    ASSERT_EQ(Parse({InputTerminal(1, 0x0101), MuteUnit(2, 1)}), STATUS_SUCCESS);
    auto* unit = static_cast<CUac1FeatureUnit*>(hal->Entity(2));
    EXPECT_FALSE(unit->FeatureUnitHasControl(0x8B));
    ULONG count = 5;
    EXPECT_EQ(unit->GetChannelCount(0x8B, &count), STATUS_UNSUCCESSFUL);
    EXPECT_EQ(count, 0u);

    // A block that says it is longer than what arrived is read only as far as it arrived.
    Restart();
    UsbBytes shortBlock(21, 0);
    shortBlock[16] = 200;
    shortBlock[18] = 2;
    shortBlock[19] = 0x00;
    shortBlock[20] = 0x04;  // entry 0: bit 10, selector 0x8B on the master
    device->Script({0xA1, 0x85, 0x0000, 0x0200}, host::ControlReply::Value(shortBlock));
    device->Script({0xA1, 0x85, 0x0010, 0x0200}, host::ControlReply::Value(Le16(200)));
    ASSERT_EQ(Parse({InputTerminal(1, 0x0101), MuteUnit(2, 1)}), STATUS_SUCCESS);
    unit = static_cast<CUac1FeatureUnit*>(hal->Entity(2));
    EXPECT_TRUE(unit->FeatureUnitHasControl(0x8B));
    EXPECT_FALSE(unit->FeatureUnitHasControl(0x8C));
    EXPECT_EQ(unit->GetChannelCount(0x8B, &count), STATUS_SUCCESS);
    EXPECT_EQ(count, 1u);
    // No effect control is made until the effects layer provides its factory.
    EXPECT_EQ(hal->GetAudioObjectCount(), 2u);
}

TEST_F(Uac1Test, SelectorUnitClampsThePersistedInput)
{
    const std::pair<ULONG, ULONG> cases[] = {{5, 3}, {0, 1}, {2, 2}};
    for (auto [persisted, expected] : cases) {
        SCOPED_TRACE(persisted);
        Restart();
        host::ResetRegistry();
        Keep(7, 0x81, 0x01, 0x0000, {1});
        WriteSetting(u"Unit03_", persisted);
        ASSERT_EQ(Parse({InputTerminal(1, 0x0101), InputTerminal(2, 0x0101), InputTerminal(3, 0x0101),
                         SelectorUnit(7, {1, 2, 3})}),
                  STATUS_SUCCESS);
        auto* selector = Query<ISelector>(hal->Control(3), IID_ISelector);
        ULONG selected = 0;
        selector->GetSelected(&selected);
        EXPECT_EQ(selected, expected);
        EXPECT_EQ(selector->Select(0), STATUS_INVALID_PARAMETER);
        EXPECT_EQ(selector->Select(2), STATUS_SUCCESS);
        EXPECT_EQ(device->ControlValue(0x21, 0x0000, 0x0700), UsbBytes{2});
        EXPECT_EQ(Setting(u"Unit03_"), (std::vector<UCHAR>{2, 0, 0, 0}));
        ULONG count = 3, ids[3] = {};
        hal->Control(3)->GetSourceIds(&count, ids);
        EXPECT_EQ(std::vector<ULONG>(ids, ids + 3), (std::vector<ULONG>{0, 1, 2}));
    }
}

TEST_F(Uac1Test, MixerAndTooManySources)
{
    std::vector<UCHAR> ten;
    std::vector<std::vector<UCHAR>> descriptors;
    for (UCHAR id = 1; id <= 10; ++id) {
        descriptors.push_back(InputTerminal(id, 0x0101));
        ten.push_back(id);
    }
    descriptors.push_back(MixerUnit(20, {1, 2}));
    descriptors.push_back(MixerUnit(21, ten));
    ASSERT_EQ(Parse(descriptors), STATUS_SUCCESS);
    IAudioObject* mix = hal->Control(10);
    ASSERT_EQ(mix->GetKind(), ControlKindSum);
    ULONG count = 2, ids[2] = {};
    mix->GetSourceIds(&count, ids);
    EXPECT_EQ(std::vector<ULONG>(ids, ids + 2), (std::vector<ULONG>{0, 1}));
    ULONG many = 10, all[10] = {};
    hal->Control(11)->GetSourceIds(&many, all);
    EXPECT_EQ(many, 10u);
    EXPECT_EQ(all[9], 0u);  // ten sources are not linked
}

TEST_F(Uac1Test, HeadsetControlInterfaceParses)
{
    ASSERT_NO_FATAL_FAILURE(UseHeadset(&buffer));
    MakeHal();
    ASSERT_EQ(ParseUac1ControlDescriptors(hal, buffer.data(), static_cast<ULONG>(buffer.size())), STATUS_SUCCESS);
    EXPECT_EQ(hal->GetEntityCount(), 6u);
    ASSERT_GE(hal->GetAudioObjectCount(), 6u);
    // The render output terminal's control sits behind the render feature unit's mute.
    ULONG renderExit = 0, capture = 0;
    hal->Entity(host::fixture::kRenderFeatureUnit)->GetOutputControlId(&renderExit);
    hal->Entity(host::fixture::kRenderOutputTerminal)->GetOutputControlId(&capture);
    IAudioObject* out = nullptr;
    hal->GetAudioObject(capture, &out);
    EXPECT_EQ(FirstSource(out), renderExit);
    auto* volume = Query<ILevelControl>(hal->Control(2), IID_ILevelControl);
    LONG value = 0;
    EXPECT_EQ(volume->Get(0, &value), STATUS_SUCCESS);
    EXPECT_EQ(value, -10 * kDb);
}

}  // namespace

namespace {

TEST_F(Uac1Test, LinkedVolumeAppliesItsGainOverTheChannelsBothSidesHave)
{
    KeepMuteVolume(*this, *device, 2, 2);
    ASSERT_EQ(Parse({InputTerminal(1, 0x0101), FeatureUnit(2, 1, 1, {0x01, 0x02, 0x02})}), STATUS_SUCCESS);
    auto* volume = new (NonPagedPoolNx, kTestTag) CUacVolumeControlEx(nullptr, 40);
    volume->AddRef();
    ASSERT_EQ(volume->AttachFeatureUnitWithGains(static_cast<IAudioObject*>(hal->Entity(2)), 2, nullptr),
              STATUS_SUCCESS);
    EXPECT_NEAR(volume->Gain(0), 0.3162f, 1e-3);  // the device's -10 dB
    EXPECT_EQ(volume->Set(1, -20 * kDb), STATUS_SUCCESS);
    EXPECT_NEAR(volume->Gain(1), 0.1f, 1e-4);
    EXPECT_EQ(volume->Set(0, LONG(0x80000000)), STATUS_SUCCESS);
    EXPECT_GE(volume->Gain(0), 0.0f);
    EXPECT_LT(volume->Gain(0), 1e-6f);

    // Six channels in the stream, two in the control: only two are scaled.
    std::vector<std::vector<float>> planes(6, std::vector<float>(4, 1.0f));
    float* pointers[6];
    for (int c = 0; c < 6; ++c)
        pointers[c] = planes[c].data();
    WAVEFORMATEXTENSIBLE format = {};
    format.Format.wFormatTag = WAVE_FORMAT_PCM;
    format.Format.nChannels = 6;
    EXPECT_EQ(volume->Process(&format, nullptr, 4), STATUS_INVALID_PARAMETER);
    ASSERT_EQ(volume->Process(&format, pointers, 4), STATUS_SUCCESS);
    EXPECT_NEAR(planes[1][3], 0.1f, 1e-4);
    EXPECT_EQ(planes[2][0], 1.0f);
    // Off the selected input: untouched.
    volume->SetLinkTarget(2);
    volume->SetLinkMode(1);
    volume->Process(&format, pointers, 4);
    EXPECT_NEAR(planes[1][3], 0.1f, 1e-4);
    volume->Release();
}

}  // namespace

namespace {

UsbBytes TypeList(std::initializer_list<USHORT> types)
{
    UsbBytes list = {static_cast<UCHAR>(types.size()), 0};
    for (USHORT type : types) {
        list.push_back(static_cast<UCHAR>(type));
        list.push_back(static_cast<UCHAR>(type >> 8));
        list.insert(list.end(), 4, 0);
    }
    return list;
}

TEST_F(Uac1Test, DeviceReportedTypeChangeIsFollowedAndUndrivenJacksFollowTheSetting)
{
    Reply(3, 0x86, 0x0800, TypeList({0x0301, 0x0302}));
    Keep(3, 0x81, 0x81, 0x0800, {0x02, 0x03}, true);                    // the device drives the headphones
    Reply(3, 0x81, 0x02FF, UsbBytes{1, 0x03, 0, 0, 0, 0, 0x50, 0, 0});  // one red stereo jack per type
    Reply(3, 0x81, 0x0200, {0, 0x03, 0, 0, 0, 0});
    WriteSetting(u"INITOTTYPEBYSEL", 1);
    WriteSetting(u"SetJackConnect", 1);
    ASSERT_EQ(Parse({InputTerminal(1, 0x0101), OutputTerminal(3, 0x0301, 1)}), STATUS_SUCCESS);
    auto* terminal = Query<ITerminalInfo>(static_cast<IAudioObject*>(hal->Entity(3)), IID_ITerminalInfo);
    ULONG kind = 0;
    terminal->GetPinKind(&kind);
    EXPECT_EQ(kind, PinKindHeadphones);  // the device's type, as the setting asks

    // The speaker type is not driven: its jack reports what the setting says, without a request.
    JackRecord jack = {};
    device->ClearControlLog();
    ASSERT_EQ(terminal->GetJackDescriptions(sizeof(jack), &jack, 0), STATUS_SUCCESS);
    EXPECT_EQ(jack.Connected, 1u);
    EXPECT_TRUE(device->ControlLog().empty());

    // The device switches to the speaker and reports a change.
    Reply(3, 0x81, 0x0800, {0x01, 0x03}, 1);
    ULONG unused = 77;
    EXPECT_EQ(hal->Entity(3)->GetPinControlId(0, 0, &unused), STATUS_SUCCESS);
    EXPECT_EQ(unused, 77u);
    terminal->GetPinKind(&kind);
    EXPECT_EQ(kind, PinKindSpeakers);
    EXPECT_EQ(Setting(u"UACUnit03"), (std::vector<UCHAR>{1, 0, 0, 0}));
    ULONG current = 0;
    auto* types = Query<ITerminalTypeSelect>(hal->Control(3), IID_ITerminalTypeSelect);
    types->GetCurrentType(&current);
    EXPECT_EQ(current, PinKindSpeakers);
    EXPECT_EQ(hal->reinstalled, std::vector<ULONG>{3});
}

TEST_F(Uac1Test, PoolExhaustionAtAnyPointFailsCleanly)
{
    UsbBytes control;
    ASSERT_NO_FATAL_FAILURE(UseHeadset(&control));
    bool succeeded = false;
    for (size_t budget = 0; budget < 400 && !succeeded; ++budget) {
        SCOPED_TRACE(budget);
        Restart();
        MakeHal();
        buffer = control;
        host::PoolFailAfter(budget);
        const NTSTATUS status = ParseUac1ControlDescriptors(hal, buffer.data(), static_cast<ULONG>(buffer.size()));
        host::PoolFailAfter(SIZE_MAX);
        succeeded = NT_SUCCESS(status);
    }
    EXPECT_TRUE(succeeded);
}

}  // namespace
