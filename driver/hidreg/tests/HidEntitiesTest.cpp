// The HID-register parser on the simulated headset's AudioControl interface: classes by id and device, the
// output kinds and their register writes, jacks, selector codes, level conversions on the wire, the mute LED,
// the forced mute, and hostile descriptor sets.
#include "driver/audioclass/tests/UacTestHost.h"
#include "driver/core/UsbDevice.h"
#include "driver/hidreg/HidControls.h"
#include "driver/hidreg/HidDescriptorRewrite.h"
#include "driver/hidreg/HidEntities.h"
#include "driver/host/usb/HidRegFixtures.h"

#include <array>
#include <functional>

namespace {

using namespace uactest;
using RegisterWrites = std::vector<std::array<ULONG, 3>>;

// A parser host with the register face: writes are recorded, settings come from the test.
class CHidTestHal : public CTestHal, public IHidRegisterHal
{
public:
    explicit CHidTestHal(host::CSimUsbDevice* device) : CTestHal(device) {}
    NTSTATUS WriteDeviceRegister(ULONG index, ULONG value, ULONG mask) override
    {
        writes.push_back({index, value, mask});
        return STATUS_SUCCESS;
    }
    bool GetHidSetting(HidSetting setting) override { return settings[setting]; }

    std::vector<std::array<ULONG, 3>> writes;
    HidSettingFlags settings = DefaultHidSettings();
};

class HidEntitiesTest : public UacHostTest
{
protected:
    void SetUp() override
    {
        UacHostTest::SetUp();
        device = host::CreateHidRegDevice();
        parser = ParseHidRegControlDescriptors;
    }
    CHidTestHal* MakeHidHal()
    {
        auto* made = new (NonPagedPoolNx, kTestTag) CHidTestHal(device.get());
        made->AddRef();
        EXPECT_EQ(made->Init(nullptr, m_fdo, nullptr, nullptr), STATUS_SUCCESS);
        hal = made;
        return made;
    }
    // Parses the headset's AudioControl interface as the rewrite leaves it with the default settings; edit, when
    // given, changes the interface's bytes first.
    NTSTATUS ParseHeadset(CHidTestHal* test, const std::function<void(host::UsbBytes&)>& edit = {})
    {
        const host::UsbBytes source = host::MakeHidRegConfiguration();
        HidSettingFlags flags = test->settings;
        ApplyHidSettingImplications(flags);
        host::UsbBytes out(4096);
        ULONG written = 0;
        EXPECT_EQ(RewriteHidConfiguration(source.data(), static_cast<ULONG>(source.size()), flags, out.data(), 4096,
                                          &written),
                  STATUS_SUCCESS);
        const ULONG total = out[23] | out[24] << 8;
        buffer.assign(out.begin() + 9, out.begin() + 18 + total);
        if (edit)
            edit(buffer);
        return parser(hal, buffer.data(), static_cast<ULONG>(buffer.size()));
    }
    template <class Face>
    Face* FaceOf(ULONG entity, REFIID iid)
    {
        CUacEntity* e = hal->Entity(entity);
        Face* face = nullptr;
        if (e && NT_SUCCESS(e->QueryInterface(iid, reinterpret_cast<PVOID*>(&face))))
            face->Release();
        return face;
    }
};

TEST_F(HidEntitiesTest, OutputKindsSwitchWithRegisterWritesAndReportJacks)
{
    CHidTestHal* test = MakeHidHal();
    test->settings.Set(SupportSpdifOut, false);
    ASSERT_EQ(ParseHeadset(test), STATUS_SUCCESS);
    EXPECT_NE(dynamic_cast<CUac1HidOutputTerminal*>(hal->Entity(3)), nullptr);
    ITerminalInfo* terminal = FaceOf<ITerminalInfo>(3, IID_ITerminalInfo);
    ULONG kinds[3] = {}, count = 0;
    ASSERT_EQ(terminal->GetPinKindCount(&count), STATUS_SUCCESS);
    ASSERT_EQ(count, 2u);
    terminal->GetPinKinds(kinds);
    EXPECT_EQ(kinds[0], 1u);
    EXPECT_EQ(kinds[1], 2u);
    // Build selects speakers; headphones then write register 2, register 1 bit 1 and register 0 bit 15.
    const RegisterWrites speakers = {{2, 0xE000, 0xFFFF}, {1, 0x0002, 0x0002}, {0, 0, 0x8000}};
    EXPECT_EQ(RegisterWrites(test->writes.begin(), test->writes.begin() + 3), speakers);
    test->writes.clear();
    ASSERT_EQ(terminal->SetPinKind(2), STATUS_SUCCESS);
    const RegisterWrites headphones = {{2, 0xFFE0, 0xFFFF}, {1, 0x0002, 0x0002}, {0, 0, 0x8000}};
    EXPECT_EQ(test->writes, headphones);
    EXPECT_EQ(Setting(u"UACUnit03"), (std::vector<UCHAR>{2, 0, 0, 0}));
    EXPECT_EQ(terminal->SetPinKind(3), STATUS_UNSUCCESSFUL);

    // Speakers have three jacks, connected only while speakers are current (or with SetJackConnect).
    JackRecord jacks[3] = {};
    ULONG jackCount = 0;
    ASSERT_EQ(terminal->GetJackCount(&jackCount, 0), STATUS_SUCCESS);
    EXPECT_EQ(jackCount, 3u);
    ASSERT_EQ(terminal->GetJackDescriptions(sizeof(jacks), jacks, 0), STATUS_SUCCESS);
    EXPECT_EQ(jacks[1].ChannelMapping, 0xCu);
    EXPECT_EQ(jacks[1].Color, 0xFF8000u);
    EXPECT_EQ(jacks[2].Connected, 0u);
    WriteSetting(u"SetJackConnect", 1);
    ASSERT_EQ(terminal->GetJackDescriptions(sizeof(jacks), jacks, 0), STATUS_SUCCESS);
    EXPECT_EQ(jacks[2].Connected, 1u);
    // A type index beyond the kinds is refused, not read past the kind list.
    EXPECT_EQ(terminal->GetJackDescriptions(sizeof(jacks), jacks, 2), STATUS_INVALID_PARAMETER);
    EXPECT_EQ(terminal->GetJackCount(&jackCount, 2), STATUS_INVALID_PARAMETER);
}

TEST_F(HidEntitiesTest, SelectorTravelsAsDeviceCodes)
{
    MakeHidHal();
    ASSERT_EQ(Parse({InputTerminal(1, 0x0201), FeatureUnit(8, 1, 1, {0x01}), FeatureUnit(15, 1, 1, {0x01}),
                     FeatureUnit(2, 1, 1, {0x01}), SelectorUnit(17, {8, 15, 2}), OutputTerminal(7, 0x0101, 17)}),
              STATUS_SUCCESS);
    ISelector* selector = FaceOf<ISelector>(17, IID_ISelector);
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(Sets(17, 0).front(), host::UsbBytes{1});  // input 1 selected at build
    for (ULONG input : {1u, 2u, 3u}) {
        ASSERT_EQ(selector->Select(input), STATUS_SUCCESS);
        EXPECT_EQ(Sets(17, 0).back(), (host::UsbBytes{static_cast<UCHAR>(input == 3 ? 4 : input)}));
    }
    ASSERT_EQ(selector->Select(2), STATUS_SUCCESS);
    ULONG selected = 0;
    ASSERT_EQ(selector->GetSelected(&selected), STATUS_SUCCESS);
    EXPECT_EQ(selected, 2u);
    device->Script({0xA1, 0x81, 0, 17 << 8}, host::ControlReply::Value({3}), 1);  // a code no input has
    ASSERT_EQ(selector->GetSelected(&selected), STATUS_SUCCESS);
    EXPECT_EQ(selected, 1u);
    EXPECT_EQ(selector->Select(4), STATUS_INVALID_PARAMETER);
}

TEST_F(HidEntitiesTest, LevelsOnTheWireAndTheMuteLed)
{
    CHidTestHal* test = MakeHidHal();
    WriteSetting(u"NeedMuteLED", 1, 1);
    ASSERT_EQ(ParseHeadset(test), STATUS_SUCCESS);
    IFeatureUnitLevel* master = FaceOf<IFeatureUnitLevel>(13, IID_IFeatureUnitLevel);
    ASSERT_EQ(master->SetValue(2, 0, -15872), STATUS_SUCCESS);
    EXPECT_EQ(Sets(13, 0x0201).back(), host::Le16(0xFF00));
    ASSERT_EQ(master->SetValue(2, 0, static_cast<LONG>(0x80000000)), STATUS_SUCCESS);
    EXPECT_EQ(Sets(13, 0x0201).back(), host::Le16(0x8000));
    // Channels 5 and 6 are wired as 7 and 8.
    ASSERT_EQ(master->SetValue(2, 4, 0), STATUS_SUCCESS);
    EXPECT_EQ(Sets(13, 0x0207).back(), host::Le16(0));
    LONG maximum = 1, minimum = 1, resolution = 1;
    ASSERT_EQ(master->GetRange(2, &maximum, &minimum, &resolution), STATUS_SUCCESS);
    EXPECT_EQ(maximum, 0);
    EXPECT_EQ(minimum, -9728 * 256);
    EXPECT_EQ(resolution, 0x4000);

    IFeatureUnitLevel* analog = FaceOf<IFeatureUnitLevel>(9, IID_IFeatureUnitLevel);
    ASSERT_EQ(analog->SetValue(2, 0, -983040), STATUS_SUCCESS);
    EXPECT_EQ(Sets(9, 0x0201).back(), host::Le16(static_cast<USHORT>(-10 * 256)));
    IFeatureUnitLevel* record = FaceOf<IFeatureUnitLevel>(8, IID_IFeatureUnitLevel);
    ASSERT_EQ(record->SetValue(2, 0, -3 * 65536), STATUS_SUCCESS);
    EXPECT_EQ(Sets(8, 0x0201).back(), host::Le16(static_cast<USHORT>(-8 * 256)));

    // The LED follows the mute on register 1 bits 4-5.
    test->writes.clear();
    IFeatureUnitBoolean* mute = FaceOf<IFeatureUnitBoolean>(13, IID_IFeatureUnitBoolean);
    ASSERT_EQ(mute->SetValue(1, 0, 1), STATUS_SUCCESS);
    ASSERT_EQ(mute->SetValue(1, 0, 0), STATUS_SUCCESS);
    const RegisterWrites led = {{1, 0x30, 0x30}, {1, 0x10, 0x30}};
    EXPECT_EQ(test->writes, led);
}

// The master volume acts as a gain only while S/PDIF is the output; channels the unit lacks keep gain 1.
TEST_F(HidEntitiesTest, MasterVolumeIsAGainOnSpdifOnly)
{
    CHidTestHal* test = MakeHidHal();
    ASSERT_EQ(ParseHeadset(test), STATUS_SUCCESS);
    CHidVolumeControl* volume = nullptr;
    for (ULONG i = 0; i < hal->GetAudioObjectCount() && !volume; ++i)
        volume = dynamic_cast<CHidVolumeControl*>(hal->Control(i));
    ASSERT_NE(volume, nullptr);
    ASSERT_EQ(volume->Set(0, -6 * 65536), STATUS_SUCCESS);
    WAVEFORMATEXTENSIBLE format = {};
    format.Format.wFormatTag = WAVE_FORMAT_PCM;
    format.Format.nChannels = 2;
    for (ULONG outputType : {3u, 1u}) {
        SCOPED_TRACE(outputType);
        volume->SetOutputType(outputType, nullptr);
        ASSERT_EQ(volume->Set(0, -6 * 65536), STATUS_SUCCESS);
        float left[4] = {1, 1, 1, 1}, right[4] = {1, 1, 1, 1};
        float* planes[2] = {left, right};
        EXPECT_EQ(volume->Process(&format, planes, 4), STATUS_SUCCESS);
        EXPECT_NEAR(left[2], outputType == 3 ? 0.501f : 1.0f, 0.001f);
        EXPECT_NEAR(right[2], outputType == 3 ? volume->Gain(1) : 1.0f, 0.001f);
    }
}

// Unit 13 cut down to two logical channels: its gain table covers those, and the other planes of an 8-channel
// S/PDIF stream pass at gain 1.
TEST_F(HidEntitiesTest, ChannelsTheMasterUnitLacksKeepGainOne)
{
    CHidTestHal* test = MakeHidHal();
    ASSERT_EQ(ParseHeadset(test,
                           [](host::UsbBytes& bytes) {
                               for (size_t at = 9; at + 6 < bytes.size() && bytes[at] != 0; at += bytes[at]) {
                                   if (bytes[at + 1] != 0x24 || bytes[at + 2] != 0x06 || bytes[at + 3] != 13)
                                       continue;
                                   const UCHAR size = bytes[at + 5];
                                   const size_t kept = 6 + 3 * size;  // master and two channels
                                   const size_t cut = bytes[at] - 1 - kept;
                                   bytes.erase(bytes.begin() + static_cast<long>(at + kept),
                                               bytes.begin() + static_cast<long>(at + kept + cut));
                                   bytes[at] = static_cast<UCHAR>(kept + 1);
                                   const size_t total = (bytes[9 + 5] | bytes[9 + 6] << 8) - cut;
                                   bytes[9 + 5] = static_cast<UCHAR>(total);
                                   bytes[9 + 6] = static_cast<UCHAR>(total >> 8);
                                   return;
                               }
                               ADD_FAILURE() << "no unit 13";
                           }),
              STATUS_SUCCESS);
    CHidVolumeControl* volume = nullptr;
    for (ULONG i = 0; i < hal->GetAudioObjectCount() && !volume; ++i)
        volume = dynamic_cast<CHidVolumeControl*>(hal->Control(i));
    ASSERT_NE(volume, nullptr);
    volume->SetOutputType(3, nullptr);
    ASSERT_EQ(volume->Set(0, -6 * 65536), STATUS_SUCCESS);
    ASSERT_EQ(volume->Set(1, -6 * 65536), STATUS_SUCCESS);
    WAVEFORMATEXTENSIBLE format = {};
    format.Format.wFormatTag = WAVE_FORMAT_PCM;
    format.Format.nChannels = 8;
    float samples[8][4];
    float* planes[8];
    for (ULONG c = 0; c < 8; ++c) {
        for (float& sample : samples[c])
            sample = 1.0f;
        planes[c] = samples[c];
    }
    EXPECT_EQ(volume->Process(&format, planes, 4), STATUS_SUCCESS);
    EXPECT_NEAR(samples[0][3], 0.501f, 0.001f);
    for (ULONG c = 2; c < 8; ++c)
        EXPECT_EQ(samples[c][3], 1.0f) << c;
}

TEST_F(HidEntitiesTest, ForcedMuteOnlyOnThePolledDevicesUnit11)
{
    CHidTestHal* test = MakeHidHal();
    test->idVendor = 0x1E7D;
    test->idProduct = 0x3750;
    ASSERT_EQ(ParseHeadset(test), STATUS_SUCCESS);
    IHidForcedMute* forced = FaceOf<IHidForcedMute>(11, IID_IHidForcedMute);
    ASSERT_NE(forced, nullptr);
    EXPECT_EQ(FaceOf<IHidForcedMute>(9, IID_IHidForcedMute), nullptr);
    EXPECT_EQ(FaceOf<IHidForcedMute>(13, IID_IHidForcedMute), nullptr);
    ASSERT_EQ(forced->SetForcedMute(1), STATUS_SUCCESS);
    IFeatureUnitBoolean* mute = FaceOf<IFeatureUnitBoolean>(11, IID_IFeatureUnitBoolean);
    ASSERT_EQ(mute->SetValue(1, 0, 0), STATUS_SUCCESS);
    EXPECT_EQ(Sets(11, 0x0100).back(), host::UsbBytes{1});
    ASSERT_EQ(forced->SetForcedMute(0), STATUS_SUCCESS);
    EXPECT_EQ(Sets(11, 0x0100).back(), host::UsbBytes{0});
}

// Device rows of the class table come before the rows for any device.
TEST_F(HidEntitiesTest, RecordUnitClassesByDevice)
{
    const struct
    {
        const char* name;
        USHORT idVendor, idProduct;
        bool dev1, dev2;
    } cases[] = {
        {"the chip maker's product", ChipVendorId, 0x0053, true, false},
        {"the toggle headset", 0x28DA, 0x268E, false, true},
        {"any other", 0x7A7A, 0x0001, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CHidTestHal* test = MakeHidHal();
        test->idVendor = c.idVendor;
        test->idProduct = c.idProduct;
        ASSERT_EQ(ParseHeadset(test), STATUS_SUCCESS);
        CUacEntity* unit = hal->Entity(8);
        EXPECT_NE(dynamic_cast<CUac1HidFeatureUnit2*>(unit), nullptr);
        EXPECT_EQ(dynamic_cast<CUac1HidFeatureUnit2Dev1*>(unit) != nullptr, c.dev1);
        EXPECT_EQ(dynamic_cast<CUac1HidFeatureUnit2Dev2*>(unit) != nullptr, c.dev2);
        CHidVendorToggleControl* toggle = nullptr;
        for (ULONG i = 0; i < hal->GetAudioObjectCount() && !toggle; ++i)
            toggle = dynamic_cast<CHidVendorToggleControl*>(hal->Control(i));
        EXPECT_EQ(toggle != nullptr, c.dev2);
        if (toggle) {
            test->writes.clear();
            ASSERT_EQ(toggle->Set(0, 1), STATUS_SUCCESS);
            EXPECT_EQ(test->writes, (RegisterWrites{{1, 0x10, 0x30}}));
        }
        hal->Release();
        hal = nullptr;
    }
}

TEST_F(HidEntitiesTest, HostileDescriptorSets)
{
    std::vector<UCHAR> wideMaster = FeatureUnit(13, 1, 1, {0x01, 2, 2, 2, 2, 2, 2, 2, 2, 2});
    std::vector<UCHAR> tinyUnit = {7, 0x24, 6, 9, 1, 1, 0x01};
    const struct
    {
        const char* name;
        std::vector<std::vector<UCHAR>> descriptors;
        NTSTATUS status;
    } cases[] = {
        {"length 0", {InputTerminal(1, 0x0101), {0, 0x24, 6, 13, 1, 1, 1, 0}}, STATUS_UNSUCCESSFUL},
        {"missing source", {InputTerminal(1, 0x0101), OutputTerminal(3, 0x0301, 4)}, STATUS_UNSUCCESSFUL},
        {"unit 13 over 8 channels", {InputTerminal(1, 0x0101), wideMaster}, STATUS_INVALID_PARAMETER},
        {"selector over 8 inputs",
         {InputTerminal(1, 0x0101), SelectorUnit(17, {1, 1, 1, 1, 1, 1, 1, 1, 1})},
         STATUS_INVALID_PARAMETER},
        {"unit 9 without a channel entry", {InputTerminal(1, 0x0101), tinyUnit}, STATUS_INSUFFICIENT_RESOURCES},
        {"unit 16 without mute",
         {InputTerminal(1, 0x0101), FeatureUnit(16, 1, 1, {0x02})},
         STATUS_INSUFFICIENT_RESOURCES},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MakeHidHal();
        EXPECT_EQ(Parse(c.descriptors), c.status);
        hal->Release();
        hal = nullptr;
    }
}

}  // namespace
