// The driver on the simulated Audio Class 2.0 headset, started through the PnP manager: the stream follows the
// device's feedback at both speeds, capture brings the device's signal, and the device's interrupt messages,
// connector changes and output-type selections reach the system.
#include "driver/audioclass/UacEntity.h"
#include "driver/core/DeviceExtension.h"
#include "driver/core/Settings.h"
#include "driver/core/tests/EngineFakes.h"
#include "driver/entry/DriverEntry.h"
#include "driver/entry/tests/PnpHeadsetTest.h"
#include "driver/host/ks/AudioEngineClient.h"
#include "driver/host/ks/PnpManager.h"
#include "driver/host/testing/HostTest.h"
#include "driver/host/usb/AudioFixtures.h"
#include "driver/host/usb/SimUsbStack.h"
#include "driver/host/usb/UsbAudio.h"
#include "driver/uac1/tests/EngineTestHost.h"
#include "driver/uac1/tests/HalDeviceTestHost.h"
#include "driver/uac2/Uac2Engines.h"
#include "driver/uac2/Uac2Entities.h"
#include "driver/uac2/Uac2Hal.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using host::UsbBytes;
namespace fx = host::fixture;

// Waits for the condition at most 5 s of virtual time.
bool Soon(const std::function<bool()>& condition)
{
    return host::WaitUntil(condition, host::InterruptTime() + 5000 * 10000LL);
}

using halhost::g_changes;
using halhost::OnControlChange;

host::AudioFixtureOptions Headset(bool highSpeed, ULONG rate)
{
    host::AudioFixtureOptions options = host::VelmaroProHeadsetOptions();
    options.highSpeed = highSpeed;
    options.feedback = true;
    options.hid = false;
    options.rates = {rate};
    return options;
}

// An interrupt message: bInfo 0 (class, interface), bAttribute 1 (CUR), the control and entity of interface 0.
UsbBytes Message(UCHAR selector, UCHAR channel, UCHAR entity)
{
    return {0, 1, channel, selector, fx::kControlInterface, entity};
}

class Uac2HeadsetTest : public pnphost::CPnpHeadsetTest
{
protected:
    using CPnpHeadsetTest::Plug;
    NTSTATUS Plug(const host::AudioFixtureOptions& options) { return Plug(host::CreateUac2Device(options)); }

    ULONG ControlOfKind(ULONG entityId, ULONG kind) { return halhost::ControlOfKind(Uac2(), entityId, kind); }
    CUac2Hal* Uac2()
    {
        CRef<IUsbStreamingHal> streaming;
        if (!NT_SUCCESS(QueryFace(Adapter(), IID_IUsbStreamingHal, streaming)))
            return nullptr;
        return static_cast<CUac2Hal*>(streaming.Get());
    }
    std::vector<std::u16string> Filters() const
    {
        return host::CAudioEngineClient(m_stack->PhysicalDeviceObject()).Filters();
    }
    bool HasFilter(const std::u16string& name) const
    {
        const std::vector<std::u16string> filters = Filters();
        return std::find(filters.begin(), filters.end(), name) != filters.end();
    }
};

TEST_F(Uac2HeadsetTest, RenderFollowsTheFeedbackAndCaptureBringsTheSignal)
{
    struct Case
    {
        const char* name;
        bool highSpeed;
        ULONG rate;
        ULONG feedback;
        ULONG measured;
    };
    // The truncated 16.16 value stands for 48199.9 frames per second, which the evaluation truncates.
    const Case cases[] = {
        {"high speed, 6.025 per microframe", true, 48000, 0x00060667, 48200},
        {"high speed, truncated", true, 48000, 0x00060666, 48199},
        {"full speed, 44.125 per frame", false, 44100, host::FeedbackValueFor(44125, false), 44125},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(STATUS_SUCCESS, Plug(Headset(c.highSpeed, c.rate)));
        EXPECT_TRUE(HasFilter(u"HPOut00Wave"));
        EXPECT_TRUE(HasFilter(u"MicIn00Wave"));
        m_device->SetFeedbackValue(fx::kFeedbackEndpoint, c.feedback);
        auto* render = static_cast<CUac2RenderEngine*>(Engine(false));
        CCyclicStreamEngine* capture = Engine(true);
        ASSERT_NE(nullptr, render);
        ASSERT_NE(nullptr, capture);
        Open(render, enginetest::Format(2, c.rate, 16));
        WAVEFORMATEXTENSIBLE mono = enginetest::Format(1, c.rate, 16);
        mono.dwChannelMask = 0;  // the headset's bmChannelConfig for one channel
        enginetest::Client& recorder = Open(capture, mono);
        EXPECT_EQ(host::Le32(c.rate),
                  m_device->ControlValue(0x21, USB_AUDIO2_CS_SAM_FREQ_CONTROL << 8, fx::kClockSource << 8));
        host::AdvanceTimeMs(300);
        EXPECT_EQ(c.measured, render->MeasuredRate());
        host::AdvanceTimeMs(1100);
        // A second of packets carries the device's rate, give or take the accumulator's phase.
        const host::SimOutRecord record = m_device->OutRecord(fx::kRenderEndpoint);
        const size_t perSecond = c.highSpeed ? 8000 : 1000;
        const size_t first = perSecond / 5;
        ASSERT_GE(record.packetSizes.size(), first + perSecond);
        ULONG bytes = 0;
        for (size_t i = first; i < first + perSecond; ++i)
            bytes += record.packetSizes[i];
        EXPECT_NEAR(c.measured, bytes / 4, 1.0);
        // The sine in order on both channels.
        const auto* samples = reinterpret_cast<const SHORT*>(record.bytes.data());
        for (size_t frame = 0; frame < record.bytes.size() / 4; ++frame) {
            ASSERT_EQ(enginetest::Sine(c.rate, frame), samples[2 * frame]) << "frame " << frame;
            ASSERT_EQ(enginetest::Sine(c.rate, frame), samples[2 * frame + 1]) << "frame " << frame;
        }
        {
            std::lock_guard<std::mutex> guard(recorder.lock);
            ASSERT_GE(recorder.captured.size(), 2u * c.rate);
            host::SimSignal signal;
            signal.sampleRate = c.rate;
            const auto* captured = reinterpret_cast<const SHORT*>(recorder.captured.data());
            for (size_t frame = 0; frame < recorder.captured.size() / 2; ++frame)
                ASSERT_EQ(host::SimSignalSample(signal, frame, 0), captured[frame]) << "frame " << frame;
        }
        Unplug();
    }
}

// The headphone terminal has two output types with their own jacks; the connector mask says what is plugged in.
TEST_F(Uac2HeadsetTest, DeviceChangesReachTheSystem)
{
    host::AudioFixtureOptions options = Headset(true, 48000);
    const ULONG jack = 0x00010100;  // connection type 1, jack fixed
    options.renderOutputTypes = {{0x0302, {{0x3, jack}}}, {0x0605, {{0x3, jack}, {0xC, jack}}}};
    options.connectorMask = 0x3;
    ASSERT_EQ(STATUS_SUCCESS, Plug(options));
    EXPECT_TRUE(HasFilter(u"HPOut00Wave"));
    // Nothing sets the feature mask or the flags: only the microphone is ASIO-capable, which enables the
    // private interface.
    const std::vector<host::InterfaceState> asio = host::DeviceInterfaces(GUID_ASIO_PRIVATE_INTERFACE);
    ASSERT_EQ(1u, asio.size());
    EXPECT_TRUE(asio[0].enabled);
    ASSERT_EQ(STATUS_SUCCESS, Adapter()->RegisterCallback(OnControlChange, nullptr, &m_registration));

    // A volume change: one record, the volume control's.
    const ULONG volume = ControlOfKind(fx::kRenderFeatureUnit, ControlKindVolume);
    m_device->PushInData(fx::kInterruptEndpoint, Message(2, 1, fx::kRenderFeatureUnit));
    ASSERT_TRUE(Soon([] { return !g_changes.empty(); }));
    host::Notify([&] { EXPECT_EQ((std::vector<ULONG>{volume}), g_changes); });

    // Unplugged and plugged again: the connector message installs the endpoints, which follow their jacks.
    for (ULONG mask : {0u, 3u}) {
        SCOPED_TRACE(mask);
        UsbBytes reply = {2};
        const UsbBytes bits = host::Le32(mask);
        reply.insert(reply.end(), bits.begin(), bits.end());
        reply.push_back(0);
        m_device->Script({0xA1, USB_AUDIO2_CUR, 0x0200, fx::kRenderOutputTerminal << 8},
                         host::ControlReply::Value(reply));
        m_device->PushInData(fx::kInterruptEndpoint, Message(2, 0, fx::kRenderOutputTerminal));
        EXPECT_TRUE(Soon([&] { return HasFilter(u"HPOut00Wave") == (mask != 0); }));
    }

    // The other output type, after the "UpdateMiniportDelay" pause (at most 5 s): the device selects it, the
    // terminal reads the connector state of that type's jacks (their list was read per type at the start), and
    // the endpoint is installed again under its new type.
    ULONG delay = 9000;
    ASSERT_EQ(STATUS_SUCCESS,
              AccessBinarySetting(m_pnp->Top(), SettingWrite, &delay, sizeof(delay), L"UpdateMiniportDelay"));
    CCyclicStreamEngine* render = Engine(false);
    ASSERT_NE(nullptr, render);
    CRef<ITerminalTypeSelect> select;
    for (ULONG t = 0; t < render->GetTerminalCount() && !select; ++t) {
        IAudioObject* control = nullptr;
        if (NT_SUCCESS(render->GetTerminal(t, &control)) && control->GetKind() == ControlKindTerminalType)
            QueryFace(control, IID_ITerminalTypeSelect, select);
    }
    ASSERT_TRUE(select);
    m_device->ClearControlLog();
    const LONGLONG before = host::InterruptTime();
    EXPECT_EQ(STATUS_SUCCESS, select->SelectType(PinKindSpdif));
    EXPECT_EQ(5000 * 10000LL, host::InterruptTime() - before);
    ULONG type = 0;
    EXPECT_EQ(STATUS_SUCCESS, select->GetCurrentType(&type));
    EXPECT_EQ(PinKindSpdif, type);
    EXPECT_EQ(PinKindSpdif, render->GetEndpointType());
    EXPECT_EQ(host::Le16(0x0605), m_device->ControlValue(0x21, 0x0800, fx::kRenderOutputTerminal << 8));
    const std::vector<host::ControlRecord> log = m_device->ControlLog();
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const host::ControlRecord& r) {
        return r.setup.bmRequestType == 0xA1 && r.setup.wValue == 0x0200
            && r.setup.wIndex == fx::kRenderOutputTerminal << 8;
    }));
    IAudioObject* terminal = nullptr;
    ASSERT_EQ(STATUS_SUCCESS, Uac2()->FindEntity(fx::kRenderOutputTerminal, &terminal));
    CRef<ITerminalInfo> info;
    ASSERT_EQ(STATUS_SUCCESS, QueryFace(terminal, IID_ITerminalInfo, info));
    ULONG jacks = 0;
    EXPECT_EQ(STATUS_SUCCESS, info->GetJackCount(&jacks, 1));  // the second type of the list
    EXPECT_EQ(2u, jacks);
    EXPECT_FALSE(HasFilter(u"HPOut00Wave"));
    EXPECT_EQ(3u, Filters().size()) << "the topology, the S/PDIF and the microphone endpoints";
}

// The parse refuses clock selectors and multipliers: the start fails and leaves nothing of the family behind.
TEST_F(Uac2HeadsetTest, AClockSelectorFailsTheStartCleanly)
{
    for (int which = 0; which < 2; ++which) {
        SCOPED_TRACE(which ? "multiplier" : "selector");
        host::AudioFixtureOptions options = Headset(true, 48000);
        options.clockSelector = which == 0;
        options.clockMultiplier = which == 1;
        EXPECT_FALSE(NT_SUCCESS(Plug(options)));
        EXPECT_EQ(nullptr, GetDriverExtension(m_pnp->Top())->Adapter);
        EXPECT_EQ(0u, host::PoolOutstanding(kUac2EntityTag).blocks);
        EXPECT_EQ(0u, host::PoolOutstanding(kUac2Tag).blocks);
        EXPECT_EQ(0u, m_device->PendingRequests()) << "no status thread";
        Unplug();
    }
}

}  // namespace
