// The Audio Class 1.0 HAL under the device object on the simulated headset: entities and engines from the
// descriptors, and status words of the AudioControl interrupt pipe turned into control-change records.
#include "driver/audioclass/Controls.h"
#include "driver/audioclass/UacEntity.h"
#include "driver/core/UsbAudioDevice.h"
#include "driver/host/Dispatcher.h"
#include "driver/host/testing/HostTest.h"
#include "driver/host/usb/AudioFixtures.h"
#include "driver/host/usb/SimUsbStack.h"
#include "driver/uac1/Uac1Hal.h"
#include "driver/uac1/tests/HalDeviceTestHost.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace {

using halhost::g_changes;
using halhost::OnControlChange;

// The headset without its feature units: each output terminal takes its input terminal directly.
std::unique_ptr<host::CSimUsbDevice> CreateHeadsetWithoutFeatureUnits()
{
    const host::AudioFixtureOptions options = host::VelmaroProHeadsetOptions();
    host::UsbDescriptorSet set = host::MakeUac1Descriptors(options);
    host::UsbBytes& in = set.configurations.at(0);
    host::UsbBytes out;
    std::map<UCHAR, UCHAR> featureSource;
    size_t header = 0;
    UCHAR subclass = 0;
    for (size_t at = 0; at + 1 < in.size() && in[at] != 0; at += in[at]) {
        const UCHAR* d = &in[at];
        if (d[1] == USB_INTERFACE_DESCRIPTOR_TYPE)
            subclass = d[6];
        if (subclass == 1 && d[1] == 0x24 && d[2] == 6) {  // FEATURE_UNIT
            featureSource[d[3]] = d[4];
            continue;
        }
        if (subclass == 1 && d[1] == 0x24 && d[2] == 1)
            header = out.size();
        out.insert(out.end(), d, d + d[0]);
    }
    subclass = 0;
    for (size_t at = 0; at < out.size(); at += out[at]) {
        UCHAR* d = &out[at];
        if (d[1] == USB_INTERFACE_DESCRIPTOR_TYPE)
            subclass = d[6];
        if (subclass == 1 && d[1] == 0x24 && d[2] == 3 && featureSource.count(d[7]))  // OUTPUT_TERMINAL
            d[7] = featureSource[d[7]];
    }
    const size_t removed = in.size() - out.size();
    const USHORT acTotal = static_cast<USHORT>((out[header + 5] | (out[header + 6] << 8)) - removed);
    out[header + 5] = static_cast<UCHAR>(acTotal);
    out[header + 6] = static_cast<UCHAR>(acTotal >> 8);
    out[2] = static_cast<UCHAR>(out.size());
    out[3] = static_cast<UCHAR>(out.size() >> 8);
    in = out;
    auto device = std::make_unique<host::CSimUsbDevice>(set);
    host::InstallUac1Model(*device, options);
    return device;
}

class Uac1HalDeviceTest : public halhost::CHalDeviceTest
{
protected:
    void SetUp() override
    {
        CHalDeviceTest::SetUp();
        RegisterUac1Hal();
    }
    void TearDown() override
    {
        CHalDeviceTest::TearDown();
        SetHalFactory(HalClass::Uac1, nullptr);
    }
    CUac1Hal* Uac1() { return StreamingHal<CUac1Hal>(); }
};

TEST_F(Uac1HalDeviceTest, HeadsetGetsItsEntitiesAndBothEngines)
{
    ASSERT_EQ(STATUS_SUCCESS, Start(host::CreateVelmaroProHeadset()));
    CUac1Hal* hal = Uac1();
    ASSERT_NE(nullptr, hal);
    EXPECT_EQ(6u, hal->GetEntityCount());
    for (ULONG id : {host::fixture::kRenderInputTerminal, host::fixture::kRenderFeatureUnit,
                     host::fixture::kRenderOutputTerminal, host::fixture::kCaptureInputTerminal,
                     host::fixture::kCaptureFeatureUnit, host::fixture::kCaptureOutputTerminal}) {
        SCOPED_TRACE(id);
        IAudioObject* entity = nullptr;
        EXPECT_EQ(STATUS_SUCCESS, hal->FindEntity(id, &entity));
    }
    IAudioObject* none = nullptr;
    EXPECT_EQ(STATUS_UNSUCCESSFUL, hal->FindEntity(99, &none));
    EXPECT_EQ(nullptr, none);

    ASSERT_EQ(2u, Hal()->GetStreamEngineCount());
    std::set<ULONG> directions;
    for (ULONG i = 0; i < 2; ++i) {
        IStreamEngine* engine = nullptr;
        ASSERT_EQ(STATUS_SUCCESS, Hal()->GetStreamEngine(i, &engine));
        directions.insert(engine->IsCapture());
    }
    EXPECT_EQ((std::set<ULONG>{0, 1}), directions);

    // No chip string: a plain device with an all-zero record, for an index past the last engine too.
    EndpointRecord record;
    memset(&record, 0xCC, sizeof(record));
    EXPECT_EQ(STATUS_SUCCESS, Hal()->GetEndpointInfo(7, &record));
    EXPECT_EQ(0u, record.FeatureMask | record.Flags | record.DeviceValue);
    PVOID callback = nullptr;
    EXPECT_EQ(STATUS_UNSUCCESSFUL, hal->GetCallbackObject(static_cast<PVOID*>(nullptr)));
    EXPECT_EQ(STATUS_SUCCESS, hal->GetCallbackObject(&callback));
    EXPECT_NE(nullptr, callback);
}

// The headset has a feature unit on both paths: no soft mute, and a capture selector only on systems before 6.0.
TEST_F(Uac1HalDeviceTest, CaptureSelectorOnlyOnOldSystems)
{
    struct Case
    {
        ULONG major, minor;
        bool selector;
    };
    for (const Case& c : {Case{10, 0, false}, Case{6, 0, false}, Case{5, 1, true}}) {
        SCOPED_TRACE(c.major);
        host::SetSystemVersion(c.major, c.minor, true);
        const NTSTATUS started = Start(host::CreateVelmaroProHeadset());
        host::SetSystemVersion(10, 0, true);
        ASSERT_EQ(STATUS_SUCCESS, started);
        CUac1Hal* hal = Uac1();
        ASSERT_NE(nullptr, hal);
        ASSERT_EQ(2u, Hal()->GetStreamEngineCount());
        for (ULONG e = 0; e < 2; ++e) {
            IStreamEngine* engine = nullptr;
            ASSERT_EQ(STATUS_SUCCESS, Hal()->GetStreamEngine(e, &engine));
            const bool capture = engine->IsCapture() != 0;
            IAudioObject* selector = nullptr;
            IAudioObject* output = nullptr;
            for (ULONG t = 0; t < engine->GetTerminalCount(); ++t) {
                IAudioObject* control = nullptr;
                ASSERT_EQ(STATUS_SUCCESS, engine->GetTerminal(t, &control));
                if (control->GetKind() == ControlKindSelector)
                    selector = control;
                if (control->GetKind() == ControlKindOutputTerminal)
                    output = control;
                PVOID dsp = nullptr;
                EXPECT_FALSE(NT_SUCCESS(control->QueryInterface(IID_IDspProcessor, &dsp)))
                    << "soft mute on a full path";
                if (dsp)
                    static_cast<IUnknown*>(dsp)->Release();
            }
            ASSERT_NE(nullptr, output);
            EXPECT_EQ(capture && c.selector, selector != nullptr);
            if (!selector)
                continue;
            // The selector sits between the feature unit and the output terminal.
            ULONG count = 1, source = 0;
            ASSERT_EQ(STATUS_SUCCESS, output->GetSourceIds(&count, &source));
            EXPECT_EQ(selector->GetId(), source);
            count = 1;
            ASSERT_EQ(STATUS_SUCCESS, selector->GetSourceIds(&count, &source));
            EXPECT_EQ(ControlsOf(hal, host::fixture::kCaptureFeatureUnit).back(), source);
            IAudioObject* same = nullptr;
            EXPECT_EQ(STATUS_SUCCESS, hal->FindAudioObject(selector->GetId(), &same));
            EXPECT_EQ(selector, same);
        }
        Unplug();
    }
}

// Only the two terminals on a path: a soft mute in the stream, and on old systems a capture selector after it.
TEST_F(Uac1HalDeviceTest, BarePathsGetASoftMute)
{
    for (bool old : {false, true}) {
        SCOPED_TRACE(old);
        host::SetSystemVersion(old ? 5 : 10, old ? 1 : 0, true);
        const NTSTATUS started = Start(CreateHeadsetWithoutFeatureUnits());
        host::SetSystemVersion(10, 0, true);
        ASSERT_EQ(STATUS_SUCCESS, started);
        CUac1Hal* hal = Uac1();
        ASSERT_NE(nullptr, hal);
        ASSERT_EQ(4u, hal->GetEntityCount());
        ASSERT_EQ(2u, Hal()->GetStreamEngineCount());
        for (ULONG e = 0; e < 2; ++e) {
            IStreamEngine* engine = nullptr;
            ASSERT_EQ(STATUS_SUCCESS, Hal()->GetStreamEngine(e, &engine));
            const bool capture = engine->IsCapture() != 0;
            SCOPED_TRACE(capture);
            IAudioObject* input = nullptr;
            IAudioObject* output = nullptr;
            IAudioObject* mute = nullptr;
            IAudioObject* selector = nullptr;
            for (ULONG t = 0; t < engine->GetTerminalCount(); ++t) {
                IAudioObject* control = nullptr;
                ASSERT_EQ(STATUS_SUCCESS, engine->GetTerminal(t, &control));
                switch (control->GetKind()) {
                case ControlKindInputTerminal:
                    input = control;
                    break;
                case ControlKindOutputTerminal:
                    output = control;
                    break;
                case ControlKindMute:
                    mute = control;
                    break;
                case ControlKindSelector:
                    selector = control;
                    break;
                default:
                    ADD_FAILURE() << control->GetKind();
                }
            }
            ASSERT_NE(nullptr, input);
            ASSERT_NE(nullptr, output);
            ASSERT_NE(nullptr, mute);
            PVOID dsp = nullptr;
            ASSERT_EQ(STATUS_SUCCESS, mute->QueryInterface(IID_IDspProcessor, &dsp));
            static_cast<IUnknown*>(dsp)->Release();
            EXPECT_EQ(capture && old, selector != nullptr);
            ULONG count = 1, source = 0;
            ASSERT_EQ(STATUS_SUCCESS, mute->GetSourceIds(&count, &source));
            EXPECT_EQ(input->GetId(), source);
            const ULONG last = selector ? selector->GetId() : mute->GetId();
            if (selector) {
                count = 1;
                ASSERT_EQ(STATUS_SUCCESS, selector->GetSourceIds(&count, &source));
                EXPECT_EQ(mute->GetId(), source);
            }
            count = 1;
            ASSERT_EQ(STATUS_SUCCESS, output->GetSourceIds(&count, &source));
            EXPECT_EQ(last, source);
            IAudioObject* registered = nullptr;
            EXPECT_EQ(STATUS_SUCCESS, hal->FindAudioObject(last, &registered));
            EXPECT_EQ(last, registered ? registered->GetId() : ~0u);
        }
        Unplug();
    }
}

// A terminal type control tells the channel controls upstream its type, now and on every later change.
TEST_F(Uac1HalDeviceTest, TerminalTypesReachTheChannelControlsUpstream)
{
    ASSERT_EQ(STATUS_SUCCESS, Start(host::CreateVelmaroProHeadset()));
    CUac1Hal* hal = Uac1();
    ASSERT_NE(nullptr, hal);
    const ULONG first = hal->GetAudioObjectCount();

    auto add = [&](CAudioObject* object) {
        object->AddRef();
        EXPECT_EQ(STATUS_SUCCESS, hal->AddAudioObject(object));
        object->Release();
    };
    // first + 99 names no object: the walk ends at the mute.
    auto* mute = new (NonPagedPoolNx, kUac1HalTag) CMuteControl(nullptr, first);
    ASSERT_EQ(STATUS_SUCCESS, mute->InitChannels(first + 99, 6));
    add(mute);
    auto* volume = new (NonPagedPoolNx, kUac1HalTag) CVolumeControl(nullptr, first + 1);
    ASSERT_EQ(STATUS_SUCCESS, volume->InitChannels(first, 6, 0, -65536 * 40, 65536));
    add(volume);
    auto* type = new (NonPagedPoolNx, kUac1HalTag) CTerminalTypeControl(nullptr, first + 2);
    ULONG types[] = {3, 6};
    ASSERT_EQ(STATUS_SUCCESS, type->InitTypes(first + 1, 2, types));
    add(type);

    ASSERT_EQ(STATUS_SUCCESS, hal->LinkTerminalTypes());
    ULONG muteChannels = 0, volumeChannels = 0;
    ASSERT_EQ(STATUS_SUCCESS, mute->GetChannelCount(&muteChannels));
    ASSERT_EQ(STATUS_SUCCESS, volume->GetChannelCount(&volumeChannels));
    EXPECT_EQ(2u, muteChannels);  // type 3 limits to two channels
    EXPECT_EQ(2u, volumeChannels);

    ASSERT_EQ(STATUS_SUCCESS, type->SelectType(6));
    ASSERT_EQ(STATUS_SUCCESS, mute->GetChannelCount(&muteChannels));
    ASSERT_EQ(STATUS_SUCCESS, volume->GetChannelCount(&volumeChannels));
    EXPECT_EQ(6u, muteChannels);
    EXPECT_EQ(6u, volumeChannels);
}

TEST_F(Uac1HalDeviceTest, StatusWordsReachTheCallbackObject)
{
    ASSERT_EQ(STATUS_SUCCESS, Start(host::CreateVelmaroProHeadset()));
    CUac1Hal* hal = Uac1();
    ASSERT_NE(nullptr, hal);
    ASSERT_EQ(STATUS_SUCCESS, Hal()->RegisterCallback(OnControlChange, nullptr, &m_registration));
    const std::vector<ULONG> render = ControlsOf(hal, host::fixture::kRenderFeatureUnit);
    const std::vector<ULONG> capture = ControlsOf(hal, host::fixture::kCaptureFeatureUnit);
    ASSERT_FALSE(render.empty());
    ASSERT_FALSE(capture.empty());

    ASSERT_EQ(STATUS_SUCCESS, Hal()->Start());
    ASSERT_TRUE(hal->HasStatusThread());
    // The thread refreshes every entity once when it starts.
    ASSERT_TRUE(host::WaitUntil([&] {
        return std::all_of(render.begin(), render.end(), [&](ULONG id) { return Changed(id); })
            && std::all_of(capture.begin(), capture.end(), [&](ULONG id) { return Changed(id); });
    }));
    host::Notify([] { g_changes.clear(); });

    // Originator 1 (an AudioStreaming interface) is ignored; originator 0 names an AudioControl entity.
    m_device->PushInData(host::fixture::kInterruptEndpoint, {0x01, host::fixture::kRenderFeatureUnit});
    m_device->PushInData(host::fixture::kInterruptEndpoint, {0x00, host::fixture::kCaptureFeatureUnit});
    ASSERT_TRUE(host::WaitUntil(
        [&] { return std::all_of(capture.begin(), capture.end(), [&](ULONG id) { return Changed(id); }); }));
    host::Notify([&] {
        for (ULONG id : render)
            EXPECT_FALSE(Changed(id)) << id;
    });

    EXPECT_EQ(STATUS_SUCCESS, Hal()->Stop());
    EXPECT_FALSE(hal->HasStatusThread());
    EXPECT_GE(m_device->PipeAbortCount(host::fixture::kInterruptEndpoint), 1u);
}

TEST_F(Uac1HalDeviceTest, ReinstallNeedsEnginesAndTouchesOnlyChangedTypes)
{
    PUNKNOWN bare = nullptr;
    ASSERT_EQ(STATUS_SUCCESS, CreateUac1Hal(&bare, nullptr, 0x7A7A, 0x4210));
    PVOID face = nullptr;
    ASSERT_EQ(STATUS_SUCCESS, bare->QueryInterface(IID_IUsbStreamingHal, &face));
    EXPECT_EQ(STATUS_UNSUCCESSFUL, static_cast<IUsbStreamingHal*>(face)->ReinstallChangedEndpoints(0));
    static_cast<IUsbStreamingHal*>(face)->Release();
    EXPECT_EQ(STATUS_INVALID_PARAMETER, bare->QueryInterface(IID_IUsbDevice, &face));
    EXPECT_EQ(nullptr, face);
    bare->Release();

    ASSERT_EQ(STATUS_SUCCESS, Start(host::CreateVelmaroProHeadset()));
    ASSERT_NE(nullptr, Uac1());
    EXPECT_EQ(STATUS_SUCCESS, Uac1()->ReinstallChangedEndpoints(0));
    EXPECT_EQ(STATUS_UNSUCCESSFUL, Hal()->GetEndpointInfo(0, nullptr));
}

// A failed status transfer ends the thread on its own; Stop must still find it gone and not wait for ever.
TEST_F(Uac1HalDeviceTest, FailedStatusTransferEndsTheThreadQuietly)
{
    ASSERT_EQ(STATUS_SUCCESS, Start(host::CreateVelmaroProHeadset()));
    m_device->HaltEndpoint(host::fixture::kInterruptEndpoint);
    ASSERT_EQ(STATUS_SUCCESS, Hal()->Start());
    ASSERT_TRUE(Uac1()->HasStatusThread());
    EXPECT_EQ(STATUS_SUCCESS, Hal()->Stop());
    EXPECT_FALSE(Uac1()->HasStatusThread());
}

// A reset that finds the port empty leaves the device not ready, so it refuses the thread's ABORT_PIPE: Stop
// waited for ever on a transfer nobody would end.
TEST_F(Uac1HalDeviceTest, StopAfterTheDeviceWentNotReadyEndsTheStatusThread)
{
    ASSERT_EQ(STATUS_SUCCESS, Start(host::CreateVelmaroProHeadset()));
    ASSERT_EQ(STATUS_SUCCESS, Hal()->RegisterCallback(OnControlChange, nullptr, &m_registration));
    ASSERT_EQ(STATUS_SUCCESS, Hal()->Start());
    ASSERT_TRUE(Uac1()->HasStatusThread());
    // The thread refreshes the entities once its transfer is on the bus.
    ASSERT_TRUE(host::WaitUntil([] { return !g_changes.empty(); }));
    PVOID face = nullptr;
    ASSERT_EQ(STATUS_SUCCESS, Hal()->QueryInterface(IID_IUsbDevice, &face));
    auto* usb = static_cast<IUsbDevice*>(face);
    m_device->QueuePortStatus(STATUS_SUCCESS, 0);
    EXPECT_TRUE(usb->ResetPort());
    usb->Release();

    EXPECT_TRUE(StopsPromptly());
    EXPECT_FALSE(Uac1()->HasStatusThread());
    EXPECT_EQ(0u, m_device->PendingRequests());
    EXPECT_EQ(0u, m_device->PipeAbortCount(host::fixture::kInterruptEndpoint));
}

// A port reset started by a stream engine cancels the status pipe's pending interrupt IN. The status thread
// ends on that failed transfer (it sends no ABORT_PIPE); the power cycle that follows the reset starts a new
// one, which Stop ends promptly with nothing left on the bus.
TEST_F(Uac1HalDeviceTest, PortResetEndsTheStatusThreadAndThePowerCycleStartsAnother)
{
    ASSERT_EQ(STATUS_SUCCESS, Start(host::CreateVelmaroProHeadset()));
    ASSERT_EQ(STATUS_SUCCESS, Hal()->RegisterCallback(OnControlChange, nullptr, &m_registration));
    ASSERT_EQ(STATUS_SUCCESS, Hal()->Start());
    ASSERT_TRUE(Uac1()->HasStatusThread());
    ASSERT_TRUE(host::WaitUntil([] { return !g_changes.empty(); }));
    CRef<IUsbDevice> usb;
    ASSERT_EQ(STATUS_SUCCESS, Hal()->QueryInterface(IID_IUsbDevice, usb.OutVoid()));
    // As the render engine's recovery finds it: the port answers only the second time, still connected.
    m_device->QueuePortStatus(STATUS_NO_SUCH_DEVICE, 0);
    m_device->QueuePortStatus(STATUS_SUCCESS, USBD_PORT_CONNECTED);
    EXPECT_FALSE(usb->ResetPort());
    usb.Reset();
    EXPECT_EQ(1u, m_device->ResetPortCount());
    EXPECT_EQ(0u, m_device->PipeAbortCount(host::fixture::kInterruptEndpoint));
    EXPECT_TRUE(Uac1()->HasStatusThread());

    EXPECT_TRUE(StopsPromptly());
    EXPECT_FALSE(Uac1()->HasStatusThread());
    EXPECT_EQ(0u, m_device->PendingRequests());
    // Only the new thread's transfer was aborted.
    EXPECT_EQ(1u, m_device->PipeAbortCount(host::fixture::kInterruptEndpoint));
}

TEST_F(Uac1HalDeviceTest, LeavingD0StopsTheStatusThreadAndReturningStartsIt)
{
    ASSERT_EQ(STATUS_SUCCESS, Start(host::CreateVelmaroProHeadset()));
    // The HAL's own power face; it starts in D0.
    IAdapterPowerManagement* power = Uac1();
    POWER_STATE state;
    state.DeviceState = PowerDeviceD3;
    power->PowerChangeState(state);
    EXPECT_FALSE(Uac1()->HasStatusThread());
    state.DeviceState = static_cast<DEVICE_POWER_STATE>(7);
    power->PowerChangeState(state);
    EXPECT_FALSE(Uac1()->HasStatusThread());
    state.DeviceState = PowerDeviceD0;
    power->PowerChangeState(state);
    EXPECT_TRUE(Uac1()->HasStatusThread());
    EXPECT_EQ(STATUS_SUCCESS, Hal()->Stop());
}

TEST_F(Uac1HalDeviceTest, AudioClass20DeviceWaitsForItsOwnHal)
{
    EXPECT_EQ(STATUS_NOT_SUPPORTED, Start(host::CreateUac2Device(host::VelmaroProHeadsetOptions())));
}

TEST_F(Uac1HalDeviceTest, NoStatusThreadWithoutTheInterruptEndpoint)
{
    host::AudioFixtureOptions options = host::VelmaroProHeadsetOptions();
    options.interruptEndpoint = false;
    ASSERT_EQ(STATUS_SUCCESS, Start(host::CreateUac1Device(options)));
    CUac1Hal* hal = Uac1();
    ASSERT_NE(nullptr, hal);
    EXPECT_EQ(STATUS_SUCCESS, Hal()->Start());
    EXPECT_FALSE(hal->HasStatusThread());
    EXPECT_EQ(STATUS_SUCCESS, Hal()->Stop());
}

TEST_F(Uac1HalDeviceTest, ChipStringsPickTheIdentification)
{
    struct Case
    {
        std::u16string string;
        bool ok;
    };
    // "7348" and "RSA1" "30" ask registers the simulated device does not answer: the failure ends the build.
    const Case cases[] = {{u"RSA132", true}, {u"ABCD", true}, {u"RSA130", false}, {u"7348", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.string.begin(), c.string.end()));
        host::AudioFixtureOptions options = host::VelmaroProHeadsetOptions();
        options.extraStrings[kChipStringFallbackIndex] = c.string;
        EXPECT_EQ(c.ok, NT_SUCCESS(Start(host::CreateUac1Device(options))));
        Unplug();
    }
}

}  // namespace
