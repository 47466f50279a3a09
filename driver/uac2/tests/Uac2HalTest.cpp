// The Audio Class 2.0 HAL under the device object on the simulated 2.0 headset: entities and clocked engines from
// the descriptors, formats from the clock's rates, the interrupt messages and the bulk pipe of the status
// thread, the device-information rows and the pause before endpoints are installed again.
#include "driver/core/Settings.h"
#include "driver/host/usb/AudioFixtures.h"
#include "driver/host/usb/UsbAudio.h"
#include "driver/uac1/tests/HalDeviceTestHost.h"
#include "driver/uac2/Uac2Engines.h"
#include "driver/uac2/Uac2Entities.h"
#include "driver/uac2/Uac2Hal.h"

#include <tuple>

using halhost::g_changes;
using halhost::OnControlChange;

namespace {

using host::UsbBytes;
namespace fx = host::fixture;

// Waits for the condition at most 5 s of virtual time.
bool Soon(const std::function<bool()>& condition)
{
    return host::WaitUntil(condition, host::InterruptTime() + 5000 * 10000LL);
}

host::AudioFixtureOptions Headset(bool highSpeed = true)
{
    host::AudioFixtureOptions options = host::VelmaroProHeadsetOptions();
    options.highSpeed = highSpeed;
    options.feedback = true;
    options.hid = false;
    return options;
}

// An interrupt message: bInfo, bAttribute, wValue (selector, channel), wIndex (entity, interface).
UsbBytes Message(UCHAR info, UCHAR attribute, UCHAR selector, UCHAR channel, UCHAR entity, UCHAR interface)
{
    return {info, attribute, channel, selector, interface, entity};
}

class Uac2HalTest : public halhost::CHalDeviceTest
{
protected:
    void SetUp() override
    {
        CHalDeviceTest::SetUp();
        RegisterUac2Hal();
    }
    void TearDown() override
    {
        CHalDeviceTest::TearDown();
        SetHalFactory(HalClass::Uac2, nullptr);
    }
    CUac2Hal* Uac2() { return StreamingHal<CUac2Hal>(); }
    CCyclicStreamEngine* Engine(bool capture) { return halhost::EngineOf(Hal(), capture); }
    ULONG ControlOfKind(ULONG entityId, ULONG kind) { return halhost::ControlOfKind(Uac2(), entityId, kind); }

    // (setting, rate, channels, bits, first field of the subformat) of every format of the engine.
    using FormatRow = std::tuple<int, ULONG, int, int, ULONG>;
    std::vector<FormatRow> Formats(CCyclicStreamEngine* engine)
    {
        std::vector<FormatRow> rows;
        for (ULONG i = 0; i < engine->GetFormatCount(); ++i) {
            WAVEFORMATEXTENSIBLE format = {};
            EXPECT_EQ(STATUS_SUCCESS, engine->GetFormat(i, &format));
            UCHAR setting = 0;
            EXPECT_EQ(STATUS_SUCCESS, engine->FindAlternateSetting(&format, &setting));
            rows.emplace_back(setting, format.Format.nSamplesPerSec, format.Format.nChannels,
                              format.Format.wBitsPerSample, format.SubFormat.Data1);
        }
        return rows;
    }

    ULONG ExitOf(ULONG entityId) { return ControlsOf(Uac2(), entityId).back(); }

    // SET_INTERFACE requests of the control interface.
    size_t ControlInterfaceSelections()
    {
        size_t count = 0;
        for (const host::ControlRecord& record : m_device->ControlLog())
            if (record.setup.bmRequestType == 0x01 && record.setup.bRequest == USB_REQUEST_SET_INTERFACE
                && record.setup.wIndex == fx::kControlInterface)
                ++count;
        return count;
    }
};

TEST_F(Uac2HalTest, ProtocolTwentyGetsTheHalWithClockedEngines)
{
    ASSERT_EQ(STATUS_SUCCESS, Start(host::CreateUac2Device(Headset())));
    CUac2Hal* hal = Uac2();
    ASSERT_NE(nullptr, hal);
    // Without IID_IEndpointReinstall the output-type control cannot keep a selection.
    CRef<IEndpointReinstall> reinstall;
    EXPECT_EQ(STATUS_SUCCESS, QueryFace(static_cast<IAudioHal*>(hal), IID_IEndpointReinstall, reinstall));
    EXPECT_EQ(7u, hal->GetEntityCount());
    ASSERT_EQ(2u, Hal()->GetStreamEngineCount());
    auto* render = static_cast<CUac2RenderEngine*>(Engine(false));
    auto* capture = static_cast<CUac2CaptureEngine*>(Engine(true));
    ASSERT_NE(nullptr, render);
    ASSERT_NE(nullptr, capture);
    EXPECT_EQ(ExitOf(fx::kClockSource), render->ClockId());
    EXPECT_EQ(ExitOf(fx::kClockSource), capture->ClockId());
    EXPECT_EQ((std::vector<FormatRow>{{1, 48000, 2, 16, 1}}), Formats(render));
    WAVEFORMATEXTENSIBLE format = {};
    ASSERT_EQ(STATUS_SUCCESS, render->GetFormat(0, &format));
    EXPECT_EQ(3u, format.dwChannelMask);  // bmChannelConfig
    EXPECT_EQ((std::vector<FormatRow>{{1, 48000, 1, 16, 1}}), Formats(capture));
}

TEST_F(Uac2HalTest, FormatsComeFromTheClockAndTheFormatBits)
{
    const ULONG kDsd = 1u << 31;
    host::AudioFixtureOptions options = Headset(false);
    options.rates = {44100, 48000};
    options.renderFormats = {
        {2, 2, 16}, {2, 4, 32, 1, kDsd}, {2, 2, 16, 3, 0x1001},  // IEC 61937 Dolby Digital and WMA Pro
        {0, 2, 16},                                              // no channels
        {2, 0, 16},                                              // empty subslots
    };
    struct Case
    {
        const char* name;
        UCHAR validSettings;
        std::vector<FormatRow> formats;
    };
    // The clock refuses 44.1 kHz for DSD; DSD runs only in a setting the bitmap allows.
    const Case cases[] = {
        {"every setting valid",
         0,
         {{1, 44100, 2, 16, 1},
          {1, 48000, 2, 16, 1},
          {2, 48000, 2, 32, ChipVendorId},
          {3, 44100, 2, 16, 0x92},
          {3, 44100, 2, 16, 0x164},
          {3, 48000, 2, 16, 0x92},
          {3, 48000, 2, 16, 0x164}}},
        {"setting 2 not valid",
         0x3B,
         {{1, 44100, 2, 16, 1},
          {1, 48000, 2, 16, 1},
          {3, 44100, 2, 16, 0x92},
          {3, 44100, 2, 16, 0x164},
          {3, 48000, 2, 16, 0x92},
          {3, 48000, 2, 16, 0x164}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        options.renderValidSettings = c.validSettings;
        auto device = host::CreateUac2Device(options);
        device->AddControlHandler(
            [](const USB_DEFAULT_PIPE_SETUP_PACKET& setup, const UsbBytes& data) -> std::optional<host::ControlReply> {
                if (setup.bmRequestType == 0x21 && setup.wValue == USB_AUDIO2_CS_SAM_FREQ_CONTROL << 8
                    && data == host::Le32(44100))
                    return host::ControlReply::Stall();
                return std::nullopt;
            });
        ASSERT_EQ(STATUS_SUCCESS, Start(std::move(device)));
        ASSERT_NE(nullptr, Engine(false));
        EXPECT_EQ(c.formats, Formats(Engine(false)));
        Unplug();
    }
}

// An entity that takes a change message without naming a control.
class CSilentEntity : public CUacEntity
{
public:
    explicit CSilentEntity(ULONG id) : CUacEntity(nullptr, id) { m_kind = EntityKindFeatureUnit; }
    NTSTATUS GetPinControlId(ULONG, ULONG, PULONG) override { return STATUS_SUCCESS; }
};

TEST_F(Uac2HalTest, InterruptMessagesOfTheControlInterfaceBecomeControlChanges)
{
    ASSERT_EQ(STATUS_SUCCESS, Start(host::CreateUac2Device(Headset())));
    ASSERT_EQ(STATUS_SUCCESS, Hal()->RegisterCallback(OnControlChange, nullptr, &m_registration));
    auto* silent = new (NonPagedPoolNx, kUac2EntityTag) CSilentEntity(40);
    silent->AddRef();
    ASSERT_EQ(STATUS_SUCCESS, Uac2()->AddEntity(silent));
    silent->Release();
    ASSERT_EQ(STATUS_SUCCESS, Hal()->Start());
    ASSERT_TRUE(Uac2()->HasStatusThread());
    const ULONG volume = ControlOfKind(fx::kRenderFeatureUnit, ControlKindVolume);
    const ULONG mute = ControlOfKind(fx::kRenderFeatureUnit, ControlKindMute);
    const UCHAR unit = fx::kRenderFeatureUnit;
    UsbBytes shortMessage = Message(0, 1, 2, 1, unit, 0);
    shortMessage.pop_back();
    const UsbBytes ignored[] = {
        Message(0x01, 1, 2, 1, unit, 0),  // vendor-specific
        Message(0x02, 1, 2, 1, unit, 0),  // from an endpoint
        Message(0, 2, 2, 1, unit, 0),     // not a CUR change
        Message(0, 1, 2, 1, unit, 1),     // another interface
        shortMessage,
        Message(0, 1, 3, 1, unit, 0),  // a selector the unit does not have
        Message(0, 1, 1, 0, 40, 0),    // taken without a control
    };
    for (const UsbBytes& message : ignored)
        m_device->PushInData(fx::kInterruptEndpoint, message);
    m_device->PushInData(fx::kInterruptEndpoint, Message(0, 1, 2, 1, unit, 0));
    m_device->PushInData(fx::kInterruptEndpoint, Message(0, 1, 1, 0, unit, 0));
    ASSERT_TRUE(Soon([] { return g_changes.size() >= 2; }));
    host::Notify([&] { EXPECT_EQ((std::vector<ULONG>{volume, mute}), g_changes); });
    EXPECT_EQ(STATUS_SUCCESS, Hal()->Stop());
    EXPECT_FALSE(Uac2()->HasStatusThread());
}

// A HAL that refuses to register controls of one kind, and tells its status thread's priority.
ULONG g_refusedKind = ~0u;

class CProbeHal : public CUac2Hal
{
public:
    using CUac2Hal::CUac2Hal;
    KPRIORITY StatusThreadPriority() { return m_statusThread ? KeQueryPriorityThread(m_statusThread) : -1; }
    NTSTATUS RegisterControl(IAudioObject* control) override
    {
        return control->GetKind() == g_refusedKind ? STATUS_INSUFFICIENT_RESOURCES : CUac2Hal::RegisterControl(control);
    }
};

NTSTATUS CreateProbeHal(PUNKNOWN* hal, PUNKNOWN outer, USHORT vendorId, USHORT productId)
{
    return CreateUacHal<CProbeHal>(hal, outer, vendorId, productId, kUac2EntityTag);
}

TEST_F(Uac2HalTest, TheStatusThreadStartsOnceDrainsTheBulkPipeAndStops)
{
    host::AudioFixtureOptions options = Headset();
    options.bulkEndpoint = true;
    SetHalFactory(HalClass::Uac2, CreateProbeHal);
    ASSERT_EQ(STATUS_SUCCESS, Start(host::CreateUac2Device(options)));
    m_device->ClearControlLog();
    ASSERT_EQ(STATUS_SUCCESS, Hal()->Start());
    ASSERT_EQ(STATUS_SUCCESS, Hal()->Start());
    EXPECT_EQ(1u, ControlInterfaceSelections());
    EXPECT_EQ(16, static_cast<CProbeHal*>(Uac2())->StatusThreadPriority());
    // The interrupt and the bulk transfer; each bulk transfer that came back is sent again.
    ASSERT_TRUE(Soon([&] { return m_device->PendingRequests() == 2; }));
    for (UCHAR i = 0; i < 3; ++i) {
        m_device->PushInData(fx::kBulkEndpoint, UsbBytes(100, i));
        ASSERT_TRUE(Soon([&] { return m_device->PendingRequests() == 2; })) << int(i);
    }
    EXPECT_EQ(STATUS_SUCCESS, Hal()->Stop());
    EXPECT_FALSE(Uac2()->HasStatusThread());
    EXPECT_EQ(0u, m_device->PendingRequests());
    EXPECT_EQ(1u, m_device->PipeAbortCount(fx::kInterruptEndpoint));
    EXPECT_EQ(1u, m_device->PipeAbortCount(fx::kBulkEndpoint));
}

// A device that is no longer ready refuses the ABORT_PIPE requests: the thread cancels its transfers itself.
TEST_F(Uac2HalTest, StopAfterTheDeviceWentNotReadyEndsTheStatusThread)
{
    host::AudioFixtureOptions options = Headset();
    options.bulkEndpoint = true;
    ASSERT_EQ(STATUS_SUCCESS, Start(host::CreateUac2Device(options)));
    ASSERT_EQ(STATUS_SUCCESS, Hal()->Start());
    ASSERT_TRUE(Soon([&] { return m_device->PendingRequests() == 2; }));
    CRef<IUsbDevice> usb;
    ASSERT_EQ(STATUS_SUCCESS, Hal()->QueryInterface(IID_IUsbDevice, usb.OutVoid()));
    m_device->QueuePortStatus(STATUS_SUCCESS, 0);
    EXPECT_TRUE(usb->ResetPort());
    usb.Reset();
    EXPECT_TRUE(StopsPromptly());
    EXPECT_FALSE(Uac2()->HasStatusThread());
    EXPECT_EQ(0u, m_device->PendingRequests());
}

TEST_F(Uac2HalTest, NoStatusThreadWithoutASixByteInterruptPipe)
{
    host::AudioFixtureOptions options = Headset();
    options.interruptEndpoint = false;
    options.bulkEndpoint = true;
    ASSERT_EQ(STATUS_SUCCESS, Start(host::CreateUac2Device(options)));
    EXPECT_EQ(STATUS_SUCCESS, Hal()->Start());
    EXPECT_FALSE(Uac2()->HasStatusThread());
    EXPECT_EQ(0u, m_device->PendingRequests());
    EXPECT_EQ(STATUS_SUCCESS, Hal()->Stop());
}

TEST(Uac2DeviceInfoTest, RowsFilterTheHalsValues)
{
    struct Case
    {
        USHORT vendor, product;
        bool capture;
        ULONG type, engines;
        ULONG word0, word6;
    };
    const ULONG mask = 0xFFFFFFFF, flags = 0x41;
    const Case cases[] = {
        {0x0B05, 0x17B1, false, 2, 2, 0x603F, 3},
        {0x0B05, 0x17B1, true, 7, 2, 0x29000, 0},
        {0x0B05, 0x17B1, false, 1, 2, 0, 0},
        {0x7A7A, 0x4210, true, 7, 2, 0x28000, 0x12},  // capture is ASIO-capable whatever the flags
        {0x7A7A, 0x4210, true, 18, 2, 0x28000, 0x12},
        {0x0B05, 0x180F, true, 11, 2, 0x28000, 0x10},
        {0x7A7A, 0x4210, true, 3, 2, 0, 0},
        {0x7A7A, 0x4210, true, 2, 2, 0, 0},
        {0x7A7A, 0x4210, false, 2, 2, 0x3FE0FF, flags},
        {0x7A7A, 0x4210, false, 3, 1, 0, flags},
        {0x7A7A, 0x4210, false, 3, 2, 0, 0},
        {0x7A7A, 0x4210, false, 40, 2, 0x3FE0FF, flags},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.product << " " << c.capture << " " << std::dec << c.type);
        EndpointRecord record;
        memset(&record, 0xCC, sizeof(record));
        uac2::FillDeviceInfo(c.vendor, c.product, c.capture, c.type, mask, flags, c.engines, &record);
        EXPECT_EQ(c.word0, record.FeatureMask);
        EXPECT_EQ(c.word6, record.Flags);
        EXPECT_EQ(0u, record.DeviceValue | record.Reserved1[0] | record.Reserved5 | record.Reserved7);
    }
}

// The simulated headset: nothing sets the feature mask or the flags, so render is not ASIO-capable and the
// microphone is.
TEST_F(Uac2HalTest, TheHeadsetsMicrophoneIsAsioCapable)
{
    ASSERT_EQ(STATUS_SUCCESS, Start(host::CreateUac2Device(Headset())));
    EXPECT_EQ(STATUS_UNSUCCESSFUL, Uac2()->GetDeviceInfo(1, 7, nullptr));
    for (ULONG e = 0; e < 2; ++e) {
        IStreamEngine* engine = nullptr;
        ASSERT_EQ(STATUS_SUCCESS, Hal()->GetStreamEngine(e, &engine));
        EndpointRecord record = {};
        ASSERT_EQ(STATUS_SUCCESS, Hal()->GetEndpointInfo(e, &record));
        EXPECT_EQ(engine->IsCapture() ? 0x12u : 0u, record.Flags) << engine->GetEndpointType();
        EXPECT_EQ(0u, record.FeatureMask);
    }
}

// The vendor switch (0x90) failing does not hold back the vendor volume (0x82); without a vendor volume its
// failure is the unit's.
TEST_F(Uac2HalTest, AFailedVendorSwitchFailsOnlyAUnitWithoutTheVendorVolume)
{
    const UCHAR unit = fx::kRenderFeatureUnit;
    // The unit memory's master entry: both vendor controls, or only the switch.
    auto memory = [](ULONG entry) {
        UsbBytes block(30, 0);
        block[16] = 30;
        const UsbBytes bytes = host::Le32(entry);
        std::copy(bytes.begin(), bytes.end(), block.begin() + 18);
        return block;
    };
    struct Case
    {
        const char* name;
        ULONG refusedKind;  // the kind whose registration fails
        bool volumeRangeRefused;
        ULONG entry;
        bool starts;
        std::vector<ULONG> kinds;  // from the unit's input to its exit
    };
    const ULONG both = 0xC000000C, switchOnly = 0xC0000000;
    const Case cases[] = {
        {"both",
         ~0u,
         false,
         both,
         true,
         {ControlKindVolume, ControlKindVendorSwitch, ControlKindBass, ControlKindVolume, ControlKindMute}},
        {"switch refused",
         ControlKindVendorSwitch,
         false,
         both,
         true,
         {ControlKindVolume, ControlKindBass, ControlKindVolume, ControlKindMute}},
        {"switch refused, no vendor volume", ControlKindVendorSwitch, false, switchOnly, false, {}},
        {"vendor volume refused", ~0u, true, both, false, {}},
    };
    SetHalFactory(HalClass::Uac2, CreateProbeHal);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_refusedKind = c.refusedKind;
        host::AudioFixtureOptions options = Headset();
        options.vendorControls = true;
        options.bass = true;
        auto device = host::CreateUac2Device(options);
        device->Script({0xA1, USB_AUDIO2_MEM, 0x0000, unit << 8}, host::ControlReply::Value(memory(c.entry)));
        if (c.volumeRangeRefused)
            device->Script({0xA1, USB_AUDIO2_RANGE, 0x8200, unit << 8}, host::ControlReply::Stall());
        const NTSTATUS status = Start(std::move(device));
        EXPECT_EQ(c.starts, NT_SUCCESS(status)) << std::hex << status;
        if (c.starts) {
            std::vector<ULONG> kinds;
            for (ULONG id : ControlsOf(Uac2(), unit)) {
                IAudioObject* control = nullptr;
                ASSERT_EQ(STATUS_SUCCESS, Uac2()->FindAudioObject(id, &control));
                kinds.push_back(control->GetKind());
            }
            EXPECT_EQ(c.kinds, kinds);
        }
        Unplug();
    }
}

}  // namespace
