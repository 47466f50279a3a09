// The Audio Class 1.0 render and capture engines against the simulated headset on the host's device stack:
// packet sizes per rate and bus speed, the rendered stream at the OUT endpoint, the captured signal, empty
// capture packets and the worker's reset after a failed packet.
#include "driver/core/tests/EngineFakes.h"
#include "driver/host/testing/HostTest.h"
#include "driver/host/usb/AudioFixtures.h"
#include "driver/host/usb/SimUsbStack.h"
#include "driver/host/usb/UsbdLib.h"
#include "driver/uac1/Uac1CaptureEngine.h"
#include "driver/uac1/Uac1RenderEngine.h"
#include "driver/uac1/tests/EngineTestHost.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

using namespace enginetest;

namespace {

class Uac1EngineTest : public host::HostTest
{
protected:
    void TearDown() override
    {
        if (m_engine) {
            if (m_client.self)
                m_engine->CloseClient(m_client.self->Registration);
            m_engine->Release();
        }
        if (m_stack)
            m_stack->FollowClock(false);
        if (m_usb)
            m_usb->Release();
        m_stack.reset();
        m_device.reset();
        host::HostTest::TearDown();
    }

    // A fresh host, device and client for the next row of a table.
    void Restart()
    {
        TearDown();
        host::HostTest::SetUp();
        m_engine = nullptr;
        m_usb = nullptr;
        m_client.self = nullptr;
        m_client.framesWritten = 0;
        m_client.fills = 0;
    }

    // The device, its stack and one engine for interface 1 (render) or 2 (capture) with one format.
    void Build(host::UsbDescriptorSet descriptors, const host::AudioFixtureOptions& options, bool capture,
               WAVEFORMATEXTENSIBLE format)
    {
        m_device = std::make_unique<host::CSimUsbDevice>(std::move(descriptors));
        host::InstallUac1Model(*m_device, options);
        m_stack = std::make_unique<host::CSimUsbStack>(*m_device);
        m_stack->FollowClock(true);
        m_usb = Make<CSimUsb>(*m_device, *m_stack);
        ASSERT_NE(nullptr, m_usb->GetConfigurationHandle());
        if (capture)
            m_engine = Make<CUac1CaptureEngine>(nullptr, host::fixture::kCaptureInterface,
                                                host::fixture::kCaptureOutputTerminal);
        else
            m_engine =
                Make<CUac1RenderEngine>(nullptr, host::fixture::kRenderInterface, host::fixture::kRenderInputTerminal);
        ASSERT_EQ(STATUS_SUCCESS, m_engine->Init(capture ? 1 : 0, m_usb->NonDelegatingUnknown()));
        ASSERT_EQ(STATUS_SUCCESS, m_engine->AddFormatWithAltSetting(&format, 1));
        m_format = format;
        m_client.rate = format.Format.nSamplesPerSec;
        m_client.channels = format.Format.nChannels;
    }
    void Build(const host::AudioFixtureOptions& options, bool capture, WAVEFORMATEXTENSIBLE format)
    {
        Build(host::MakeUac1Descriptors(options), options, capture, format);
    }
    // A mono 48 kHz capture engine on the headset whose microphone sends signal.
    void BuildCapture(const host::SimSignal& signal)
    {
        Build(host::VelmaroProHeadsetOptions(), true, Format(1, 48000, 16));
        m_device->SetSignal(host::fixture::kCaptureEndpoint, signal);
    }

    // Opens, allocates and attaches the client: the stream runs from explicit start frames.
    NTSTATUS Start(ULONG milliseconds, ULONG depth)
    {
        return StartClient(m_engine, &m_format, m_client, milliseconds, depth);
    }
    // The bus runs one frame per millisecond of host time from the build on, so that stopping finds its
    // transfers completing.
    void Run(ULONG ms) { host::AdvanceTimeMs(ms); }

    std::unique_ptr<host::CSimUsbDevice> m_device;
    std::unique_ptr<host::CSimUsbStack> m_stack;
    CSimUsb* m_usb = nullptr;
    CUac1RenderEngine* m_engine = nullptr;
    WAVEFORMATEXTENSIBLE m_format = {};
    Client m_client;
};

// The render data endpoint's bInterval, patched into every render alternate setting.
host::UsbDescriptorSet WithRenderInterval(host::UsbDescriptorSet set, UCHAR interval)
{
    host::UsbBytes& configuration = set.configurations[0];
    for (size_t i = 0; i + 7 <= configuration.size() && configuration[i] >= 2; i += configuration[i])
        if (configuration[i + 1] == USB_ENDPOINT_DESCRIPTOR_TYPE
            && configuration[i + 2] == host::fixture::kRenderEndpoint)
            configuration[i + 6] = interval;
    return set;
}

TEST_F(Uac1EngineTest, RenderPacketSizesFollowTheRateAndBusSpeed)
{
    struct Case
    {
        const char* name;
        ULONG rate;
        bool highSpeed;
        UCHAR interval;
        ULONG packetsPerMs;
        std::vector<ULONG> pattern;  // bytes of consecutive packets, repeating
    };
    const Case cases[] = {
        {"48 kHz full speed", 48000, false, 1, 1, {192}},
        {"44.1 kHz full speed", 44100, false, 1, 1, {176, 176, 176, 176, 176, 176, 176, 176, 176, 180}},
        {"48 kHz high speed, bInterval 1", 48000, true, 1, 8, {24}},
        {"48 kHz high speed, bInterval 4", 48000, true, 4, 1, {192}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        host::AudioFixtureOptions options = host::VelmaroProHeadsetOptions();
        options.rates = {c.rate};
        options.highSpeed = c.highSpeed;
        Build(WithRenderInterval(host::MakeUac1Descriptors(options), c.interval), options, false,
              Format(2, c.rate, 16));
        ASSERT_EQ(STATUS_SUCCESS, Start(5, 4));
        EXPECT_EQ(c.packetsPerMs, m_engine->PacketsPerMillisecond());
        Run(100);
        host::SimOutRecord record = m_device->OutRecord(host::fixture::kRenderEndpoint);
        ASSERT_GE(record.packetSizes.size(), 40u * c.packetsPerMs);
        for (size_t i = 0; i < record.packetSizes.size(); ++i)
            ASSERT_EQ(c.pattern[i % c.pattern.size()], record.packetSizes[i]) << "packet " << i;
        // No drift: every 10 ms carry exactly rate / 100 frames.
        const size_t tenMs = 10 * c.packetsPerMs;
        ULONG bytes = 0;
        for (size_t i = 0; i < tenMs; ++i)
            bytes += record.packetSizes[i];
        EXPECT_EQ(c.rate / 100 * 4, bytes);
        // The transfers are five milliseconds each.
        EXPECT_EQ(record.packetSizes.size(), record.transfers * 5 * c.packetsPerMs);
    }
}

TEST_F(Uac1EngineTest, RenderedSineArrivesIntactAtTheOutEndpoint)
{
    host::AudioFixtureOptions options = host::VelmaroProHeadsetOptions();
    Build(options, false, Format(2, 48000, 16));
    ASSERT_EQ(STATUS_SUCCESS, Start(10, 4));
    EXPECT_EQ(1, m_usb->ioCount);
    Run(200);
    // Every completion queued one transfer: the queue depth is still in flight.
    EXPECT_EQ(4u, m_device->PendingRequests());
    host::SimOutRecord record = m_device->OutRecord(host::fixture::kRenderEndpoint);
    ASSERT_GE(record.bytes.size(), 150u * 192);
    ASSERT_EQ(0u, record.bytes.size() % 4);
    const auto* samples = reinterpret_cast<const SHORT*>(record.bytes.data());
    for (size_t frame = 0; frame < record.bytes.size() / 4; ++frame) {
        ASSERT_EQ(Sine(48000, frame), samples[2 * frame]) << "frame " << frame;
        ASSERT_EQ(Sine(48000, frame), samples[2 * frame + 1]) << "frame " << frame;
    }
    // The rate went to the data endpoint and the headset plays alternate setting 1; stopping gives it back.
    EXPECT_EQ(1, m_device->AlternateSetting(host::fixture::kRenderInterface));
    ASSERT_EQ(STATUS_SUCCESS, m_engine->CloseClient(m_client.self->Registration));
    m_client.self = nullptr;
    EXPECT_EQ(0, m_device->AlternateSetting(host::fixture::kRenderInterface));
    EXPECT_EQ(0, m_usb->ioCount);
}

// A completion that re-queues while Run is still queueing: its transfer once was sized after Run's next one
// but filled and sent before it, so the client's audio reached the bus out of order. Run queues four 5 ms
// transfers; ten frames on, the first is complete while Run works on the third.
TEST_F(Uac1EngineTest, RequeueDuringRunKeepsTheOrder)
{
    struct Case
    {
        const char* name;
        bool inFill;  // the completion comes during the third fill, else inside the third CallLowerDriver
    };
    for (const Case& c : {Case{"completion during the fill", true}, Case{"completion inside CallLowerDriver", false}}) {
        SCOPED_TRACE(c.name);
        Restart();
        m_client.counting = true;
        Build(host::VelmaroProHeadsetOptions(), false, Format(2, 48000, 16));
        const ULONG firstDone = m_device->CurrentFrame() + 10;
        auto complete = [&](ULONG number) {
            if (number == 3)
                m_device->AdvanceFrames(firstDone - m_device->CurrentFrame());
        };
        if (c.inFill)
            m_client.beforeFill = complete;
        else
            m_usb->beforeCall = complete;
        ASSERT_EQ(STATUS_SUCCESS, Start(5, 4));
        m_client.beforeFill = nullptr;
        m_usb->beforeCall = nullptr;
        ASSERT_EQ(firstDone, m_device->CurrentFrame());
        EXPECT_EQ(1u, m_device->OutRecord(host::fixture::kRenderEndpoint).transfers);
        Run(100);
        EXPECT_EQ(0, m_usb->resets);
        EXPECT_EQ(4u, m_device->PendingRequests());
        host::SimOutRecord record = m_device->OutRecord(host::fixture::kRenderEndpoint);
        ASSERT_GE(record.bytes.size(), 60u * 192);
        const auto* samples = reinterpret_cast<const SHORT*>(record.bytes.data());
        for (size_t frame = 0; frame < record.bytes.size() / 4; ++frame)
            ASSERT_EQ(static_cast<SHORT>(frame & 0x7FFF), samples[2 * frame]) << "frame " << frame;
    }
}

// A transfer the bus refuses completes inside CallLowerDriver, which runs under the queue lock; the completion
// gives the transfer back to its slot under the slot lock, so the queue lock must not be that one. The worker's
// reset then restarts the stream.
TEST_F(Uac1EngineTest, TransferRefusedAtOnceDoesNotDeadlock)
{
    Build(host::VelmaroProHeadsetOptions(), false, Format(2, 48000, 16));
    // Past the third transfer's start frame before it goes down: the bus refuses it at once.
    const ULONG late = m_device->CurrentFrame() + 16;
    m_usb->beforeCall = [&](ULONG number) {
        if (number == 3)
            m_device->AdvanceFrames(late - m_device->CurrentFrame());
    };
    ASSERT_EQ(STATUS_SUCCESS, Start(5, 4));
    m_usb->beforeCall = nullptr;
    Run(400);
    EXPECT_EQ(1, m_usb->resets);
    EXPECT_EQ(CCyclicStreamEngine::StateRunning, m_engine->State());
    m_device->ClearOutRecord(host::fixture::kRenderEndpoint);
    Run(50);
    EXPECT_GE(m_device->OutRecord(host::fixture::kRenderEndpoint).packetSizes.size(), 40u);
    EXPECT_EQ(4u, m_device->PendingRequests());
}

TEST_F(Uac1EngineTest, ClientTimingIsChecked)
{
    host::AudioFixtureOptions options = host::VelmaroProHeadsetOptions();
    Build(options, false, Format(2, 48000, 16));
    struct Case
    {
        ULONG milliseconds;
        ULONG depth;
        NTSTATUS status;
    };
    for (const Case& c : {Case{0, 4, STATUS_INVALID_PARAMETER}, Case{10, 0, STATUS_INVALID_PARAMETER},
                          Case{kUac1MaxTransferMs + 1, 4, STATUS_INVALID_PARAMETER}}) {
        SCOPED_TRACE(testing::Message() << c.milliseconds << " ms x " << c.depth);
        CyclicClient* client = nullptr;
        ASSERT_EQ(
            STATUS_SUCCESS,
            m_engine->OpenClient(CyclicClientWave, &m_format, c.milliseconds, c.depth, OnNotice, &m_client, &client));
        ULONG length = 0;
        ULONG start = 0;
        EXPECT_EQ(c.status, m_engine->AllocateClient(client->Registration, &length, &start));
        EXPECT_EQ(CCyclicStreamEngine::StateFree, m_engine->State());
        EXPECT_EQ(STATUS_SUCCESS, m_engine->CloseClient(client->Registration));
    }
}

// 255 channels of 255 bytes at 6,605,000 Hz in 10 ms transfers: the data buffer's size wrapped to 584 KB in
// 32 bits while the first transfer filled 4 GB. The record is the one a 32-bit parser made (its bytes per second
// wrapped too).
TEST_F(Uac1EngineTest, TransferSizesBeyond32BitsAreRefused)
{
    Build(host::VelmaroProHeadsetOptions(), false, Format(255, 6605000, 2040));
    ASSERT_EQ(65025u, m_format.Format.nBlockAlign);
    EXPECT_EQ(STATUS_INVALID_PARAMETER, Start(10, 4));
    EXPECT_EQ(CCyclicStreamEngine::StateFree, m_engine->State());
    Run(20);
    EXPECT_EQ(0u, m_device->OutRecord(host::fixture::kRenderEndpoint).transfers);
    EXPECT_EQ(0u, m_device->PendingRequests());
    EXPECT_EQ(0, m_usb->ioCount);
}

TEST_F(Uac1EngineTest, FailedRenderPacketLeadsToTheWorkersReset)
{
    host::AudioFixtureOptions options = host::VelmaroProHeadsetOptions();
    Build(options, false, Format(2, 48000, 16));
    ASSERT_EQ(STATUS_SUCCESS, Start(5, 4));
    Run(20);
    EXPECT_EQ(0, m_usb->resets);
    m_device->QueueIsoFault(host::fixture::kRenderEndpoint, {2, USBD_STATUS_ISO_NOT_ACCESSED_BY_HW, false});
    Run(400);
    EXPECT_EQ(1, m_usb->resets);
    // The stream runs again after the reset.
    m_device->ClearOutRecord(host::fixture::kRenderEndpoint);
    Run(50);
    host::SimOutRecord record = m_device->OutRecord(host::fixture::kRenderEndpoint);
    EXPECT_GE(record.packetSizes.size(), 40u);
    EXPECT_EQ(CCyclicStreamEngine::StateRunning, m_engine->State());
    EXPECT_EQ(4u, m_device->PendingRequests());
}

// A port reset started by the render engine's worker cancels every transfer on the bus: the capture engine's
// and the status pipe's interrupt IN too. The render engine queues again after its reset; the capture engine
// takes a cancelled transfer for a stop and queues nothing more, so capture stays silent (state still running,
// nothing in flight) until its client starts it again. The status transfer ends cancelled like the others.
TEST_F(Uac1EngineTest, RenderResetCancelsTheRunningCaptureForGood)
{
    host::SimSignal signal;
    signal.channels = 1;
    BuildCapture(signal);
    m_usb->resetsBus = true;
    ASSERT_EQ(STATUS_SUCCESS, Start(2, 5));

    auto* render =
        Make<CUac1RenderEngine>(nullptr, host::fixture::kRenderInterface, host::fixture::kRenderInputTerminal);
    ASSERT_EQ(STATUS_SUCCESS, render->Init(0, m_usb->NonDelegatingUnknown()));
    WAVEFORMATEXTENSIBLE stereo = Format(2, 48000, 16);
    ASSERT_EQ(STATUS_SUCCESS, render->AddFormatWithAltSetting(&stereo, 1));
    Client renderClient;
    ASSERT_EQ(STATUS_SUCCESS,
              render->OpenClient(CyclicClientWave, &stereo, 5, 4, OnNotice, &renderClient, &renderClient.self));
    ULONG length = 0;
    ULONG start = 0;
    ASSERT_EQ(STATUS_SUCCESS, render->AllocateClient(renderClient.self->Registration, &length, &start));
    ASSERT_EQ(STATUS_SUCCESS, render->AttachBuffer(renderClient.self->Registration, start + 5, &length, nullptr));

    // The status pipe's transfer, kept pending as the HAL's status thread keeps it.
    UCHAR word[2] = {};
    URB status = {};
    UsbBuildInterruptOrBulkTransferRequest(&status, sizeof(struct _URB_BULK_OR_INTERRUPT_TRANSFER), m_usb->statusPipe,
                                           word, nullptr, sizeof(word),
                                           USBD_TRANSFER_DIRECTION_IN | USBD_SHORT_TRANSFER_OK, nullptr);
    NTSTATUS statusResult = STATUS_PENDING;
    ASSERT_EQ(STATUS_PENDING,
              m_device->SubmitUrb(&status, [&](NTSTATUS result) { host::Notify([&] { statusResult = result; }); }));
    Run(50);
    size_t before;
    {
        std::lock_guard<std::mutex> guard(m_client.lock);
        before = m_client.captured.size();
    }
    ASSERT_GT(before, 0u);

    m_device->QueueIsoFault(host::fixture::kRenderEndpoint, {2, USBD_STATUS_ISO_NOT_ACCESSED_BY_HW, false});
    Run(400);
    EXPECT_EQ(1, m_usb->resets);
    EXPECT_EQ(1u, m_device->ResetPortCount());
    host::Notify([&] { EXPECT_EQ(STATUS_CANCELLED, statusResult); });

    m_device->ClearOutRecord(host::fixture::kRenderEndpoint);
    size_t after;
    {
        std::lock_guard<std::mutex> guard(m_client.lock);
        after = m_client.captured.size();
    }
    Run(100);
    EXPECT_GE(m_device->OutRecord(host::fixture::kRenderEndpoint).packetSizes.size(), 90u) << "render runs again";
    {
        std::lock_guard<std::mutex> guard(m_client.lock);
        EXPECT_EQ(after, m_client.captured.size()) << "capture delivers nothing after the reset";
    }
    EXPECT_EQ(CCyclicStreamEngine::StateRunning, m_engine->State());
    EXPECT_EQ(4u, m_device->PendingRequests()) << "only the render transfers are in flight";

    render->CloseClient(renderClient.self->Registration);
    render->Release();
}

TEST_F(Uac1EngineTest, CaptureDeliversTheDeviceSignal)
{
    host::SimSignal signal;
    signal.sampleRate = 48000;
    signal.channels = 1;
    BuildCapture(signal);
    // 2 ms x 2 transfers is raised to 10 ms in flight.
    ASSERT_EQ(STATUS_SUCCESS, Start(2, 2));
    EXPECT_EQ(5u, m_client.self->QueueDepth);
    Run(100);
    std::lock_guard<std::mutex> guard(m_client.lock);
    ASSERT_GE(m_client.captured.size(), 80u * 96);
    const auto* samples = reinterpret_cast<const SHORT*>(m_client.captured.data());
    for (size_t frame = 0; frame < m_client.captured.size() / 2; ++frame)
        ASSERT_EQ(host::SimSignalSample(signal, frame, 0), samples[frame]) << "frame " << frame;
}

TEST_F(Uac1EngineTest, EmptyCapturePacketBecomesSilenceWithinItsSlot)
{
    host::SimSignal signal;
    signal.channels = 1;
    signal.amplitude = 0.9;
    BuildCapture(signal);
    ASSERT_EQ(STATUS_SUCCESS, Start(10, 2));
    Run(30);
    size_t before;
    {
        std::lock_guard<std::mutex> guard(m_client.lock);
        before = m_client.captured.size();
    }
    m_device->QueueIsoFault(host::fixture::kCaptureEndpoint, {3, USBD_STATUS_SUCCESS, true});
    Run(30);
    std::lock_guard<std::mutex> guard(m_client.lock);
    const auto* samples = reinterpret_cast<const SHORT*>(m_client.captured.data());
    // Packets of 48 frames, the empty one 49 frames of silence (its slot holds 49).
    size_t zeros = 0;
    size_t run = 0;
    for (size_t i = before / 2; i < m_client.captured.size() / 2; ++i) {
        run = samples[i] == 0 ? run + 1 : 0;
        zeros = std::max(zeros, run);
    }
    EXPECT_GE(zeros, 49u);
    EXPECT_LE(zeros, 50u);
}

}  // namespace
