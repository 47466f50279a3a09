// The variant parsers on the simulated variant headsets: classes by unit id, level words on the wire, the
// shared channel count, terminals without requests, and hostile descriptor sets.
#include "driver/audioclass/tests/UacTestHost.h"
#include "driver/host/usb/VariantFixtures.h"
#include "driver/variants/VariantEntities.h"

namespace {

using namespace uactest;

constexpr LONG dB(double value)
{
    return static_cast<LONG>(value * 65536);
}

class VariantEntitiesTest : public UacHostTest
{
protected:
    // Parses the AudioControl interface of the fixture's configuration.
    NTSTATUS ParseFixture(const host::VariantFixtureOptions& options)
    {
        device = host::CreateVariantDevice(options);
        MakeHal();
        hal->idVendor = options.idVendor;
        hal->idProduct = options.idProduct;
        const host::UsbBytes config = host::MakeVariantConfiguration(options);
        const ULONG total = config[9 + 9 + 5] | config[9 + 9 + 6] << 8;
        buffer.assign(config.begin() + 9, config.begin() + 18 + total);
        parser = options.variantB ? ParseVariantBControlDescriptors : ParseVariantAControlDescriptors;
        return parser(hal, buffer.data(), static_cast<ULONG>(buffer.size()));
    }
    IFeatureUnitLevel* Level(ULONG unit)
    {
        CUacEntity* entity = hal->Entity(unit);
        IFeatureUnitLevel* level = nullptr;
        if (entity && NT_SUCCESS(entity->QueryInterface(IID_IFeatureUnitLevel, reinterpret_cast<PVOID*>(&level))))
            level->Release();  // the HAL keeps the entity
        return level;
    }
    IFeatureUnitBoolean* Boolean(ULONG unit)
    {
        CUacEntity* entity = hal->Entity(unit);
        IFeatureUnitBoolean* face = nullptr;
        if (entity && NT_SUCCESS(entity->QueryInterface(IID_IFeatureUnitBoolean, reinterpret_cast<PVOID*>(&face))))
            face->Release();
        return face;
    }
    ITerminalInfo* Terminal(ULONG id)
    {
        CUacEntity* entity = hal->Entity(id);
        ITerminalInfo* info = nullptr;
        if (entity && NT_SUCCESS(entity->QueryInterface(IID_ITerminalInfo, reinterpret_cast<PVOID*>(&info))))
            info->Release();
        return info;
    }
};

TEST_F(VariantEntitiesTest, LevelsTravelInTheChipWordsAndReadBackAsSet)
{
    struct Case
    {
        const char* name;
        bool variantB;
        UCHAR unit;
        LONG level;
        USHORT word;
        VariantRange range;
    };
    const Case cases[] = {
        {"A 9", false, 9, -49152, 0xFF00, {0, dB(-33), 0x2000}},
        {"A 10", false, 10, dB(9), 0xF300, {dB(33), dB(-6), 0x18000}},
        {"A 13", false, 13, 0, 0xFC00, {0x168000, dB(-36), 0x18000}},
        {"B 9", true, 9, dB(-10), static_cast<USHORT>(-1936), {0, dB(-37), 0x10000}},
        {"B 10", true, 10, 0x18000, 0x0180, {0x168000, 0, 0x18000}},
        {"B 13", true, 13, 0, 3456, {0x00090001, dB(-13.5), 0x18000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host::VariantFixtureOptions options;
        options.variantB = c.variantB;
        ASSERT_EQ(ParseFixture(options), STATUS_SUCCESS);
        IFeatureUnitLevel* level = Level(c.unit);
        ASSERT_NE(level, nullptr);
        ASSERT_EQ(level->SetValue(2, 1, c.level), STATUS_SUCCESS);
        EXPECT_EQ(Sets(c.unit, 0x0202).back(), host::Le16(c.word));
        LONG read = 0;
        ASSERT_EQ(level->GetValue(2, 1, &read), STATUS_SUCCESS);
        EXPECT_EQ(read, c.level);
        LONG maximum = 0, minimum = 0, resolution = 0;
        ASSERT_EQ(level->GetRange(2, &maximum, &minimum, &resolution), STATUS_SUCCESS);
        EXPECT_EQ(maximum, c.range.maximum);
        EXPECT_EQ(minimum, c.range.minimum);
        EXPECT_EQ(resolution, c.range.resolution);
        // On/off selectors: one channel, channel 0 only.
        IFeatureUnitBoolean* mute = Boolean(c.unit);
        ULONG count = 0;
        EXPECT_EQ(mute->GetChannelCount(1, &count), STATUS_SUCCESS);
        EXPECT_EQ(count, 1u);
        UCHAR on = 0;
        EXPECT_EQ(mute->GetValue(1, 1, &on), STATUS_INVALID_PARAMETER);
        EXPECT_EQ(mute->SetValue(1, 0, 1), STATUS_SUCCESS);
        EXPECT_EQ(mute->GetValue(1, 0, &on), STATUS_SUCCESS);
        EXPECT_EQ(on, 1);
        hal->Release();
        hal = nullptr;
    }
}

TEST_F(VariantEntitiesTest, TonesTravelAsOneQuarterDecibelByte)
{
    host::VariantFixtureOptions options;
    options.variantB = true;
    ASSERT_EQ(ParseFixture(options), STATUS_SUCCESS);
    IFeatureUnitLevel* level = Level(10);
    ASSERT_EQ(level->SetValue(3, 0, dB(1.5)), STATUS_SUCCESS);
    EXPECT_EQ(Sets(10, 0x0300).back(), host::UsbBytes{6});
    LONG read = 0;
    ASSERT_EQ(level->GetValue(3, 0, &read), STATUS_SUCCESS);
    EXPECT_EQ(read, dB(1.5));
}

TEST_F(VariantEntitiesTest, PlainUnitsAndTerminalsWithoutTypeRequests)
{
    const struct
    {
        const char* name;
        host::VariantFixtureOptions options;
        UCHAR output;
        ULONG pinKind;
    } cases[] = {
        {"variant A", {}, 3, 1},
        {"variant B", {true, 0x1B1C, 0x0A04}, 3, 1},
        {"variant B headphones corrected", host::VariantBCorrectedOptions(), 6, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(ParseFixture(c.options), STATUS_SUCCESS);
        EXPECT_EQ(dynamic_cast<CUac1VariantFeatureUnit*>(hal->Entity(host::variant::kPlainUnit)), nullptr);
        EXPECT_NE(dynamic_cast<CUac1VariantFeatureUnit*>(hal->Entity(9)), nullptr);
        ITerminalInfo* terminal = Terminal(c.output);
        ASSERT_NE(terminal, nullptr);
        ULONG kind = 0, count = 0, jacks = 7;
        EXPECT_EQ(terminal->GetPinKind(&kind), STATUS_SUCCESS);
        EXPECT_EQ(kind, c.pinKind);
        EXPECT_EQ(terminal->GetPinKindCount(&count), STATUS_SUCCESS);
        EXPECT_EQ(count, 1u);
        terminal->GetJackCount(&jacks, 0);
        EXPECT_EQ(jacks, 0u);
        for (const host::ControlRecord& r : device->ControlLog())
            EXPECT_NE(r.setup.wValue >> 8, 0x08) << "no output-type request";
        hal->Release();
        hal = nullptr;
    }
}

TEST_F(VariantEntitiesTest, LevelChannelCountStepsByControlSize)
{
    parser = ParseVariantAControlDescriptors;
    struct Case
    {
        const char* name;
        std::vector<UCHAR> unit;
        NTSTATUS status;
        ULONG count;
    };
    std::vector<UCHAR> withFeatureName = FeatureUnit(13, 1, 1, {0x01, 0x02, 0x02});
    withFeatureName.back() = 0x02;  // an iFeature byte that looks like a volume bit
    std::vector<UCHAR> wide = FeatureUnit(13, 1, 3, {0x01, 0x02, 0x02});
    std::vector<UCHAR> masterOnly = FeatureUnit(13, 1, 2, {0x03});
    const Case cases[] = {
        {"stereo, 1-byte entries and iFeature", withFeatureName, STATUS_SUCCESS, 2},
        {"stereo, 3-byte entries", wide, STATUS_SUCCESS, 2},
        {"master only", masterOnly, STATUS_SUCCESS, 1},
    };
    Keep(13, 0x81, 0x01, 0x0100, {0});
    for (USHORT channel : {0, 1, 2}) {
        for (UCHAR request : {0x81, 0x82, 0x83, 0x84}) {
            Keep(13, request, request == 0x81 ? 0x01 : -1, static_cast<USHORT>(0x0200 | channel), host::Le16(0x0100));
        }
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Parse({InputTerminal(1, 0x0101), c.unit, OutputTerminal(3, 0x0301, 13)}), STATUS_SUCCESS);
        ULONG count = 99;
        EXPECT_EQ(Level(13)->GetChannelCount(2, &count), c.status);
        EXPECT_EQ(count, c.count);
        hal->Release();
        hal = nullptr;
    }
}

// Hostile descriptor sets end with a status: no hang, no leak (the host fixture checks the pool).
TEST_F(VariantEntitiesTest, HostileDescriptorSets)
{
    std::vector<UCHAR> zeroLength = {0, 0x24, 6, 9, 1, 1, 1, 2, 2, 0};
    std::vector<UCHAR> overLong = FeatureUnit(9, 1, 1, {0x01, 0x02});
    overLong[0] = 40;
    std::vector<UCHAR> truncated = {9, 0x24, 3, 3};
    const struct
    {
        const char* name;
        std::vector<std::vector<UCHAR>> descriptors;
        NTSTATUS status;
    } cases[] = {
        {"length 0", {InputTerminal(1, 0x0101), zeroLength}, STATUS_UNSUCCESSFUL},
        {"over-long", {InputTerminal(1, 0x0101), overLong}, STATUS_UNSUCCESSFUL},
        {"truncated", {InputTerminal(1, 0x0101), truncated}, STATUS_UNSUCCESSFUL},
        {"missing source", {InputTerminal(1, 0x0101), FeatureUnit(9, 5, 1, {0x01, 0x02})}, STATUS_UNSUCCESSFUL},
        {"unit 9 without mute",
         {InputTerminal(1, 0x0101), FeatureUnit(9, 1, 1, {0x02, 0x02})},
         STATUS_INSUFFICIENT_RESOURCES},
        {"zero control size", {InputTerminal(1, 0x0101), FeatureUnit(9, 1, 0, {})}, STATUS_INSUFFICIENT_RESOURCES},
        {"unknown subtype", {InputTerminal(1, 0x0101), {4, 0x24, 9, 1}}, STATUS_UNSUCCESSFUL},
    };
    for (auto variant : {ParseVariantAControlDescriptors, ParseVariantBControlDescriptors}) {
        parser = variant;
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(Parse(c.descriptors), c.status);
            hal->Release();
            hal = nullptr;
        }
    }
}

}  // namespace
