// Transfers on the simulated headset: isochronous OUT recording, the generated IN signal, feedback, the status
// interrupt endpoint, pipe requests and the frame counter.
#include "driver/host/testing/HostTest.h"
#include "driver/host/usb/UsbAudio.h"
#include "driver/host/usb/tests/SimTestSupport.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace host::test {
namespace {

// A device with its configuration selected and both streaming interfaces at alternate setting 1.
class SimTransfer : public HostTest
{
protected:
    void Open(std::unique_ptr<CSimUsbDevice> device)
    {
        m_device = std::move(device);
        UsbBytes config = ReadConfiguration(*m_device);
        NTSTATUS status;
        PURB select = SelectConfiguration(*m_device, config, &status);
        ASSERT_EQ(STATUS_SUCCESS, status);
        m_configuration = select->UrbSelectConfiguration.ConfigurationHandle;
        m_interruptPipe = select->UrbSelectConfiguration.Interface.Pipes[0].PipeHandle;
        ExFreePool(select);
        ASSERT_EQ(STATUS_SUCCESS, SelectInterface(*m_device, m_configuration, fixture::kRenderInterface, 1, m_render));
        ASSERT_EQ(STATUS_SUCCESS,
                  SelectInterface(*m_device, m_configuration, fixture::kCaptureInterface, 1, m_capture));
    }
    void SetUp() override
    {
        HostTest::SetUp();
        Open(CreateVelmaroProHeadset());
    }
    USBD_PIPE_HANDLE RenderPipe(ULONG index = 0)
    {
        return m_render->UrbSelectInterface.Interface.Pipes[index].PipeHandle;
    }
    USBD_PIPE_HANDLE CapturePipe() { return m_capture->UrbSelectInterface.Interface.Pipes[0].PipeHandle; }

    std::unique_ptr<CSimUsbDevice> m_device;
    USBD_CONFIGURATION_HANDLE m_configuration = nullptr;
    USBD_PIPE_HANDLE m_interruptPipe = nullptr;
    CUrbBuffer m_render;
    CUrbBuffer m_capture;
};

UsbBytes Pattern(size_t bytes, UCHAR seed)
{
    UsbBytes data(bytes);
    for (size_t i = 0; i < bytes; ++i) {
        data[i] = static_cast<UCHAR>(seed + i * 7);
    }
    return data;
}

TEST_F(SimTransfer, OutTransfersAreRecordedInBusOrderWithTheirPacketSizes)
{
    // 44.1 kHz-like packet sizes: 176 bytes, and 180 now and then.
    const std::vector<std::vector<ULONG>> sizes = {{176, 176, 176, 176, 176}, {176, 176, 176, 176, 180}, {192}};
    std::vector<UsbBytes> data;
    std::vector<CUrbBuffer> urbs;
    std::vector<Call> calls(sizes.size());
    const ULONG firstFrame = m_device->CurrentFrame();
    for (size_t t = 0; t < sizes.size(); ++t) {
        ULONG total = 0;
        for (ULONG s : sizes[t]) {
            total += s;
        }
        data.push_back(Pattern(total, static_cast<UCHAR>(t * 50)));
    }
    for (size_t t = 0; t < sizes.size(); ++t) {
        urbs.push_back(IsoRequest(RenderPipe(), USBD_START_ISO_TRANSFER_ASAP, sizes[t], data[t].data()));
        ASSERT_EQ(STATUS_PENDING, m_device->SubmitUrb(urbs[t].get(), Record(calls[t])));
    }
    // Back to back from the current frame.
    EXPECT_EQ(firstFrame, urbs[0]->UrbIsochronousTransfer.StartFrame);
    EXPECT_EQ(firstFrame + 5, urbs[1]->UrbIsochronousTransfer.StartFrame);
    EXPECT_EQ(firstFrame + 10, urbs[2]->UrbIsochronousTransfer.StartFrame);

    m_device->AdvanceFrames(4);
    EXPECT_EQ(0, calls[0].count);
    m_device->AdvanceFrames(1);
    EXPECT_EQ(1, calls[0].count);
    EXPECT_EQ(0, calls[1].count);
    m_device->AdvanceFrames(6);
    for (const Call& call : calls) {
        EXPECT_EQ(1, call.count);
        EXPECT_EQ(STATUS_SUCCESS, call.status);
    }

    const SimOutRecord record = m_device->OutRecord(fixture::kRenderEndpoint);
    UsbBytes expectedBytes;
    std::vector<ULONG> expectedSizes;
    for (size_t t = 0; t < sizes.size(); ++t) {
        expectedBytes.insert(expectedBytes.end(), data[t].begin(), data[t].end());
        expectedSizes.insert(expectedSizes.end(), sizes[t].begin(), sizes[t].end());
        EXPECT_EQ(USBD_STATUS_SUCCESS, urbs[t]->UrbIsochronousTransfer.IsoPacket[0].Status);
    }
    EXPECT_EQ(expectedBytes, record.bytes);
    EXPECT_EQ(expectedSizes, record.packetSizes);
    EXPECT_EQ(3u, record.transfers);
}

TEST_F(SimTransfer, StartFramesAndBadRequests)
{
    UsbBytes data = Pattern(192 * 2, 1);
    struct Case
    {
        const char* name;
        ULONG flags;
        std::vector<ULONG> sizes;
        LONG ahead;  // start frame - current frame
        NTSTATUS status;
        USBD_STATUS usbdStatus;
    };
    const Case cases[] = {
        {"explicit start frame ahead", 0, {192, 192}, 2, STATUS_PENDING, USBD_STATUS_PENDING},
        {"start frame in the past", 0, {192, 192}, -1, STATUS_UNSUCCESSFUL, USBD_STATUS_BAD_START_FRAME},
        // The current frame is on the bus already.
        {"start frame now", 0, {192, 192}, 0, STATUS_UNSUCCESSFUL, USBD_STATUS_BAD_START_FRAME},
        {"start frame too far ahead", 0, {192, 192}, 5000, STATUS_UNSUCCESSFUL, USBD_STATUS_BAD_START_FRAME},
        {"packet larger than the endpoint",
         USBD_START_ISO_TRANSFER_ASAP,
         {384},
         0,
         STATUS_INVALID_PARAMETER,
         USBD_STATUS_INVALID_PARAMETER},
        {"IN flag on an OUT pipe",
         USBD_START_ISO_TRANSFER_ASAP | USBD_TRANSFER_DIRECTION_IN,
         {192},
         0,
         STATUS_INVALID_PARAMETER,
         USBD_STATUS_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ULONG startFrame = m_device->CurrentFrame() + c.ahead;
        CUrbBuffer urb = IsoRequest(RenderPipe(), c.flags, c.sizes, data.data(), startFrame);
        Call call;
        EXPECT_EQ(c.status, m_device->SubmitUrb(urb.get(), Record(call)));
        EXPECT_EQ(c.usbdStatus, urb->UrbHeader.Status);
        EXPECT_EQ(c.status == STATUS_PENDING ? 0 : 1, call.count);
        if (c.status == STATUS_PENDING) {
            m_device->AdvanceFrames(4);
            EXPECT_EQ(1, call.count);
            EXPECT_EQ(startFrame, urb->UrbIsochronousTransfer.StartFrame);
        }
    }
}

TEST_F(SimTransfer, FailedPacketIsCountedAndNotRecorded)
{
    UsbBytes data = Pattern(192 * 3, 3);
    m_device->QueueIsoFault(fixture::kRenderEndpoint, {1, USBD_STATUS_XACT_ERROR, false});
    CUrbBuffer urb = IsoRequest(RenderPipe(), USBD_START_ISO_TRANSFER_ASAP, {192, 192, 192}, data.data());
    Call call;
    m_device->SubmitUrb(urb.get(), Record(call));
    m_device->AdvanceFrames(3);
    ASSERT_EQ(1, call.count);
    EXPECT_EQ(STATUS_SUCCESS, call.status) << "a transfer with some good packets succeeds";
    auto& iso = urb->UrbIsochronousTransfer;
    EXPECT_EQ(1u, iso.ErrorCount);
    EXPECT_EQ(USBD_STATUS_XACT_ERROR, iso.IsoPacket[1].Status);
    EXPECT_EQ(USBD_STATUS_SUCCESS, iso.IsoPacket[2].Status);
    EXPECT_EQ((std::vector<ULONG>{192, 192}), m_device->OutRecord(fixture::kRenderEndpoint).packetSizes);
}

TEST_F(SimTransfer, InTransfersCarryTheGeneratedSignal)
{
    // Mono 16-bit at 48 kHz: 48 frames per 1 ms packet; the host leaves room for 49.
    const ULONG room = 98;
    UsbBytes buffer(room * 10, 0xEE);
    SimSignal signal;  // the fixture's capture signal: 1 kHz, half scale
    std::vector<CUrbBuffer> urbs;
    std::vector<Call> calls(2);
    for (int t = 0; t < 2; ++t) {
        urbs.push_back(IsoRequest(CapturePipe(),
                                  USBD_START_ISO_TRANSFER_ASAP | USBD_TRANSFER_DIRECTION_IN | USBD_SHORT_TRANSFER_OK,
                                  std::vector<ULONG>(5, room), buffer.data() + t * 5 * room));
        ASSERT_EQ(STATUS_PENDING, m_device->SubmitUrb(urbs[t].get(), Record(calls[t])));
    }
    m_device->AdvanceFrames(10);
    ULONGLONG frame = 0;
    for (int t = 0; t < 2; ++t) {
        ASSERT_EQ(1, calls[t].count);
        auto& iso = urbs[t]->UrbIsochronousTransfer;
        for (ULONG p = 0; p < 5; ++p) {
            SCOPED_TRACE(t * 5 + p);
            ASSERT_EQ(96u, iso.IsoPacket[p].Length);
            const UCHAR* bytes = buffer.data() + iso.IsoPacket[p].Offset;
            for (ULONG i = 0; i < 48; ++i, ++frame) {
                const SHORT sample = static_cast<SHORT>(bytes[2 * i] | bytes[2 * i + 1] << 8);
                ASSERT_EQ(SimSignalSample(signal, frame, 0), sample) << "frame " << frame;
            }
            EXPECT_EQ(0xEE, bytes[96]) << "nothing written past the packet's length";
        }
    }
    EXPECT_EQ(480u, m_device->SignalFramesSent(fixture::kCaptureEndpoint));
    EXPECT_NE(0, SimSignalSample(signal, 12, 0)) << "the signal is not silence";
}

TEST_F(SimTransfer, InPacketFaultsAndRateChange)
{
    AudioFixtureOptions options = VelmaroProHeadsetOptions();
    options.rates = {48000, 44100};
    Open(CreateUac1Device(options));
    // The sampling-frequency request retunes the signal: 44.1 kHz gives nine 44-frame packets and one of 45.
    UCHAR rate[3] = {0x44, 0xAC, 0x00};
    URB request = {};
    BuildClassOrVendor(&request, URB_FUNCTION_CLASS_ENDPOINT, false, USB_AUDIO_SET_CUR,
                       USB_AUDIO_EP_SAMPLING_FREQ_CONTROL << 8, fixture::kCaptureEndpoint, rate, 3);
    ASSERT_EQ(STATUS_SUCCESS, m_device->SubmitUrb(&request, nullptr));

    m_device->QueueIsoFault(fixture::kCaptureEndpoint, {2, USBD_STATUS_SUCCESS, true});
    m_device->QueueIsoFault(fixture::kCaptureEndpoint, {3, USBD_STATUS_DATA_OVERRUN, false});
    UsbBytes buffer(98 * 10);
    CUrbBuffer urb = IsoRequest(CapturePipe(), USBD_START_ISO_TRANSFER_ASAP | USBD_TRANSFER_DIRECTION_IN,
                                std::vector<ULONG>(10, 98), buffer.data());
    m_device->SubmitUrb(urb.get(), nullptr);
    m_device->AdvanceFrames(10);
    auto& iso = urb->UrbIsochronousTransfer;
    std::vector<ULONG> lengths;
    for (ULONG p = 0; p < 10; ++p) {
        lengths.push_back(iso.IsoPacket[p].Length);
    }
    EXPECT_EQ((std::vector<ULONG>{88, 88, 0, 0, 88, 88, 88, 88, 88, 90}), lengths);
    EXPECT_EQ(USBD_STATUS_SUCCESS, iso.IsoPacket[2].Status);
    EXPECT_EQ(USBD_STATUS_DATA_OVERRUN, iso.IsoPacket[3].Status);
    EXPECT_EQ(1u, iso.ErrorCount);
}

TEST_F(SimTransfer, FeedbackEndpointSendsItsValue)
{
    AudioFixtureOptions options;
    options.highSpeed = true;
    options.feedback = true;
    Open(CreateUac2Device(options));
    m_device->SetFeedbackValue(fixture::kFeedbackEndpoint, 0x00060666);  // 6.025 samples per microframe
    UsbBytes buffer(4 * 5, 0);
    CUrbBuffer urb =
        IsoRequest(RenderPipe(1), USBD_START_ISO_TRANSFER_ASAP | USBD_TRANSFER_DIRECTION_IN | USBD_SHORT_TRANSFER_OK,
                   std::vector<ULONG>(5, 4), buffer.data());
    Call call;
    ASSERT_EQ(STATUS_PENDING, m_device->SubmitUrb(urb.get(), Record(call)));
    m_device->AdvanceFrames(5);
    ASSERT_EQ(1, call.count);
    for (ULONG p = 0; p < 5; ++p) {
        EXPECT_EQ(4u, urb->UrbIsochronousTransfer.IsoPacket[p].Length);
        EXPECT_EQ((UsbBytes{0x66, 0x06, 0x06, 0x00}), UsbBytes(buffer.begin() + 4 * p, buffer.begin() + 4 * p + 4));
    }

    // The high-speed data endpoint takes 8 packets per frame, in whole frames.
    UsbBytes data(24 * 8);
    CUrbBuffer eight = IsoRequest(RenderPipe(0), USBD_START_ISO_TRANSFER_ASAP, std::vector<ULONG>(8, 24), data.data());
    Call eightCall;
    EXPECT_EQ(STATUS_PENDING, m_device->SubmitUrb(eight.get(), Record(eightCall)));
    m_device->AdvanceFrames(1);
    EXPECT_EQ(1, eightCall.count);
    CUrbBuffer odd = IsoRequest(RenderPipe(0), USBD_START_ISO_TRANSFER_ASAP, std::vector<ULONG>(6, 24), data.data());
    EXPECT_EQ(STATUS_INVALID_PARAMETER, m_device->SubmitUrb(odd.get(), nullptr));
}

// A device clock that runs fast or slow against the bus: what the capture endpoint sends and what the feedback
// endpoint asks for follow it, so that a driver's drift, overrun and underrun paths can be reached.
TEST_F(SimTransfer, ClockOffsetMovesTheSignalAndTheFeedback)
{
    struct Case
    {
        LONG ppm;
        ULONGLONG framesPerSecond;
        ULONG feedback;
    };
    const Case cases[] = {
        {0, 48000, 48u << 14},
        {1000, 48048, static_cast<ULONG>((48ull << 14) * 1001 / 1000)},
        {-2500, 47880, static_cast<ULONG>((48ull << 14) * 9975 / 10000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ppm);
        AudioFixtureOptions options = VelmaroProHeadsetOptions();
        options.feedback = true;
        Open(CreateUac1Device(options));
        m_device->SetClockOffset(c.ppm);
        // One second of capture, 49 frames of room a packet.
        UsbBytes buffer(98 * 1000);
        CUrbBuffer capture = IsoRequest(CapturePipe(), USBD_START_ISO_TRANSFER_ASAP | USBD_TRANSFER_DIRECTION_IN,
                                        std::vector<ULONG>(1000, 98), buffer.data());
        UCHAR feedback[3] = {};
        CUrbBuffer rate =
            IsoRequest(RenderPipe(1), USBD_START_ISO_TRANSFER_ASAP | USBD_TRANSFER_DIRECTION_IN, {3}, feedback);
        Call captured;
        Call asked;
        ASSERT_EQ(STATUS_PENDING, m_device->SubmitUrb(capture.get(), Record(captured)));
        ASSERT_EQ(STATUS_PENDING, m_device->SubmitUrb(rate.get(), Record(asked)));
        m_device->AdvanceFrames(1000);
        ASSERT_EQ(1, captured.count);
        ASSERT_EQ(1, asked.count);
        EXPECT_EQ(c.framesPerSecond, m_device->SignalFramesSent(fixture::kCaptureEndpoint));
        ULONGLONG bytes = 0;
        for (ULONG p = 0; p < 1000; ++p) {
            bytes += capture->UrbIsochronousTransfer.IsoPacket[p].Length;
        }
        EXPECT_EQ(2 * c.framesPerSecond, bytes);
        EXPECT_EQ(c.feedback, static_cast<ULONG>(feedback[0] | feedback[1] << 8 | feedback[2] << 16));
    }
}

// A port reset, as a hub does it: everything in flight on every pipe ends cancelled, while the configuration,
// the alternate settings and the pipe handles stay as they were.
TEST_F(SimTransfer, PortResetCancelsEveryTransferAndKeepsThePipes)
{
    UsbBytes out(192 * 2);
    UsbBytes in(98 * 2);
    UCHAR word[2] = {};
    CUrbBuffer render = IsoRequest(RenderPipe(), USBD_START_ISO_TRANSFER_ASAP, {192, 192}, out.data());
    CUrbBuffer capture =
        IsoRequest(CapturePipe(), USBD_START_ISO_TRANSFER_ASAP | USBD_TRANSFER_DIRECTION_IN, {98, 98}, in.data());
    URB status = {};
    UsbBuildInterruptOrBulkTransferRequest(&status, sizeof(struct _URB_BULK_OR_INTERRUPT_TRANSFER), m_interruptPipe,
                                           word, nullptr, sizeof(word),
                                           USBD_TRANSFER_DIRECTION_IN | USBD_SHORT_TRANSFER_OK, nullptr);
    Call calls[3];
    PURB urbs[3] = {render.get(), capture.get(), &status};
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(STATUS_PENDING, m_device->SubmitUrb(urbs[i], Record(calls[i])));
    }
    EXPECT_EQ(STATUS_SUCCESS, m_device->InternalDeviceControl(IOCTL_INTERNAL_USB_RESET_PORT, nullptr, nullptr));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(1, calls[i].count);
        EXPECT_EQ(STATUS_CANCELLED, calls[i].status);
        EXPECT_EQ(USBD_STATUS_CANCELED, urbs[i]->UrbHeader.Status);
    }
    EXPECT_EQ(USBD_STATUS_CANCELED, capture->UrbIsochronousTransfer.IsoPacket[1].Status);
    EXPECT_EQ(0u, m_device->PendingRequests());
    EXPECT_EQ(1u, m_device->ResetPortCount());
    EXPECT_EQ(1, m_device->AlternateSetting(fixture::kRenderInterface));
    EXPECT_EQ(1, m_device->AlternateSetting(fixture::kCaptureInterface));

    // The same handles carry new transfers, scheduled from the current frame again.
    render = IsoRequest(RenderPipe(), USBD_START_ISO_TRANSFER_ASAP, {192, 192}, out.data());
    Call again;
    ASSERT_EQ(STATUS_PENDING, m_device->SubmitUrb(render.get(), Record(again)));
    EXPECT_EQ(m_device->CurrentFrame(), render->UrbIsochronousTransfer.StartFrame);
    m_device->AdvanceFrames(2);
    EXPECT_EQ(STATUS_SUCCESS, again.status);
    EXPECT_EQ(1u, m_device->OutRecord(fixture::kRenderEndpoint).transfers);
    status.UrbBulkOrInterruptTransfer.TransferBufferLength = sizeof(word);
    ASSERT_EQ(STATUS_PENDING, m_device->SubmitUrb(&status, Record(calls[2])));
    m_device->PushInData(fixture::kInterruptEndpoint, {0x00, fixture::kRenderFeatureUnit});
    EXPECT_EQ(STATUS_SUCCESS, calls[2].status);
}

TEST_F(SimTransfer, InterruptEndpointDeliversStatusWordsAndAbortCancels)
{
    UCHAR word[2] = {};
    URB urb = {};
    UsbBuildInterruptOrBulkTransferRequest(&urb, sizeof(struct _URB_BULK_OR_INTERRUPT_TRANSFER), m_interruptPipe, word,
                                           nullptr, sizeof(word), USBD_TRANSFER_DIRECTION_IN | USBD_SHORT_TRANSFER_OK,
                                           nullptr);
    Call call;
    ASSERT_EQ(STATUS_PENDING, m_device->SubmitUrb(&urb, Record(call)));
    m_device->PushInData(fixture::kInterruptEndpoint, {0x00, fixture::kRenderFeatureUnit});
    ASSERT_EQ(1, call.count);
    EXPECT_EQ(STATUS_SUCCESS, call.status);
    EXPECT_EQ(2u, urb.UrbBulkOrInterruptTransfer.TransferBufferLength);
    EXPECT_EQ(fixture::kRenderFeatureUnit, word[1]);

    // Data queued before the transfer is taken at once.
    m_device->PushInData(fixture::kInterruptEndpoint, {0x40, 0x05});
    urb.UrbBulkOrInterruptTransfer.TransferBufferLength = sizeof(word);
    EXPECT_EQ(STATUS_SUCCESS, m_device->SubmitUrb(&urb, nullptr));
    EXPECT_EQ(0x40, word[0]);

    // The status loop's stop: abort the pipe, the pending transfer completes cancelled.
    urb.UrbBulkOrInterruptTransfer.TransferBufferLength = sizeof(word);
    Call pending;
    ASSERT_EQ(STATUS_PENDING, m_device->SubmitUrb(&urb, Record(pending)));
    URB abort = {};
    abort.UrbPipeRequest.Hdr.Length = sizeof(struct _URB_PIPE_REQUEST);
    abort.UrbPipeRequest.Hdr.Function = URB_FUNCTION_ABORT_PIPE;
    abort.UrbPipeRequest.PipeHandle = m_interruptPipe;
    EXPECT_EQ(STATUS_SUCCESS, m_device->SubmitUrb(&abort, nullptr));
    EXPECT_EQ(1, pending.count);
    EXPECT_EQ(STATUS_CANCELLED, pending.status);
    EXPECT_EQ(USBD_STATUS_CANCELED, urb.UrbHeader.Status);
    EXPECT_EQ(1u, m_device->PipeAbortCount(fixture::kInterruptEndpoint));
}

TEST_F(SimTransfer, CancelledAndDisconnectedTransfersMarkEveryPacket)
{
    UsbBytes out(192 * 2);
    UsbBytes in(98 * 2);
    CUrbBuffer render = IsoRequest(RenderPipe(), USBD_START_ISO_TRANSFER_ASAP, {192, 192}, out.data());
    CUrbBuffer capture =
        IsoRequest(CapturePipe(), USBD_START_ISO_TRANSFER_ASAP | USBD_TRANSFER_DIRECTION_IN, {98, 98}, in.data());
    Call renderCall;
    Call captureCall;
    ASSERT_EQ(STATUS_PENDING, m_device->SubmitUrb(render.get(), Record(renderCall)));
    ASSERT_EQ(STATUS_PENDING, m_device->SubmitUrb(capture.get(), Record(captureCall)));
    EXPECT_TRUE(m_device->Cancel(render.get()));
    EXPECT_EQ(STATUS_CANCELLED, renderCall.status);
    EXPECT_EQ(USBD_STATUS_CANCELED, render->UrbIsochronousTransfer.IsoPacket[1].Status);
    EXPECT_EQ(2u, render->UrbIsochronousTransfer.ErrorCount);

    m_device->Disconnect();
    EXPECT_EQ(1, captureCall.count);
    EXPECT_EQ(STATUS_DEVICE_NOT_CONNECTED, captureCall.status);
    EXPECT_EQ(USBD_STATUS_DEVICE_GONE, capture->UrbIsochronousTransfer.IsoPacket[0].Status);
    EXPECT_EQ(0u, capture->UrbIsochronousTransfer.IsoPacket[0].Length);
    m_device->AdvanceFrames(5);
    EXPECT_EQ(1, renderCall.count);
    EXPECT_EQ(0u, m_device->OutRecord(fixture::kRenderEndpoint).transfers);
}

TEST_F(SimTransfer, HaltedEndpointFailsUntilItsPipeIsReset)
{
    m_device->HaltEndpoint(fixture::kRenderEndpoint);
    UsbBytes data(192);
    CUrbBuffer urb = IsoRequest(RenderPipe(), USBD_START_ISO_TRANSFER_ASAP, {192}, data.data());
    EXPECT_EQ(STATUS_UNSUCCESSFUL, m_device->SubmitUrb(urb.get(), nullptr));
    EXPECT_EQ(USBD_STATUS_STALL_PID, urb->UrbHeader.Status);

    URB reset = {};
    reset.UrbPipeRequest.Hdr.Length = sizeof(struct _URB_PIPE_REQUEST);
    reset.UrbPipeRequest.Hdr.Function = URB_FUNCTION_SYNC_RESET_PIPE_AND_CLEAR_STALL;
    reset.UrbPipeRequest.PipeHandle = RenderPipe();
    EXPECT_EQ(STATUS_SUCCESS, m_device->SubmitUrb(&reset, nullptr));
    EXPECT_EQ(1u, m_device->PipeResetCount(fixture::kRenderEndpoint));
    urb = IsoRequest(RenderPipe(), USBD_START_ISO_TRANSFER_ASAP, {192}, data.data());
    EXPECT_EQ(STATUS_PENDING, m_device->SubmitUrb(urb.get(), nullptr));
}

TEST_F(SimTransfer, FrameCounterAcrossTheWrap)
{
    m_device->SetFrameNumber(0xFFFFFFFE);
    URB urb = {};
    urb.UrbGetCurrentFrameNumber.Hdr.Length = sizeof(struct _URB_GET_CURRENT_FRAME_NUMBER);
    urb.UrbGetCurrentFrameNumber.Hdr.Function = URB_FUNCTION_GET_CURRENT_FRAME_NUMBER;
    ASSERT_EQ(STATUS_SUCCESS, m_device->SubmitUrb(&urb, nullptr));
    EXPECT_EQ(0xFFFFFFFEu, urb.UrbGetCurrentFrameNumber.FrameNumber);

    // A transfer scheduled across the wrap by an explicit start frame completes in order.
    UsbBytes data(192 * 4);
    CUrbBuffer iso = IsoRequest(RenderPipe(), 0, std::vector<ULONG>(4, 192), data.data(), 0xFFFFFFFF);
    Call call;
    ASSERT_EQ(STATUS_PENDING, m_device->SubmitUrb(iso.get(), Record(call)));
    m_device->AdvanceFrames(4);
    EXPECT_EQ(0, call.count);
    m_device->AdvanceFrames(1);
    EXPECT_EQ(1, call.count);
    EXPECT_EQ(3u, m_device->CurrentFrame());
}

TEST_F(SimTransfer, PacingCompletesTransfersWithoutSteps)
{
    const struct
    {
        const char* name;
        void (CSimUsbDevice::*start)();
    } modes[] = {{"free running", &CSimUsbDevice::StartFreeRunningPacing},
                 {"real time", &CSimUsbDevice::StartRealTimePacing}};
    for (const auto& mode : modes) {
        SCOPED_TRACE(mode.name);
        m_device->ClearOutRecord(fixture::kRenderEndpoint);
        std::mutex lock;
        std::condition_variable changed;
        int completed = 0;
        UsbBytes data(192 * 2);
        std::vector<CUrbBuffer> urbs;
        for (int t = 0; t < 3; ++t) {
            urbs.push_back(IsoRequest(RenderPipe(), USBD_START_ISO_TRANSFER_ASAP, {192, 192}, data.data()));
        }
        (m_device.get()->*mode.start)();
        for (CUrbBuffer& urb : urbs) {
            m_device->SubmitUrb(urb.get(), [&](NTSTATUS) {
                std::lock_guard<std::mutex> guard(lock);
                ++completed;
                changed.notify_all();
            });
        }
        {
            std::unique_lock<std::mutex> guard(lock);
            EXPECT_TRUE(changed.wait_for(guard, std::chrono::seconds(10), [&] { return completed == 3; }));
        }
        m_device->StopPacing();
        EXPECT_EQ(6u, m_device->OutRecord(fixture::kRenderEndpoint).packetSizes.size());
    }
}

}  // namespace
}  // namespace host::test
