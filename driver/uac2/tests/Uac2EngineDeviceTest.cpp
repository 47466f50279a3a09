// The Audio Class 2.0 engines against the simulated asynchronous headset: the rendered stream follows the
// device's feedback at high and full speed, its packets stay within their slots, the rate goes to the clock
// source and capture hands over what each transfer brought.
#include "driver/audioclass/Controls.h"
#include "driver/core/AudioHal.h"
#include "driver/core/tests/EngineFakes.h"
#include "driver/host/usb/AudioFixtures.h"
#include "driver/uac1/tests/EngineTestHost.h"
#include "driver/uac2/Uac2Engines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace enginetest;

namespace {

// A HAL with the fixture's clock source among its audio objects, answering IID_IUsbDevice with the bus face.
class CSimHal : public CAudioHal
{
public:
    CSimHal(PUNKNOWN outer, CSimUsb* usb) : CAudioHal(outer), m_usb(usb) {}
    NTSTATUS NonDelegatingQueryInterface(REFIID iid, PVOID* object) override
    {
        if (IsEqualGUID(iid, IID_IUsbDevice))
            return AnswerQuery(static_cast<IUsbDevice*>(m_usb), object);
        return CAudioHal::NonDelegatingQueryInterface(iid, object);
    }
    NTSTATUS BuildDevice() override
    {
        clock = Make<CClockControl>(nullptr, host::fixture::kClockSource);
        NTSTATUS status = AddAudioObject(clock);
        clock->Release();  // the list holds it
        return status;
    }
    CClockControl* clock = nullptr;

private:
    CSimUsb* m_usb;
};

class Uac2EngineTest : public host::HostTest
{
protected:
    void TearDown() override
    {
        if (m_engine) {
            if (m_client.self)
                m_cyclic->CloseClient(m_client.self->Registration);
            m_engine->Release();
        }
        if (m_stack)
            m_stack->FollowClock(false);
        if (m_hal)
            m_hal->Release();
        if (m_usb)
            m_usb->Release();
        m_stack.reset();
        m_device.reset();
        host::HostTest::TearDown();
    }

    // A fresh host and device for the next row of a table.
    void Restart()
    {
        TearDown();
        host::HostTest::SetUp();
        m_engine = nullptr;
        m_hal = nullptr;
        m_usb = nullptr;
        m_client.self = nullptr;
        m_client.framesWritten = 0;
    }

    void Build(const host::AudioFixtureOptions& options, bool capture, WAVEFORMATEXTENSIBLE format)
    {
        Build(host::MakeUac2Descriptors(options), options, capture, format);
    }
    void Build(const host::UsbDescriptorSet& set, const host::AudioFixtureOptions& options, bool capture,
               WAVEFORMATEXTENSIBLE format)
    {
        m_device = std::make_unique<host::CSimUsbDevice>(set);
        host::InstallUac2Model(*m_device, options);
        m_stack = std::make_unique<host::CSimUsbStack>(*m_device);
        m_stack->FollowClock(true);
        m_usb = Make<CSimUsb>(*m_device, *m_stack);
        ASSERT_NE(nullptr, m_usb->GetConfigurationHandle());
        m_hal = Make<CSimHal>(nullptr, m_usb);
        ASSERT_EQ(STATUS_SUCCESS, m_hal->Init(nullptr, nullptr, nullptr, nullptr));
        if (capture) {
            auto* engine = Make<CUac2CaptureEngine>(nullptr, host::fixture::kCaptureInterface,
                                                    host::fixture::kCaptureOutputTerminal, host::fixture::kClockSource);
            m_engine = engine;
            m_capture = engine;
        } else {
            auto* engine = Make<CUac2RenderEngine>(nullptr, host::fixture::kRenderInterface,
                                                   host::fixture::kRenderInputTerminal, m_clockId);
            m_engine = engine;
            m_render = engine;
        }
        m_cyclic = m_engine;
        ASSERT_EQ(STATUS_SUCCESS, m_engine->Init(capture ? 1 : 0, m_hal->NonDelegatingUnknown()));
        ASSERT_EQ(STATUS_SUCCESS, m_engine->AddFormatWithAltSetting(&format, 1));
        m_format = format;
        m_client.rate = format.Format.nSamplesPerSec;
        m_client.channels = format.Format.nChannels;
    }

    NTSTATUS Start(ULONG milliseconds, ULONG depth)
    {
        return StartClient(m_cyclic, &m_format, m_client, milliseconds, depth);
    }

    // Frames in the OUT packets from packet first on, packets of them.
    ULONG FramesIn(size_t first, size_t packets)
    {
        host::SimOutRecord record = m_device->OutRecord(host::fixture::kRenderEndpoint);
        EXPECT_GE(record.packetSizes.size(), first + packets);
        ULONG bytes = 0;
        for (size_t i = first; i < first + packets && i < record.packetSizes.size(); ++i)
            bytes += record.packetSizes[i];
        return bytes / m_format.Format.nBlockAlign;
    }

    std::unique_ptr<host::CSimUsbDevice> m_device;
    std::unique_ptr<host::CSimUsbStack> m_stack;
    CSimUsb* m_usb = nullptr;
    CSimHal* m_hal = nullptr;
    CCyclicStreamEngine* m_engine = nullptr;
    ICyclicControl* m_cyclic = nullptr;
    CUac2RenderEngine* m_render = nullptr;
    CUac2CaptureEngine* m_capture = nullptr;
    ULONG m_clockId = host::fixture::kClockSource;  // the render engine's
    WAVEFORMATEXTENSIBLE m_format = {};
    Client m_client;
};

// Overwrites the render data endpoint's descriptor from byte offset on.
void EditRenderEndpoint(host::UsbDescriptorSet& set, size_t offset, const host::UsbBytes& value)
{
    host::UsbBytes& bytes = set.configurations[0];
    for (size_t at = 0; at + 3 <= bytes.size() && bytes[at] >= 2; at += bytes[at])
        if (bytes[at + 1] == USB_ENDPOINT_DESCRIPTOR_TYPE && bytes[at + 2] == host::fixture::kRenderEndpoint)
            std::copy(value.begin(), value.end(), bytes.begin() + static_cast<ptrdiff_t>(at + offset));
}

host::AudioFixtureOptions Asynchronous(bool highSpeed, ULONG rate)
{
    host::AudioFixtureOptions options;
    options.highSpeed = highSpeed;
    options.feedback = true;
    options.rates = {rate};
    return options;
}

TEST_F(Uac2EngineTest, RenderFollowsTheFeedbackAtHighSpeed)
{
    struct Case
    {
        const char* name;
        ULONG feedback;  // 16.16 samples per microframe
        ULONG rate;
    };
    const Case cases[] = {
        {"6.025 per microframe, faster", 0x00060667, 48200},
        {"5.975 per microframe, slower", 0x0005F99A, 47800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        Build(Asynchronous(true, 48000), false, Format(2, 48000, 16));
        m_device->SetFeedbackValue(host::fixture::kFeedbackEndpoint, c.feedback);
        m_client.counting = true;
        ASSERT_EQ(STATUS_SUCCESS, Start(5, 4));
        ULONG clockRate = 0;
        ASSERT_EQ(STATUS_SUCCESS, m_hal->clock->GetSampleRate(&clockRate));
        EXPECT_EQ(48000u, clockRate);
        EXPECT_EQ(8u, m_render->PacketsPerMillisecond());
        host::AdvanceTimeMs(300);
        EXPECT_EQ(c.rate, m_render->MeasuredRate());
        // A second of packets later on carries the device's rate, give or take the accumulator's phase.
        host::AdvanceTimeMs(1100);
        EXPECT_NEAR(c.rate, FramesIn(200 * 8, 8000), 1.0);
        // In order: each sample is its frame's number.
        host::SimOutRecord record = m_device->OutRecord(host::fixture::kRenderEndpoint);
        const auto* samples = reinterpret_cast<const SHORT*>(record.bytes.data());
        for (size_t frame = 0; frame < record.bytes.size() / 4; ++frame)
            ASSERT_EQ(static_cast<SHORT>(frame & 0x7FFF), samples[2 * frame]) << "frame " << frame;
        // The fixture's bitmap allows settings 0 and 1.
        EXPECT_TRUE(m_render->CanRunSetting(1, 48000));
        EXPECT_FALSE(m_render->CanRunSetting(2, 48000));
    }
}

TEST_F(Uac2EngineTest, RenderPacketsStayWithinTheirSlotsAndTheEndpointsPacketSize)
{
    // 44.1 kHz at full speed, the device asking for 1000 Hz more (45099 Hz once the 10.14 value is truncated):
    // 45 and 46-frame packets, unless wMaxPacketSize (one frame over the highest rate's packet) holds fewer.
    struct Case
    {
        const char* name;
        std::vector<ULONG> rates;
        ULONG maxFrames;
        ULONG framesPerSecond;
    };
    const Case cases[] = {
        {"room up to 49 frames", {44100, 48000}, 46, 45099},
        {"wMaxPacketSize of 45 frames", {44100}, 45, 45000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        host::AudioFixtureOptions options = Asynchronous(false, 44100);
        options.rates = c.rates;
        Build(options, false, Format(2, 44100, 16));
        m_device->SetFeedbackValue(host::fixture::kFeedbackEndpoint, host::FeedbackValueFor(45100, false));
        ASSERT_EQ(STATUS_SUCCESS, Start(10, 4));
        host::AdvanceTimeMs(1300);
        EXPECT_EQ(45099u, m_render->MeasuredRate());
        host::SimOutRecord record = m_device->OutRecord(host::fixture::kRenderEndpoint);
        for (ULONG size : record.packetSizes)
            ASSERT_LE(size, c.maxFrames * 4);
        EXPECT_NEAR(c.framesPerSecond, FramesIn(200, 1000), 1.0);
    }
}

TEST_F(Uac2EngineTest, FeedbackErrorResetsThePipesWithoutReselecting)
{
    Build(Asynchronous(true, 48000), false, Format(2, 48000, 16));
    ASSERT_EQ(STATUS_SUCCESS, Start(5, 4));
    host::AdvanceTimeMs(20);
    // A failed data packet is no transfer error: packet statuses are not looked at.
    m_device->QueueIsoFault(host::fixture::kRenderEndpoint, {2, USBD_STATUS_ISO_NOT_ACCESSED_BY_HW, false});
    host::AdvanceTimeMs(100);
    EXPECT_EQ(0, m_usb->resets);
    // A stalled feedback endpoint is: the worker resets the port and both pipes, the setting stays selected.
    m_device->HaltEndpoint(host::fixture::kFeedbackEndpoint);
    host::AdvanceTimeMs(400);
    EXPECT_EQ(1, m_usb->resets);
    EXPECT_EQ(1u, m_device->PipeResetCount(host::fixture::kRenderEndpoint));
    EXPECT_EQ(1u, m_device->PipeResetCount(host::fixture::kFeedbackEndpoint));
    EXPECT_EQ(1, m_device->AlternateSetting(host::fixture::kRenderInterface));
    EXPECT_EQ(1, m_usb->ioCount);
    m_device->ClearOutRecord(host::fixture::kRenderEndpoint);
    host::AdvanceTimeMs(50);
    EXPECT_GE(m_device->OutRecord(host::fixture::kRenderEndpoint).packetSizes.size(), 40u * 8);
    EXPECT_EQ(CCyclicStreamEngine::StateRunning, m_engine->State());
}

// The bus refuses at once every transfer whose packets exceed the data endpoint's wMaxPacketSize; a setting whose
// endpoint holds no frame must not run, else each refusal restarts the stream and the worker never rests.
TEST_F(Uac2EngineTest, SettingWhoseEndpointHoldsNoFrameDoesNotRun)
{
    for (USHORT maxPacket : {USHORT{0}, USHORT{3}}) {
        SCOPED_TRACE(maxPacket);
        Restart();
        const host::AudioFixtureOptions options = Asynchronous(false, 48000);
        host::UsbDescriptorSet set = host::MakeUac2Descriptors(options);
        EditRenderEndpoint(set, 4, {static_cast<UCHAR>(maxPacket), static_cast<UCHAR>(maxPacket >> 8)});
        Build(set, options, false, Format(2, 48000, 16));
        EXPECT_NE(STATUS_SUCCESS, Start(10, 4));
        host::AdvanceTimeMs(50);
        EXPECT_NE(CCyclicStreamEngine::StateRunning, m_engine->State());
        EXPECT_EQ(0, m_usb->resets);
        EXPECT_TRUE(m_device->OutRecord(host::fixture::kRenderEndpoint).packetSizes.empty());
    }
}

// A high-speed data endpoint with bInterval 0: the bus takes eight packets a frame, the engine sends one a
// millisecond, so the bus refuses every transfer at once. Each restart after the error waits before it tries
// again; the device is gone at the tenth reset, which ends a worker that restarts without pause.
TEST_F(Uac2EngineTest, RestartOfARefusedStreamWaitsBeforeItTriesAgain)
{
    const host::AudioFixtureOptions options = Asynchronous(true, 48000);
    host::UsbDescriptorSet set = host::MakeUac2Descriptors(options);
    EditRenderEndpoint(set, 6, {0});
    Build(set, options, false, Format(2, 48000, 16));
    m_usb->goneAtReset = 10;
    Start(10, 4);
    host::AdvanceTimeMs(250);
    EXPECT_GE(m_usb->resets, 1);
    EXPECT_LE(m_usb->resets, 3);
}

TEST_F(Uac2EngineTest, StreamWithoutItsClockDoesNotStart)
{
    m_clockId = 99;
    Build(Asynchronous(false, 48000), false, Format(2, 48000, 16));
    EXPECT_NE(STATUS_SUCCESS, Start(10, 4));
    EXPECT_EQ(CCyclicStreamEngine::StateFree, m_engine->State());
    EXPECT_EQ(0, m_device->AlternateSetting(host::fixture::kRenderInterface));
    EXPECT_EQ(0, m_usb->ioCount);
}

TEST_F(Uac2EngineTest, CaptureHandsOverEachTransfer)
{
    host::AudioFixtureOptions options = Asynchronous(false, 48000);
    Build(options, true, Format(1, 48000, 16));
    host::SimSignal signal;
    signal.sampleRate = 48000;
    signal.channels = 1;
    m_device->SetSignal(host::fixture::kCaptureEndpoint, signal);
    ASSERT_EQ(STATUS_SUCCESS, Start(2, 5));
    host::AdvanceTimeMs(100);
    std::lock_guard<std::mutex> guard(m_client.lock);
    ASSERT_GE(m_client.captured.size(), 80u * 96);
    // Every tick stands for what one transfer delivered.
    EXPECT_GE(m_client.ticks, 40u);
    const auto* samples = reinterpret_cast<const SHORT*>(m_client.captured.data());
    for (size_t frame = 0; frame < m_client.captured.size() / 2; ++frame)
        ASSERT_EQ(host::SimSignalSample(signal, frame, 0), samples[frame]) << "frame " << frame;
}

}  // namespace
