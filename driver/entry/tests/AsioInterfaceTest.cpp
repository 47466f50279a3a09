// The private ASIO interface end to end: a user process opens it on a simulated Audio Class 1.0 device whose
// chip offers ASIO, makes the channel buffers, streams, goes through D3 and back, stops and closes; ownership,
// the held stop, the clean-up and hostile requests.
#include "driver/core/AsioPrivate.h"
#include "driver/core/AudioHal.h"
#include "driver/core/CreateHal.h"
#include "driver/core/CyclicStreamEngine.h"
#include "driver/core/DeviceExtension.h"
#include "driver/entry/DriverEntry.h"
#include "driver/host/UserIo.h"
#include "driver/host/ks/PnpManager.h"
#include "driver/host/testing/HostTest.h"
#include "driver/host/usb/AudioFixtures.h"
#include "driver/host/usb/SimUsbStack.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

const ULONG kRenderRing = 48000 * 4 * 40 / 1000;   // stereo 16-bit, 40 ms
const ULONG kCaptureRing = 48000 * 2 * 40 / 1000;  // mono 16-bit
const std::u16string kSettingsKey = u"\\Registry\\Machine\\SYSTEM\\CurrentControlSet\\Control\\Class\\"
                                    u"{4d36e96c-e325-11ce-bfc1-08002be10318}\\0000\\Settings";

ULONG Get32(const std::vector<UCHAR>& bytes, size_t offset)
{
    ULONG value = 0;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

ULONGLONG Get64(const std::vector<UCHAR>& bytes, size_t offset)
{
    ULONGLONG value = 0;
    std::memcpy(&value, bytes.data() + offset, 8);
    return value;
}

std::vector<UCHAR> Words(std::initializer_list<ULONG> words)
{
    std::vector<UCHAR> bytes(words.size() * 4);
    size_t at = 0;
    for (ULONG w : words) {
        std::memcpy(bytes.data() + at, &w, 4);
        at += 4;
    }
    return bytes;
}

SHORT Sine(ULONG frame, unsigned channel)
{
    return static_cast<SHORT>(std::lround(16000.0 * std::sin(2 * M_PI * 1000.0 * frame / 48000.0 + channel)));
}

// A wave client on the render engine: counts the notices that make it current.
struct WaveClient
{
    CyclicClient* self = nullptr;
    LONG current = 0;
    static void OnNotice(PVOID context, PVOID argument, PVOID)
    {
        auto* wave = static_cast<WaveClient*>(context);
        auto* notice = static_cast<CyclicNotice*>(argument);
        if (notice->Client == wave->self && notice->Kind == CyclicNoticeCurrent)
            InterlockedIncrement(&wave->current);
    }
};

class AsioInterfaceTest : public host::HostTest
{
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        Build(host::AudioFixtureOptions());
    }

    // Plugs and starts the device with the chip string "RSA130" (A 0x0E, B 0); settings are written first.
    void Build(host::AudioFixtureOptions options, const std::vector<std::pair<std::u16string, ULONG>>& settings = {})
    {
        m_pnp.reset();
        m_stack.reset();
        m_device.reset();
        host::ResetRegistry();
        for (const auto& [name, value] : settings)
            host::WriteRegistryValue(kSettingsKey, name, REG_BINARY, &value, sizeof(value));
        options.extraStrings[kChipStringIndex] = u"RSA130";
        m_device = host::CreateUac1Device(options);
        m_device->Script({0xC3, 0x00, 0x001A, -1}, host::ControlReply::Value({0x0E}));
        m_device->Script({0xC3, 0x00, 0x0020, -1}, host::ControlReply::Value({0x00}));
        m_device->SetSignal(host::fixture::kCaptureEndpoint, m_signal);
        m_stack = std::make_unique<host::CSimUsbStack>(*m_device);
        m_stack->FollowClock(true);
        m_pnp = std::make_unique<host::CPnpManager>(DriverEntry);
        ASSERT_EQ(STATUS_SUCCESS, m_pnp->Load());
        ASSERT_EQ(STATUS_SUCCESS, m_pnp->AddDevice(*m_stack));
        ASSERT_EQ(STATUS_SUCCESS, m_pnp->Start());
        std::vector<host::InterfaceState> states = host::DeviceInterfaces(GUID_ASIO_PRIVATE_INTERFACE);
        ASSERT_EQ(states.size(), 1u);
        ASSERT_TRUE(states[0].enabled);
        m_link = states[0].link;
    }

    ULONG Setting(const std::u16string& name)
    {
        host::RegistryValue value;
        if (!host::ReadRegistryValue(kSettingsKey, name, &value) || value.data.size() != 4)
            return 0xFFFFFFFF;
        return Get32(value.data, 0);
    }

    void TearDown() override
    {
        // A wave client a test left open goes before its engine calls it again.
        if (m_waveEngine && m_wave.self)
            m_waveEngine->CloseClient(m_wave.self->Registration);
        m_waveEngine.Reset();
        m_pnp.reset();
        m_stack.reset();
        m_device.reset();
        HostTest::TearDown();
    }

    HANDLE Open(host::UserProcess& process)
    {
        HANDLE file = nullptr;
        EXPECT_EQ(STATUS_SUCCESS, host::OpenFile(process, m_link, &file));
        return file;
    }

    // One request; *out is resized to outLength and holds what came back.
    NTSTATUS Ioctl(host::UserProcess& process, HANDLE file, ULONG code, const std::vector<UCHAR>& in,
                   std::vector<UCHAR>* out = nullptr, ULONG outLength = 0, ULONG_PTR* information = nullptr)
    {
        std::vector<UCHAR> local;
        std::vector<UCHAR>& output = out ? *out : local;
        output.assign(outLength, 0);
        return host::DeviceIoControl(process, file, code, in.empty() ? nullptr : in.data(),
                                     static_cast<ULONG>(in.size()), output.empty() ? nullptr : output.data(), outLength,
                                     information);
    }

    std::vector<UCHAR> HandleBytes(host::UserProcess& process, HANDLE handle)
    {
        std::vector<UCHAR> bytes(process.Is32bit() ? 4 : 8);
        std::memcpy(bytes.data(), &handle, bytes.size());
        return bytes;
    }

    // CREATE_BUFFERS for stereo render (output channels 0 and 1) and mono capture at 48 kHz; the records.
    NTSTATUS CreateBuffers(host::UserProcess& process, HANDLE file, std::vector<AsioChannelHeader*>* records,
                           ULONG frames = 480)
    {
        std::vector<UCHAR> out;
        ULONG_PTR information = 0;
        const ULONG width = process.Is32bit() ? 4 : 8;
        NTSTATUS status = Ioctl(process, file, IOCTL_ASIO_CREATE_BUFFERS, Words({0, 3, frames, 0, 0, 0, 1, 1, 0}), &out,
                                2 * width, &information);
        if (!NT_SUCCESS(status))
            return status;
        EXPECT_EQ(information, 2 * width);
        records->clear();
        for (ULONG i = 0; i < 2; ++i) {
            ULONGLONG address = 0;
            std::memcpy(&address, out.data() + i * width, width);
            records->push_back(static_cast<AsioChannelHeader*>(process.Resolve(static_cast<ULONG_PTR>(address), 40)));
            EXPECT_NE(records->back(), nullptr) << i;
        }
        return status;
    }

    // The device's render stream engine as an engine client sees it.
    // ... and its first format.
    void RenderEngine(CRef<ICyclicControl>& cyclic, PWAVEFORMATEXTENSIBLE format)
    {
        IAudioHal* hal = GetDriverExtension(m_pnp->Top())->Adapter;
        IStreamEngine* engine = nullptr;
        for (ULONG i = 0; i < hal->GetStreamEngineCount(); ++i)
            if (NT_SUCCESS(hal->GetStreamEngine(i, &engine)) && !engine->IsCapture()) {
                QueryFace(engine, IID_ICyclicControl, cyclic);
                engine->GetFormat(0, format);
            }
    }

    NTSTATUS SetPower(DEVICE_POWER_STATE state)
    {
        return host::SendIrpAndWait(m_pnp->Top(), [state](PIO_STACK_LOCATION stack) {
            stack->MajorFunction = IRP_MJ_POWER;
            stack->MinorFunction = IRP_MN_SET_POWER;
            stack->Parameters.Power.Type = DevicePowerState;
            stack->Parameters.Power.State.DeviceState = state;
        });
    }

    host::SimSignal m_signal;
    WaveClient m_wave;
    CRef<ICyclicControl> m_waveEngine;
    std::unique_ptr<host::CSimUsbDevice> m_device;
    std::unique_ptr<host::CSimUsbStack> m_stack;
    std::unique_ptr<host::CPnpManager> m_pnp;
    std::u16string m_link;
};

TEST_F(AsioInterfaceTest, StreamsThroughPowerChangesStopsAndLeavesNothingBehind)
{
    // A wave stream runs first; ASIO takes the endpoint over and gives it back.
    CRef<ICyclicControl>& render = m_waveEngine;
    WAVEFORMATEXTENSIBLE stereo = {};
    RenderEngine(render, &stereo);
    ASSERT_TRUE(render);
    ASSERT_EQ(stereo.Format.nChannels, 2);
    WaveClient& wave = m_wave;
    ASSERT_EQ(STATUS_SUCCESS,
              render->OpenClient(CyclicClientWave, &stereo, 10, 4, WaveClient::OnNotice, &wave, &wave.self));
    ULONG length = 0, start = 0;
    ASSERT_EQ(STATUS_SUCCESS, render->AllocateClient(wave.self->Registration, &length, &start));
    ASSERT_EQ(STATUS_SUCCESS, render->AttachBuffer(wave.self->Registration, start + 5, &length, nullptr));
    host::AdvanceTimeMs(30);

    host::UserProcess client;
    HANDLE file = Open(client);
    std::vector<UCHAR> channels;
    ASSERT_EQ(STATUS_SUCCESS, Ioctl(client, file, IOCTL_ASIO_GET_CHANNELS, {}, &channels, 16));
    EXPECT_EQ(std::vector<ULONG>({Get32(channels, 0), Get32(channels, 4), Get32(channels, 8), Get32(channels, 12)}),
              std::vector<ULONG>({2, 2, 1, 0}));

    std::vector<AsioChannelHeader*> records;
    ASSERT_EQ(STATUS_SUCCESS, CreateBuffers(client, file, &records));
    AsioChannelHeader* out = records[0];
    AsioChannelHeader* in = records[1];
    EXPECT_EQ(client.MappingCount(), 2u);
    EXPECT_EQ(out->RingSize, kRenderRing);
    EXPECT_EQ(in->RingSize, kCaptureRing);
    EXPECT_EQ(std::vector<ULONG>({out->Selected, out->Input, out->Channels, out->Notify}),
              std::vector<ULONG>({1, 0, 2, 0}));
    EXPECT_EQ(std::vector<ULONG>({in->Selected, in->Input, in->Channels, in->Notify}),
              std::vector<ULONG>({1, 1, 1, 1}));
    // Whole pages, zeroed past the ring.
    auto* renderRing = reinterpret_cast<SHORT*>(reinterpret_cast<PUCHAR>(out) + 40);
    auto* captureRing = reinterpret_cast<SHORT*>(reinterpret_cast<PUCHAR>(in) + 40);
    ASSERT_NE(client.Resolve(reinterpret_cast<ULONG_PTR>(out), 8192), nullptr);

    // The sine fills the ring ahead of the published copy position (40 whole periods: it wraps seamlessly).
    for (ULONG frame = 0; frame < kRenderRing / 4; ++frame)
        for (unsigned c = 0; c < 2; ++c)
            renderRing[frame * 2 + c] = Sine(frame, c);
    HANDLE event = client.CreateEvent(NotificationEvent);
    auto* switchEvent = static_cast<PKEVENT>(client.ObjectOf(event));
    m_device->ClearOutRecord(host::fixture::kRenderEndpoint);
    ASSERT_EQ(STATUS_SUCCESS, Ioctl(client, file, IOCTL_ASIO_START, HandleBytes(client, event)));
    EXPECT_EQ(out->CopyPosition, 0u);
    EXPECT_EQ(out->Latency, 2u * 2 * 4 * 2 * 48);

    // One set per completed transfer of the notifying capture ring (2 ms each): stepping 1 ms sees each.
    ULONG sets = 0;
    for (int ms = 0; ms < 100; ++ms) {
        host::AdvanceTimeMs(1);
        if (KeReadStateEvent(switchEvent)) {
            ++sets;
            KeClearEvent(switchEvent);
        }
    }
    EXPECT_GT(in->Ticks, 40u);
    EXPECT_EQ(sets, in->Ticks);

    // What reached the endpoint after the ASIO stream began is the ring, in order.
    host::SimOutRecord record = m_device->OutRecord(host::fixture::kRenderEndpoint);
    const auto* sent = reinterpret_cast<const SHORT*>(record.bytes.data());
    const size_t sentFrames = record.bytes.size() / 4;
    ASSERT_GT(sentFrames, 2000u);
    size_t first = 0;
    while (first < sentFrames && sent[first * 2] == 0 && sent[first * 2 + 1] == 0)
        ++first;  // the wave stream's silence
    ASSERT_LT(first + 1920, sentFrames);
    for (size_t f = first; f < sentFrames; ++f) {
        ASSERT_EQ(sent[f * 2], Sine(static_cast<ULONG>((f - first) % 1920), 0)) << f;
        ASSERT_EQ(sent[f * 2 + 1], Sine(static_cast<ULONG>((f - first) % 1920), 1)) << f;
    }
    // The capture ring holds the microphone's signal, frame after frame.
    LONG offset = -1;
    for (LONG candidate = 0; candidate < 48 && offset < 0; ++candidate)
        if (captureRing[0] == host::SimSignalSample(m_signal, candidate, 0)
            && captureRing[1] == host::SimSignalSample(m_signal, candidate + 1, 0)
            && captureRing[2] == host::SimSignalSample(m_signal, candidate + 2, 0))
            offset = candidate;
    ASSERT_GE(offset, 0);
    for (ULONG f = 0; f < 1000; ++f)
        ASSERT_EQ(captureRing[f], host::SimSignalSample(m_signal, offset + f, 0)) << f;

    // D3 suspends the streams, D0 restarts them.
    ASSERT_EQ(STATUS_SUCCESS, SetPower(PowerDeviceD3));
    host::AdvanceTimeMs(20);
    const ULONG suspendedTicks = in->Ticks;
    host::AdvanceTimeMs(50);
    EXPECT_EQ(in->Ticks, suspendedTicks);
    ASSERT_EQ(STATUS_SUCCESS, SetPower(PowerDeviceD0));
    host::AdvanceTimeMs(50);
    EXPECT_GT(in->Ticks, 10u);
    EXPECT_LT(in->Ticks, suspendedTicks);  // the channels started over

    // STOP zeroes the rings, and the wave stream is current again.
    const LONG waveCurrent = wave.current;
    ASSERT_EQ(STATUS_SUCCESS, Ioctl(client, file, IOCTL_ASIO_STOP, {}));
    EXPECT_EQ(std::vector<SHORT>(renderRing, renderRing + kRenderRing / 2), std::vector<SHORT>(kRenderRing / 2, 0));
    EXPECT_EQ(std::vector<SHORT>(captureRing, captureRing + kCaptureRing / 2), std::vector<SHORT>(kCaptureRing / 2, 0));
    host::AdvanceTimeMs(30);
    EXPECT_GT(wave.current, waveCurrent);

    // Closing leaves nothing: no mapping, no handle of the process, the event freed with its handle.
    ASSERT_EQ(STATUS_SUCCESS, host::CloseFile(client, file));
    EXPECT_EQ(client.MappingCount(), 0u);
    client.CloseHandle(event);
    EXPECT_TRUE(host::HandlesOf(client.Process()).empty());
    render->DetachBuffer(wave.self->Registration, nullptr);
    render->ReleaseClient(wave.self->Registration);
    render->CloseClient(wave.self->Registration);
    wave.self = nullptr;
}

TEST_F(AsioInterfaceTest, OwnerOnlyBuffersAndAStopHeldAcrossD3)
{
    host::UserProcess first;
    host::UserProcess second;
    HANDLE owner = Open(first);
    HANDLE other = Open(second);
    std::vector<AsioChannelHeader*> records;
    ASSERT_EQ(STATUS_SUCCESS, CreateBuffers(first, owner, &records));
    EXPECT_EQ(STATUS_INVALID_PARAMETER, CreateBuffers(second, other, &records));
    HANDLE otherEvent = second.CreateEvent(NotificationEvent);
    EXPECT_EQ(STATUS_INVALID_PARAMETER, Ioctl(second, other, IOCTL_ASIO_START, HandleBytes(second, otherEvent)));
    EXPECT_EQ(STATUS_INVALID_PARAMETER, Ioctl(second, other, IOCTL_ASIO_STOP, {}));
    EXPECT_EQ(STATUS_INVALID_PARAMETER, Ioctl(second, other, IOCTL_ASIO_DISPOSE_BUFFERS, {}));
    std::vector<UCHAR> value;
    ASSERT_EQ(STATUS_SUCCESS, Ioctl(second, other, IOCTL_ASIO_GET_SAMPLE_RATE, {}, &value, 4));
    EXPECT_EQ(Get32(value, 0), 48000u);
    ASSERT_EQ(STATUS_SUCCESS, Ioctl(second, other, IOCTL_ASIO_GET_OWNER, {}, &value, 4));
    EXPECT_EQ(Get32(value, 0), 1u);
    // The owner cannot make a second set.
    EXPECT_EQ(STATUS_INVALID_PARAMETER, CreateBuffers(first, owner, &records));

    HANDLE event = first.CreateEvent(NotificationEvent);
    ASSERT_EQ(STATUS_SUCCESS, Ioctl(first, owner, IOCTL_ASIO_START, HandleBytes(first, event)));
    EXPECT_EQ(STATUS_INVALID_PARAMETER, Ioctl(first, owner, IOCTL_ASIO_START, HandleBytes(first, event)));
    host::AdvanceTimeMs(20);
    ASSERT_EQ(STATUS_SUCCESS, SetPower(PowerDeviceD3));
    {
        host::OverlappedIo held;
        EXPECT_EQ(STATUS_PENDING,
                  host::DeviceIoControlOverlapped(first, owner, IOCTL_ASIO_STOP, nullptr, 0, nullptr, 0, &held));
        EXPECT_EQ(STATUS_INVALID_PARAMETER, Ioctl(first, owner, IOCTL_ASIO_STOP, {}));
        EXPECT_FALSE(held.Wait(50));
        ASSERT_EQ(STATUS_SUCCESS, SetPower(PowerDeviceD0));
        ASSERT_TRUE(held.Wait(10));
        EXPECT_EQ(held.Status(), STATUS_SUCCESS);
    }
    // A stop without a start has nothing to stop.
    EXPECT_EQ(STATUS_INVALID_PARAMETER, Ioctl(first, owner, IOCTL_ASIO_STOP, {}));

    // Held again, then the owner's process ends: the stop is cancelled, the buffers go in the clean-up.
    ASSERT_EQ(STATUS_SUCCESS, Ioctl(first, owner, IOCTL_ASIO_START, HandleBytes(first, event)));
    ASSERT_EQ(STATUS_SUCCESS, SetPower(PowerDeviceD3));
    host::OverlappedIo held;
    EXPECT_EQ(STATUS_PENDING,
              host::DeviceIoControlOverlapped(first, owner, IOCTL_ASIO_STOP, nullptr, 0, nullptr, 0, &held));
    first.End();
    ASSERT_TRUE(held.Done());
    EXPECT_EQ(held.Status(), STATUS_CANCELLED);
    ASSERT_EQ(STATUS_SUCCESS, SetPower(PowerDeviceD0));
    // The other client may own buffers now.
    ASSERT_EQ(STATUS_SUCCESS, CreateBuffers(second, other, &records));
    EXPECT_EQ(STATUS_SUCCESS, host::CloseFile(second, other));
}

// The engines stop before the event leaves the client: ticks at DISPATCH_LEVEL never set a freed event,
// although the client closed its handle while streaming. A 32-bit client gets 4-byte addresses below 4 GB.
TEST_F(AsioInterfaceTest, StopWhileTicksRunAfterTheEventHandleWentAndThe32bitPaths)
{
    for (bool is32bit : {false, true}) {
        SCOPED_TRACE(is32bit);
        host::UserProcess client(is32bit);
        HANDLE file = Open(client);
        std::vector<AsioChannelHeader*> records;
        ASSERT_EQ(STATUS_SUCCESS, CreateBuffers(client, file, &records));
        HANDLE event = client.CreateEvent(NotificationEvent);
        ASSERT_EQ(STATUS_SUCCESS, Ioctl(client, file, IOCTL_ASIO_START, HandleBytes(client, event)));
        host::AdvanceTimeMs(20);
        client.CloseHandle(event);
        host::AdvanceTimeMs(20);
        EXPECT_GT(records[1]->Ticks, 10u);
        ASSERT_EQ(STATUS_SUCCESS, Ioctl(client, file, IOCTL_ASIO_STOP, {}));
        host::AdvanceTimeMs(20);
        EXPECT_EQ(STATUS_SUCCESS, host::CloseFile(client, file));
    }
}

// A start after the sample type changed refuses the buffers made for the old one; new buffers stream.
TEST_F(AsioInterfaceTest, StartAfterTheSampleTypeChangedIsRefused)
{
    host::UserProcess client;
    HANDLE file = Open(client);
    std::vector<AsioChannelHeader*> records;
    ASSERT_EQ(STATUS_SUCCESS, CreateBuffers(client, file, &records));
    ASSERT_EQ(STATUS_SUCCESS, Ioctl(client, file, IOCTL_ASIO_SET_BIT_DEPTH, Words({27})));
    HANDLE event = client.CreateEvent(NotificationEvent);
    EXPECT_EQ(STATUS_NO_MATCH, Ioctl(client, file, IOCTL_ASIO_START, HandleBytes(client, event)));
    host::AdvanceTimeMs(20);
    EXPECT_EQ(records[1]->Ticks, 0u);
    ASSERT_EQ(STATUS_SUCCESS, Ioctl(client, file, IOCTL_ASIO_SET_BIT_DEPTH, Words({16})));
    EXPECT_EQ(STATUS_SUCCESS, Ioctl(client, file, IOCTL_ASIO_START, HandleBytes(client, event)));
    host::AdvanceTimeMs(20);
    EXPECT_GT(records[1]->Ticks, 0u);
    EXPECT_EQ(STATUS_SUCCESS, host::CloseFile(client, file));
}

// Hostile requests: each fails with a clear status and changes nothing; header writes while streaming move no
// byte outside a ring (ASan) and stop nothing.
TEST_F(AsioInterfaceTest, HostileRequestsChangeNothing)
{
    host::UserProcess client;
    host::UserProcess stranger;
    HANDLE file = Open(client);
    struct Create
    {
        std::vector<UCHAR> input;
        ULONG outLength;
        NTSTATUS status;
    } creates[] = {
        {std::vector<UCHAR>(1, 0), 16, STATUS_INVALID_PARAMETER},
        {std::vector<UCHAR>(11, 0), 16, STATUS_INVALID_PARAMETER},
        {Words({0, 0x20000000, 480}), 16, STATUS_INVALID_PARAMETER},
        {Words({0, 0xFFFFFFFF, 480, 0, 0}), 16, STATUS_INVALID_PARAMETER},
        {Words({0, 1, 480, 0, 0}), 8, STATUS_INVALID_PARAMETER},  // two ASIO endpoints want 16 bytes
        {Words({0, 1, 480, 0, 0}), 24, STATUS_INVALID_PARAMETER},
    };
    for (const Create& c : creates) {
        SCOPED_TRACE(testing::Message() << c.input.size() << " " << c.outLength);
        std::vector<UCHAR> out;
        EXPECT_EQ(c.status, Ioctl(client, file, IOCTL_ASIO_CREATE_BUFFERS, c.input, &out, c.outLength));
        EXPECT_EQ(client.MappingCount(), 0u);
        std::vector<UCHAR> owner;
        ASSERT_EQ(STATUS_SUCCESS, Ioctl(client, file, IOCTL_ASIO_GET_OWNER, {}, &owner, 4));
        EXPECT_EQ(Get32(owner, 0), 0u);
    }
    // Channels beyond the endpoints select nothing: there is nothing to start.
    std::vector<UCHAR> out;
    ASSERT_EQ(STATUS_SUCCESS, Ioctl(client, file, IOCTL_ASIO_CREATE_BUFFERS, Words({0, 2, 480, 0, 7, 1, 9}), &out, 16));
    HANDLE event = client.CreateEvent(NotificationEvent);
    EXPECT_EQ(STATUS_INVALID_PARAMETER, Ioctl(client, file, IOCTL_ASIO_START, HandleBytes(client, event)));
    ASSERT_EQ(STATUS_SUCCESS, Ioctl(client, file, IOCTL_ASIO_STOP, {}));  // the kept event
    ASSERT_EQ(STATUS_SUCCESS, Ioctl(client, file, IOCTL_ASIO_DISPOSE_BUFFERS, {}));
    EXPECT_EQ(client.MappingCount(), 0u);

    std::vector<AsioChannelHeader*> records;
    ASSERT_EQ(STATUS_SUCCESS, CreateBuffers(client, file, &records));
    HANDLE kernel = host::CreateEventHandle(NotificationEvent, FALSE);
    struct Handle
    {
        HANDLE handle;
        NTSTATUS status;
    } handles[] = {
        {nullptr, STATUS_INVALID_HANDLE},
        {kernel, STATUS_INVALID_HANDLE},
        {file, STATUS_OBJECT_TYPE_MISMATCH},
        {stranger.CreateEvent(NotificationEvent), STATUS_INVALID_HANDLE},
        {client.CreateEvent(NotificationEvent, SYNCHRONIZE), STATUS_ACCESS_DENIED},
    };
    for (const Handle& h : handles) {
        EXPECT_EQ(h.status, Ioctl(client, file, IOCTL_ASIO_SET_NOTIFY_EVENT, HandleBytes(client, h.handle)));
        EXPECT_EQ(h.status, Ioctl(client, file, IOCTL_ASIO_START, HandleBytes(client, h.handle)));
    }
    ZwClose(kernel);
    host::AdvanceTimeMs(10);
    EXPECT_EQ(records[1]->Ticks, 0u);

    // The kernel keeps its own ring size and positions: what the client writes into the header is not read.
    ASSERT_EQ(STATUS_SUCCESS, Ioctl(client, file, IOCTL_ASIO_START, HandleBytes(client, event)));
    host::AdvanceTimeMs(10);
    for (AsioChannelHeader* header : records) {
        header->RingSize = 0x7FFFFFFF;
        header->CopyPosition = 0x7FFFFF00;
        header->Channels = 64;
    }
    host::AdvanceTimeMs(50);
    EXPECT_LT(records[0]->CopyPosition, kRenderRing);
    EXPECT_LT(records[1]->CopyPosition, kCaptureRing);
    EXPECT_GT(records[1]->Ticks, 20u);
    EXPECT_EQ(STATUS_SUCCESS, host::CloseFile(client, file));
    EXPECT_EQ(client.MappingCount(), 0u);
}

TEST_F(AsioInterfaceTest, NamesChannelsAndSettings)
{
    struct Name
    {
        std::u16string product;
        ULONG length;
        NTSTATUS status;
        ULONG_PTR information;
        std::string text;
    } names[] = {
        {u"Headset   ", 0, STATUS_BUFFER_OVERFLOW, 8, ""},  // a size query: the trailing blanks are cut
        {u"Headset   ", 8, STATUS_SUCCESS, 8, "Headset"},
        {u"Headset   ", 5, STATUS_BUFFER_TOO_SMALL, 0, ""},
        {u"", 10, STATUS_SUCCESS, 1, ""},  // an empty product string is an empty name
    };
    for (const Name& n : names) {
        SCOPED_TRACE(testing::Message() << n.length);
        host::AudioFixtureOptions options;
        options.product = n.product;
        Build(options, {{u"ASIOMLDataLatency", 9}});
        host::UserProcess client;
        HANDLE file = Open(client);
        std::vector<UCHAR> out;
        ULONG_PTR information = 99;
        EXPECT_EQ(n.status, Ioctl(client, file, IOCTL_ASIO_GET_DEVICE_NAME, {}, &out, n.length, &information));
        EXPECT_EQ(information, n.information);
        if (!n.text.empty()) {
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.data())), n.text);
        }
        // A stored index the table does not have is the default one.
        ASSERT_EQ(STATUS_SUCCESS, Ioctl(client, file, IOCTL_ASIO_GET_LATENCY_TABLE, {}, &out, 40));
        EXPECT_EQ(Get32(out, 0), 4u);
        host::CloseFile(client, file);
    }

    host::UserProcess client;
    HANDLE file = Open(client);
    struct Info
    {
        ULONG channel, input;
        NTSTATUS status;
        std::string name;
    } infos[] = {{1, 0, STATUS_SUCCESS, "HPOut00_01 ch"},
                 {0, 1, STATUS_SUCCESS, "MicIn00_00 ch"},
                 {1, 1, STATUS_INVALID_PARAMETER, ""},
                 {2, 0, STATUS_INVALID_PARAMETER, ""}};
    for (const Info& i : infos) {
        SCOPED_TRACE(testing::Message() << i.channel << " " << i.input);
        std::vector<UCHAR> record = Words({i.channel, i.input, 7, 7, 7});
        record.resize(52, 0);
        std::vector<UCHAR> out(52);
        ULONG_PTR information = 0;
        EXPECT_EQ(i.status,
                  host::DeviceIoControl(client, file, IOCTL_ASIO_GET_CHANNEL_INFO, record.data(), 52, out.data(), 52,
                                        &information));
        if (NT_SUCCESS(i.status)) {
            EXPECT_EQ(information, 52u);
            EXPECT_EQ(Get32(out, 8), 0u);   // no owner
            EXPECT_EQ(Get32(out, 12), 0u);  // group
            EXPECT_EQ(Get32(out, 16), 16u);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.data()) + 20), i.name);
        }
    }
    // The sample types every endpoint carries, and the size query.
    std::vector<UCHAR> out;
    ULONG_PTR information = 0;
    EXPECT_EQ(STATUS_BUFFER_OVERFLOW, Ioctl(client, file, IOCTL_ASIO_GET_SAMPLE_RATES, {}, &out, 0, &information));
    EXPECT_EQ(information, 12u);
    ASSERT_EQ(STATUS_SUCCESS, Ioctl(client, file, IOCTL_ASIO_GET_SAMPLE_RATES, {}, &out, 12, &information));
    EXPECT_EQ(std::vector<ULONG>({Get32(out, 0), Get32(out, 4), Get32(out, 8)}), std::vector<ULONG>({16, 1, 16}));

    // The three writes: latency, rate and, at the close, the sample type asked for last.
    HANDLE notify = client.CreateEvent(NotificationEvent);
    ASSERT_EQ(STATUS_SUCCESS, Ioctl(client, file, IOCTL_ASIO_SET_NOTIFY_EVENT, HandleBytes(client, notify)));
    EXPECT_EQ(STATUS_INVALID_PARAMETER, Ioctl(client, file, IOCTL_ASIO_SET_LATENCY, Words({8}), &out, 8));
    ASSERT_EQ(STATUS_SUCCESS, Ioctl(client, file, IOCTL_ASIO_SET_LATENCY, Words({2}), &out, 8, &information));
    EXPECT_EQ(information, 8u);
    EXPECT_EQ(std::vector<ULONG>({Get32(out, 0), Get32(out, 4)}), std::vector<ULONG>({48 * 8, 96 * 8}));
    EXPECT_EQ(Setting(u"ASIOMLDataLatency"), 2u);
    auto* notifyEvent = static_cast<PKEVENT>(client.ObjectOf(notify));
    EXPECT_EQ(KeReadStateEvent(notifyEvent), 1);
    EXPECT_EQ(STATUS_INVALID_PARAMETER, Ioctl(client, file, IOCTL_ASIO_SET_SAMPLE_RATE, Words({2822400})));
    EXPECT_EQ(STATUS_UNSUCCESSFUL, Ioctl(client, file, IOCTL_ASIO_SET_SAMPLE_RATE, Words({44100})));
    ASSERT_EQ(STATUS_SUCCESS, Ioctl(client, file, IOCTL_ASIO_SET_SAMPLE_RATE, Words({48000})));
    EXPECT_EQ(Setting(u"ASIOMLSampleRate"), 48000u);
    EXPECT_EQ(STATUS_UNSUCCESSFUL, Ioctl(client, file, IOCTL_ASIO_CAN_FORMAT_TYPE, Words({1})));
    ASSERT_EQ(STATUS_SUCCESS, Ioctl(client, file, IOCTL_ASIO_SET_BIT_DEPTH, Words({27})));
    EXPECT_EQ(Setting(u"ASIOMLDataBitDepth"), 16u);  // the last close's
    host::CloseFile(client, file);
    EXPECT_EQ(Setting(u"ASIOMLDataBitDepth"), 27u);
    client.CloseHandle(notify);
}

// A close that the system sends from another process still unmaps the views in the owner's.
TEST_F(AsioInterfaceTest, CloseFromAnotherProcessUnmapsInTheOwners)
{
    host::UserProcess client;
    HANDLE file = Open(client);
    std::vector<AsioChannelHeader*> records;
    ASSERT_EQ(STATUS_SUCCESS, CreateBuffers(client, file, &records));
    HANDLE event = client.CreateEvent(NotificationEvent);
    ASSERT_EQ(STATUS_SUCCESS, Ioctl(client, file, IOCTL_ASIO_START, HandleBytes(client, event)));
    host::AdvanceTimeMs(10);
    host::UserProcess system;
    EXPECT_EQ(STATUS_SUCCESS, host::CloseFile(client, file, system.Process()));
    EXPECT_EQ(client.MappingCount(), 0u);
}

// The devices that are told of ASIO streaming get vendor request 7 with 1 at the start and 0 at the stop;
// this one also streams 24 bits in 32-bit containers, its stored sample type.
TEST_F(AsioInterfaceTest, StreamingRequestOfTheDevicesThatWantIt)
{
    host::AudioFixtureOptions options;
    options.idVendor = 0x0B05;
    options.idProduct = 0x17A8;
    options.renderFormats = {host::AudioStreamFormat{2, 4, 24}};
    options.captureFormats = {host::AudioStreamFormat{1, 4, 24}};
    Build(options);
    host::UserProcess client;
    HANDLE file = Open(client);
    std::vector<UCHAR> out;
    ULONG_PTR information = 0;
    ASSERT_EQ(
        STATUS_SUCCESS,
        Ioctl(client, file, IOCTL_ASIO_CREATE_BUFFERS, Words({0, 3, 480, 0, 0, 0, 1, 1, 0}), &out, 16, &information));
    auto* render = static_cast<AsioChannelHeader*>(client.Resolve(static_cast<ULONG_PTR>(Get64(out, 0)), 40));
    ASSERT_NE(render, nullptr);
    EXPECT_EQ(render->RingSize, 48000u * 8 * 40 / 1000);
    auto requests = [this](USHORT value) {
        int count = 0;
        for (const host::ControlRecord& record : m_device->ControlLog())
            if (record.setup.bmRequestType == 0x40 && record.setup.bRequest == 7 && record.setup.wValue == value)
                ++count;
        return count;
    };
    HANDLE event = client.CreateEvent(NotificationEvent);
    ASSERT_EQ(STATUS_SUCCESS, Ioctl(client, file, IOCTL_ASIO_START, HandleBytes(client, event)));
    EXPECT_EQ(requests(1), 1);
    EXPECT_EQ(requests(0), 0);
    host::AdvanceTimeMs(20);
    EXPECT_GT(render->Ticks, 0u);
    ASSERT_EQ(STATUS_SUCCESS, Ioctl(client, file, IOCTL_ASIO_STOP, {}));
    EXPECT_EQ(requests(0), 1);
    EXPECT_EQ(STATUS_SUCCESS, host::CloseFile(client, file));
}

}  // namespace
