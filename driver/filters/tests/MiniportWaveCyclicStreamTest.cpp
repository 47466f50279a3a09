// CMiniportWaveCyclicStream on the Audio Class 1.0 engines of the simulated headset: buffer and framing, the
// prefill, positions per state, capture, another client or byte rate, ten transfers in flight, the engine's
// restart report, the "StreamBlock" setting, format changes and a data path that allocates nothing.
#include "driver/core/UsbAudioDevice.h"
#include "driver/filters/DspInterleaveSrc.h"
#include "driver/filters/MiniportWaveCyclicStream.h"
#include "driver/filters/tests/WaveFilterFixture.h"
#include "driver/host/Registry.h"
#include "driver/host/usb/AudioFixtures.h"
#include "driver/host/usb/SimUsbStack.h"
#include "driver/uac1/Uac1Hal.h"

#include <cstring>
#include <memory>

using enginetest::Format;
using namespace wavetest;

namespace {

const std::u16string kDriverKey = u"{4d36e96c-e325-11ce-bfc1-08002be10318}\\0007";
const std::u16string kSettings =
    u"\\Registry\\Machine\\SYSTEM\\CurrentControlSet\\Control\\Class\\" + kDriverKey + u"\\Settings";
const std::u16string kInstanceKey =
    u"\\Registry\\Machine\\SYSTEM\\CurrentControlSet\\Enum\\USB\\VID_7A7A&PID_4210\\5&1A2B&0&4";

class CDevice : public CUsbAudioDevice
{
public:
    CDevice() : CUsbAudioDevice(nullptr) {}
};

// A render or capture client of another kind, as the ASIO interface registers one; fills with 0x5A.
struct OtherClient
{
    CyclicClient* record = nullptr;
    static VOID OnNotice(PVOID context, PVOID argument1, PVOID)
    {
        auto* self = static_cast<OtherClient*>(context);
        auto* notice = static_cast<CyclicNotice*>(argument1);
        if (notice->Kind == 3 && notice->Client == self->record)
            memset(reinterpret_cast<PVOID>(notice->Value1), 0x5A, notice->Value2);
    }
};

class WaveStreamTest : public host::HostTest
{
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        RegisterUac1Hal();
        m_driver = host::CreateDriverObject(L"KALVOR4210");
    }

    void TearDown() override
    {
        CloseStream();
        if (m_other.record)
            Control()->CloseClient(m_other.record->Registration);
        m_other.record = nullptr;
        if (m_unknown)
            m_unknown->Release();
        if (m_port) {
            host::ReleasePortMiniport(m_port);
            m_port->Release();
        }
        if (m_stack)
            m_stack->FollowClock(false);
        if (m_adapter)
            Hal()->Release();
        if (m_fdo) {
            IoDetachDevice(m_stack->PhysicalDeviceObject());
            IoDeleteDevice(m_fdo);
        }
        m_stack.reset();
        m_device.reset();
        host::DeleteDriverObject(m_driver);
        SetHalFactory(HalClass::Uac1, nullptr);
        HostTest::TearDown();
    }

    IAudioHal* Hal() const { return static_cast<IAudioHal*>(m_adapter); }
    ICyclicControl* Control()
    {
        PVOID face = nullptr;
        EXPECT_EQ(STATUS_SUCCESS, m_engine->QueryInterface(IID_ICyclicControl, &face));
        static_cast<ICyclicControl*>(face)->Release();
        return static_cast<ICyclicControl*>(face);
    }

    // The headset (with the given rates) on its stack, the HAL, and the wave filter of one direction.
    // A "StreamBlock" value of streamBlockBytes bytes is written first (none when 0).
    void Plug(bool capture, std::vector<ULONG> rates = {48000}, ULONG streamBlock = 0, ULONG streamBlockBytes = 0)
    {
        host::ResetRegistry();
        HANDLE key = nullptr;
        ASSERT_EQ(STATUS_SUCCESS, host::CreateRegistryPath(kInstanceKey, &key));
        ZwClose(key);
        if (streamBlockBytes)
            host::WriteRegistryValue(kSettings, u"StreamBlock", REG_BINARY, &streamBlock, streamBlockBytes);
        host::AudioFixtureOptions options = host::VelmaroProHeadsetOptions();
        options.rates = std::move(rates);
        m_device = host::CreateUac1Device(options);
        m_device->SetSignal(host::fixture::kCaptureEndpoint, m_signal);
        host::PhysicalDeviceInfo info;
        info.instancePath = u"USB\\VID_7A7A&PID_4210\\5&1A2B&0&4";
        info.hardwareIds = {u"USB\\VID_7A7A&PID_4210"};
        info.driverKey = kDriverKey;
        m_stack = std::make_unique<host::CSimUsbStack>(*m_device, info);
        m_stack->FollowClock(true);
        ASSERT_EQ(STATUS_SUCCESS,
                  IoCreateDevice(m_driver, DriverExtensionSize(), nullptr, FILE_DEVICE_KS, 0, FALSE, &m_fdo));
        InitializeDriverExtension(m_fdo);
        PDEVICE_OBJECT pdo = m_stack->PhysicalDeviceObject();
        IoAttachDeviceToDeviceStack(m_fdo, pdo);
        m_adapter = new (NonPagedPoolNx, kUsbAudioDeviceTag) CDevice;
        Hal()->AddRef();
        ASSERT_EQ(STATUS_SUCCESS, Hal()->Init(nullptr, m_fdo, pdo, pdo));
        ULONG index = 0;
        for (; index < Hal()->GetStreamEngineCount(); ++index) {
            ASSERT_EQ(STATUS_SUCCESS, Hal()->GetStreamEngine(index, &m_engine));
            if ((m_engine->IsCapture() != 0) == capture)
                break;
        }
        ASSERT_LT(index, Hal()->GetStreamEngineCount());
        ASSERT_EQ(STATUS_SUCCESS, PcNewPort(&m_port, CLSID_PortWaveCyclic));
        ASSERT_EQ(STATUS_SUCCESS, CreateMiniportWaveCyclic(&m_unknown, GUID{}, nullptr, NonPagedPool, index));
        ASSERT_EQ(STATUS_SUCCESS, m_port->Init(m_fdo, nullptr, m_unknown, Hal(), nullptr));
        PVOID face = nullptr;
        ASSERT_EQ(STATUS_SUCCESS, m_unknown->QueryInterface(IID_IMiniportWaveCyclic, &face));
        static_cast<IMiniportWaveCyclic*>(face)->Release();
        m_miniport = static_cast<CMiniportWaveCyclic*>(static_cast<IMiniportWaveCyclic*>(face));
        m_capture = capture;
    }

    // The engine's first format: the headset's 48 kHz, 16-bit stereo (render) or mono (capture).
    WAVEFORMATEXTENSIBLE EngineFormat()
    {
        WAVEFORMATEXTENSIBLE format = {};
        EXPECT_EQ(STATUS_SUCCESS, m_engine->GetFormat(0, &format));
        return format;
    }
    NTSTATUS OpenStream(const WAVEFORMATEXTENSIBLE& wave)
    {
        std::vector<UCHAR> format = DataFormat(wave);
        NTSTATUS status = m_faces.Open(m_miniport, format, m_capture);
        m_stream = m_faces.stream;
        m_dma = m_faces.dma;
        m_object = static_cast<CMiniportWaveCyclicStream*>(m_stream);
        return status;
    }
    void CloseStream()
    {
        m_faces.Release();
        m_stream = nullptr;
        m_dma = nullptr;
        m_object = nullptr;
    }
    NTSTATUS Step(std::initializer_list<KSSTATE> states)
    {
        NTSTATUS status = STATUS_SUCCESS;
        for (KSSTATE state : states)
            if (NT_SUCCESS(status))
                status = m_stream->SetState(state);
        return status;
    }
    ULONG Position()
    {
        ULONG position = 0xFFFFFFFF;
        EXPECT_EQ(STATUS_SUCCESS, m_stream->GetPosition(&position));
        return position;
    }
    // The buffer filled through CopyTo at DISPATCH_LEVEL, as the port writes it: byte i holds pattern(i).
    void FillBuffer()
    {
        std::vector<UCHAR> pattern(m_dma->BufferSize());
        for (size_t i = 0; i < pattern.size(); ++i)
            pattern[i] = static_cast<UCHAR>(i * 7 + i / 256);
        KIRQL irql;
        KeRaiseIrql(DISPATCH_LEVEL, &irql);
        m_dma->CopyTo(m_dma->SystemAddress(), pattern.data(), static_cast<ULONG>(pattern.size()));
        KeLowerIrql(irql);
        m_pattern = pattern;
    }
    // Runs until the next render transfer completes (the OUT record grows), at most 20 ms.
    size_t RunToCompletion()
    {
        const size_t before = m_device->OutRecord(host::fixture::kRenderEndpoint).bytes.size();
        for (int ms = 0; ms < 20; ++ms) {
            host::AdvanceTimeMs(1);
            const size_t now = m_device->OutRecord(host::fixture::kRenderEndpoint).bytes.size();
            if (now != before)
                return now;
        }
        ADD_FAILURE() << "no transfer completed";
        return before;
    }
    // Every byte of the OUT record is the buffer's byte at (start + n) mod its size.
    void ExpectPlayedFrom(ULONG start)
    {
        const host::UsbBytes bytes = m_device->OutRecord(host::fixture::kRenderEndpoint).bytes;
        ASSERT_GT(bytes.size(), m_pattern.size());
        for (size_t n = 0; n < bytes.size(); ++n)
            ASSERT_EQ(m_pattern[(start + n) % m_pattern.size()], bytes[n]) << "byte " << n;
    }

    PDRIVER_OBJECT m_driver = nullptr;
    std::unique_ptr<host::CSimUsbDevice> m_device;
    std::unique_ptr<host::CSimUsbStack> m_stack;
    PDEVICE_OBJECT m_fdo = nullptr;
    CUsbAudioDevice* m_adapter = nullptr;
    IStreamEngine* m_engine = nullptr;  // borrowed from the HAL
    PPORT m_port = nullptr;
    PUNKNOWN m_unknown = nullptr;
    CMiniportWaveCyclic* m_miniport = nullptr;
    bool m_capture = false;
    host::SimSignal m_signal;
    StreamFaces m_faces;
    IMiniportWaveCyclicStream* m_stream = nullptr;  // m_faces' faces
    IDmaChannel* m_dma = nullptr;
    CMiniportWaveCyclicStream* m_object = nullptr;
    std::vector<UCHAR> m_pattern;
    OtherClient m_other;
};

const WAVEFORMATEXTENSIBLE kStereo = Format(2, 48000, 16);

TEST_F(WaveStreamTest, RenderPlaysTheBufferFromThePrefillOnBitExact)
{
    Plug(false);
    ASSERT_EQ(STATUS_SUCCESS, OpenStream(kStereo));
    EXPECT_EQ(9600u, m_dma->AllocatedBufferSize());
    ULONG framing = 0;
    EXPECT_EQ(10u, m_stream->SetNotificationFreq(3, &framing));
    EXPECT_EQ(1920u, framing);
    m_dma->SetBufferSize(9600);
    EXPECT_EQ(9600u, m_dma->BufferSize());
    FillBuffer();
    ASSERT_EQ(STATUS_SUCCESS, Step({KSSTATE_ACQUIRE, KSSTATE_PAUSE, KSSTATE_RUN}));
    host::AdvanceTimeMs(120);
    // 5 ms x 3 transfers: the first fill starts 2880 bytes before the buffer's end.
    ExpectPlayedFrom(9600 - 2880);
    ASSERT_EQ(STATUS_SUCCESS, Step({KSSTATE_STOP}));
}

TEST_F(WaveStreamTest, PositionsFollowTheStateAndInterpolate)
{
    Plug(false);
    ASSERT_EQ(STATUS_SUCCESS, OpenStream(kStereo));
    ASSERT_EQ(STATUS_SUCCESS, Step({KSSTATE_ACQUIRE, KSSTATE_PAUSE}));
    EXPECT_EQ(0u, Position());
    ASSERT_EQ(STATUS_SUCCESS, Step({KSSTATE_RUN}));
    EXPECT_EQ(STATUS_SUCCESS, m_stream->SetState(KSSTATE_RUN)) << "a second RUN";
    // Past a wrap of the 9600-byte buffer: at each completion the position is the bytes played, 2 ms later
    // 384 bytes on; never past the transfer now playing.
    for (int transfer = 0; transfer < 14; ++transfer) {
        const size_t played = RunToCompletion();
        EXPECT_EQ(played % 9600, Position());
        host::AdvanceTimeMs(2);
        EXPECT_EQ((played + 384) % 9600, Position());
    }
    host::AdvanceTimeMs(1);
    ASSERT_EQ(STATUS_SUCCESS, Step({KSSTATE_PAUSE}));
    // The engine's stop returns the queued transfers too: the completed position counts whole transfers.
    const ULONG paused = Position();
    EXPECT_EQ(0u, paused % 960);
    host::AdvanceTimeMs(20);
    EXPECT_EQ(paused, Position()) << "PAUSE keeps the completed position";
    ASSERT_EQ(STATUS_SUCCESS, Step({KSSTATE_ACQUIRE, KSSTATE_STOP}));
    EXPECT_EQ(0u, Position());
}

// RUN to STOP in one request: the engine client is closed on the way, so the engine is free and a new RUN
// starts it again.
TEST_F(WaveStreamTest, StopFromRunClosesTheClient)
{
    Plug(false);
    ASSERT_EQ(STATUS_SUCCESS, OpenStream(kStereo));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(STATUS_SUCCESS, m_stream->SetState(KSSTATE_RUN));
        host::AdvanceTimeMs(20);
        EXPECT_EQ(1, m_device->AlternateSetting(host::fixture::kRenderInterface));
        ASSERT_EQ(STATUS_SUCCESS, m_stream->SetState(KSSTATE_STOP));
        EXPECT_EQ(0, m_device->AlternateSetting(host::fixture::kRenderInterface));
        EXPECT_EQ(0u, Position());
    }
}

TEST_F(WaveStreamTest, CaptureFillsTheBufferAndTrailsTheCompletedPosition)
{
    Plug(true);
    const WAVEFORMATEXTENSIBLE mono = EngineFormat();
    ASSERT_EQ(1, mono.Format.nChannels);
    ASSERT_EQ(STATUS_SUCCESS, OpenStream(mono));
    ASSERT_EQ(4800u, m_dma->AllocatedBufferSize());
    ASSERT_EQ(STATUS_SUCCESS, Step({KSSTATE_ACQUIRE, KSSTATE_PAUSE, KSSTATE_RUN}));
    // Step by step past two wraps: at each delivery the position is where the last transfer began, and it
    // never passes the data delivered.
    ULONG fill = m_object->FillPosition();
    int deliveries = 0;
    for (int ms = 0; ms < 130; ++ms) {
        host::AdvanceTimeMs(1);
        const ULONG now = m_object->FillPosition();
        const ULONG position = Position();
        const ULONG behind = (now + 4800 - position) % 4800;
        if (now != fill) {
            ++deliveries;
            EXPECT_EQ((now + 4800 - fill) % 4800, behind) << "at " << ms << " ms";
        }
        EXPECT_EQ(0u, position % 2);
        fill = now;
    }
    EXPECT_GE(deliveries, 20);
    // 4800 bytes are 2400 frames, 50 periods of the 1 kHz sine: each byte holds the signal of its frame.
    std::vector<UCHAR> copy(4800);
    KIRQL irql;
    KeRaiseIrql(DISPATCH_LEVEL, &irql);
    m_dma->CopyFrom(copy.data(), m_dma->SystemAddress(), 4800);
    KeLowerIrql(irql);
    const auto* samples = reinterpret_cast<const SHORT*>(copy.data());
    for (ULONG frame = 0; frame < 2400; ++frame)
        ASSERT_EQ(host::SimSignalSample(m_signal, frame, 0), samples[frame]) << "frame " << frame;
    ASSERT_EQ(STATUS_SUCCESS, Step({KSSTATE_STOP}));
}

// Another client (the ASIO client's kind) takes the engine: this stream's data stays out of the transfers but its
// fill position moves with each of them. At another byte rate its position advances at its own rate.
TEST_F(WaveStreamTest, AnotherClientOrByteRateLeavesTheBufferUnplayed)
{
    struct Case
    {
        const char* name;
        ULONG otherRate;
    };
    for (const Case& c : {Case{"same rate", 48000}, Case{"44.1 kHz", 44100}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        m_other = {};
        Plug(false, {44100, 48000});
        ASSERT_EQ(STATUS_SUCCESS, OpenStream(kStereo));
        FillBuffer();
        ASSERT_EQ(STATUS_SUCCESS, m_stream->SetState(KSSTATE_RUN));
        host::AdvanceTimeMs(20);
        WAVEFORMATEXTENSIBLE otherFormat = Format(2, c.otherRate, 16);
        ICyclicControl* control = Control();
        ASSERT_EQ(STATUS_SUCCESS,
                  control->OpenClient(CyclicClientAsio, &otherFormat, 5, 3, OtherClient::OnNotice, &m_other,
                                      &m_other.record));
        ULONG length = 0, start = 0;
        ASSERT_EQ(STATUS_SUCCESS, control->AllocateClient(m_other.record->Registration, &length, &start));
        ASSERT_EQ(STATUS_SUCCESS, control->AttachBuffer(m_other.record->Registration, start + 5, &length, nullptr));
        host::AdvanceTimeMs(20);
        m_device->ClearOutRecord(host::fixture::kRenderEndpoint);
        const ULONG fillBefore = m_object->FillPosition();
        const ULONG positionBefore = Position();
        host::AdvanceTimeMs(45);
        host::SimOutRecord record = m_device->OutRecord(host::fixture::kRenderEndpoint);
        ASSERT_GT(record.bytes.size(), 0u);
        for (size_t i = 0; i < record.bytes.size(); ++i)
            ASSERT_EQ(0x5A, record.bytes[i]) << "byte " << i;
        // At the same rate each 5 ms transfer (one filled for each completed) moves the fill by 960 bytes; at
        // another rate it stays.
        const ULONG moved = (m_object->FillPosition() + 9600 - fillBefore) % 9600;
        if (c.otherRate == 48000) {
            EXPECT_EQ(record.transfers * 960 % 9600, moved);
            EXPECT_NE(0u, moved);
        } else {
            EXPECT_EQ(0u, moved);
        }
        // Either way the position runs at the stream's own 192 bytes a millisecond: 45 ms, give or take a
        // transfer.
        const ULONG advanced = (Position() + 9600 - positionBefore) % 9600;
        EXPECT_NEAR(45.0 * 192, advanced, 960.0);
    }
}

// With "StreamBlock" 10 the engine keeps ten transfers queued: the ring is full, not empty, so the position
// still runs between completions. The prefill of ten transfers is bounded to leave one transfer unplayed.
TEST_F(WaveStreamTest, TenTransfersInFlight)
{
    Plug(false, {48000}, 10, 4);
    ASSERT_EQ(STATUS_SUCCESS, OpenStream(kStereo));
    EXPECT_EQ(10u, m_object->StreamBlock());
    FillBuffer();
    ASSERT_EQ(STATUS_SUCCESS, m_stream->SetState(KSSTATE_RUN));
    for (int transfer = 0; transfer < 12; ++transfer) {
        const size_t played = RunToCompletion();
        EXPECT_EQ(played % 9600, Position());
        host::AdvanceTimeMs(2);
        EXPECT_EQ((played + 384) % 9600, Position());
    }
    ExpectPlayedFrom(960);
}

// Ten transfers filled and none completed: a ring whose indices meet is full, not empty. A completion then
// leaves the next transfer playing, and the position runs on within it.
TEST_F(WaveStreamTest, TenFilledTransfersAreNotAnEmptyRing)
{
    Plug(false, {48000}, 10, 4);
    ASSERT_EQ(STATUS_SUCCESS, OpenStream(kStereo));
    ASSERT_EQ(STATUS_SUCCESS, m_stream->SetState(KSSTATE_RUN));
    ASSERT_EQ(10u, m_device->PendingRequests());
    ASSERT_EQ(0u, m_device->OutRecord(host::fixture::kRenderEndpoint).transfers);
    // The first transfer's completion, as the engine reports it; the engine's own first one is 7 ms away.
    CyclicNotice done = {const_cast<CyclicClient*>(m_object->EngineClient()), 1, 960, 0};
    CMiniportWaveCyclicStream::EngineCallback(m_object, &done, nullptr);
    host::AdvanceTimeMs(2);
    ASSERT_EQ(0u, m_device->OutRecord(host::fixture::kRenderEndpoint).transfers);
    EXPECT_EQ(960u + 384, Position());
}

// The engine's report carries bit 31 on its transfer length (the stream started over); with "StreamBlock" 7 the
// prefill is 35 ms, and the audio plays bit-exact from there.
TEST_F(WaveStreamTest, RestartBitIsNotPartOfTheTransferLength)
{
    Plug(false, {48000}, 7, 4);
    ASSERT_EQ(STATUS_SUCCESS, OpenStream(kStereo));
    FillBuffer();
    ASSERT_EQ(STATUS_SUCCESS, m_stream->SetState(KSSTATE_RUN));
    host::AdvanceTimeMs(120);
    ExpectPlayedFrom(9600 - 6720);
    // A later report from another client of 32 ms x 10 transfers still leaves one transfer of the buffer.
    CyclicClient other = *m_object->EngineClient();
    other.Format = Format(2, 48000, 16);
    other.Format.dwChannelMask = 0x33;
    CyclicNotice report = {&other, CyclicNoticeCurrent, 32 | CyclicNoticeRestarted, 10};
    CMiniportWaveCyclicStream::EngineCallback(m_object, &report, nullptr);
    // One transfer is 6144 bytes: the prefill is bounded to 3456.
    EXPECT_EQ(6144u, m_object->FillPosition());
}

// The converter goes from the engine's format to the stream's: re-formatted (and reset) on a report that says
// the stream started over or carries another format, left alone otherwise (reports of another client here).
TEST_F(WaveStreamTest, ConfigurationReportsReformatTheConverter)
{
    Plug(false, {44100, 48000});
    ASSERT_EQ(STATUS_SUCCESS, OpenStream(kStereo));
    const CDspInterleaveSrc* converter = m_object->Converter();
    ASSERT_NE(nullptr, converter);
    EXPECT_EQ(0u, converter->InputFormat().Format.nSamplesPerSec);
    // The engine's own report when the stream runs.
    ASSERT_EQ(STATUS_SUCCESS, m_stream->SetState(KSSTATE_RUN));
    host::AdvanceTimeMs(10);
    EXPECT_EQ(0, memcmp(&m_object->EngineClient()->Format, &converter->InputFormat(), sizeof(WAVEFORMATEXTENSIBLE)));
    CyclicClient other = *m_object->EngineClient();
    struct Case
    {
        const char* name;
        ULONG rate;
        ULONG restart;
        ULONG inputRate;
    } cases[] = {{"restart at 44.1 kHz", 44100, CyclicNoticeRestarted, 44100},
                 {"another format, no restart bit", 48000, 0, 48000},
                 {"restart at 44.1 kHz again", 44100, CyclicNoticeRestarted, 44100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        other.Format = Format(2, c.rate, 16);
        CyclicNotice report = {&other, CyclicNoticeCurrent, 5 | c.restart, 3};
        CMiniportWaveCyclicStream::EngineCallback(m_object, &report, nullptr);
        EXPECT_EQ(c.inputRate, converter->InputFormat().Format.nSamplesPerSec);
        EXPECT_EQ(0, memcmp(&m_object->Format(), &converter->OutputFormat(), sizeof(WAVEFORMATEXTENSIBLE)));
        // 44.1 to 48 kHz runs through the split stage and one rate stage; 48 to 48 through the split alone.
        EXPECT_EQ(c.inputRate == 44100, converter->ChainStage(1) != nullptr);
    }
}

// Each allocation of the stream's creation fails once: a failing status each time, and nothing stays allocated
// (also of a converter allocated only in part).
TEST_F(WaveStreamTest, CreationFailsCleanlyWhereverThePoolRunsOut)
{
    Plug(false);
    bool opened = false;
    for (size_t n = 0; !opened && n < 200; ++n) {
        SCOPED_TRACE(n);
        const size_t blocks = host::PoolBlockCount();
        host::PoolFailAfter(n);
        NTSTATUS status = OpenStream(kStereo);
        host::PoolFailAfter(SIZE_MAX);
        opened = NT_SUCCESS(status);
        CloseStream();
        EXPECT_EQ("", host::PoolLeaksSince(blocks));
    }
    EXPECT_TRUE(opened);
}

// Reports before the buffer or the engine's rate is known divide by nothing.
TEST_F(WaveStreamTest, ReportsBeforeARateOrABufferAreSafe)
{
    Plug(false);
    ASSERT_EQ(STATUS_SUCCESS, OpenStream(kStereo));
    ASSERT_EQ(STATUS_SUCCESS, m_stream->SetState(KSSTATE_RUN));
    host::AdvanceTimeMs(20);
    const ULONG fillBefore = m_object->FillPosition();
    // A client at 44.1 kHz whose configuration never reached the stream.
    CyclicClient other = *m_object->EngineClient();
    other.Format = Format(2, 44100, 16);
    UCHAR transfer[882] = {};
    CyclicNotice fill = {&other, 3, reinterpret_cast<ULONG_PTR>(transfer), sizeof(transfer)};
    CyclicNotice done = {&other, 1, sizeof(transfer), 0};
    CMiniportWaveCyclicStream::EngineCallback(m_object, &fill, nullptr);
    CMiniportWaveCyclicStream::EngineCallback(m_object, &done, nullptr);
    EXPECT_LT(Position(), 9600u);
    EXPECT_EQ(fillBefore, m_object->FillPosition());
    m_dma->FreeBuffer();
    CyclicNotice own = {const_cast<CyclicClient*>(m_object->EngineClient()), 1, 960, 0};
    CMiniportWaveCyclicStream::EngineCallback(m_object, &own, nullptr);
    CMiniportWaveCyclicStream::EngineCallback(m_object, &fill, nullptr);
    EXPECT_EQ(0u, m_dma->AllocatedBufferSize());
    host::AdvanceTimeMs(20);
}

TEST_F(WaveStreamTest, StreamBlockSettingOnlyAsFourBytesOfOneToTen)
{
    struct Case
    {
        ULONG value;
        ULONG bytes;
        ULONG block;
    };
    for (const Case& c : {Case{7, 4, 7}, Case{1, 4, 1}, Case{10, 4, 10}, Case{0, 4, 3}, Case{11, 4, 3},
                          Case{0x80000005, 4, 3}, Case{7, 2, 3}, Case{7, 1, 3}, Case{0, 0, 3}}) {
        SCOPED_TRACE(testing::Message() << c.value << " in " << c.bytes << " bytes");
        TearDown();
        SetUp();
        Plug(false, {48000}, c.value, c.bytes);
        ASSERT_EQ(STATUS_SUCCESS, OpenStream(kStereo));
        EXPECT_EQ(c.block, m_object->StreamBlock());
        CloseStream();
    }
}

// A thousand transfers allocate nothing.
TEST_F(WaveStreamTest, DataPathAllocatesNothing)
{
    Plug(false);
    ASSERT_EQ(STATUS_SUCCESS, OpenStream(kStereo));
    ASSERT_EQ(STATUS_SUCCESS, m_stream->SetState(KSSTATE_RUN));
    host::AdvanceTimeMs(50);
    const size_t blocks = host::PoolBlockCount();
    const ULONG transfers = m_device->OutRecord(host::fixture::kRenderEndpoint).transfers;
    host::AdvanceTimeMs(5000);
    EXPECT_GE(m_device->OutRecord(host::fixture::kRenderEndpoint).transfers, transfers + 1000);
    EXPECT_EQ(blocks, host::PoolBlockCount());
    m_device->ClearOutRecord(host::fixture::kRenderEndpoint);
}

// Content rights go to the engine, which forwards the id to the device below; an engine without the face
// refuses.
TEST_F(WaveStreamTest, ContentIdReachesTheDeviceBelow)
{
    Plug(false);
    ASSERT_EQ(STATUS_SUCCESS, OpenStream(kStereo));
    PVOID face = nullptr;
    ASSERT_EQ(STATUS_SUCCESS, m_stream->QueryInterface(IID_IDrmAudioStream, &face));
    auto* drm = static_cast<IDrmAudioStream*>(face);
    DRMRIGHTS rights = {TRUE, 0, FALSE};
    host::TakeForwardedContent();
    EXPECT_EQ(STATUS_SUCCESS, drm->SetContentId(42, &rights));
    drm->Release();
    const std::vector<host::ForwardedContent> forwarded = host::TakeForwardedContent();
    ASSERT_EQ(1u, forwarded.size());
    EXPECT_EQ(42u, forwarded[0].contentId);
    EXPECT_EQ(m_stack->PhysicalDeviceObject(), forwarded[0].forward.DeviceObject);
}

// The stream on an engine without transfers: formats, the buffer and its bounds.
class WaveChannelTest : public WaveFilterTest
{
protected:
    void TearDown() override
    {
        faces.Release();
        WaveFilterTest::TearDown();
    }
    NTSTATUS Open(const WAVEFORMATEXTENSIBLE& wave)
    {
        std::vector<UCHAR> format = DataFormat(wave);
        NTSTATUS status = faces.Open(miniport, format);
        stream = faces.stream;
        dma = faces.dma;
        object = static_cast<CMiniportWaveCyclicStream*>(stream);
        return status;
    }

    StreamFaces faces;
    IMiniportWaveCyclicStream* stream = nullptr;  // faces' faces
    IDmaChannel* dma = nullptr;
    CMiniportWaveCyclicStream* object = nullptr;
};

// A format equal in rate, channels and bits keeps the buffer but is still the stream's format: float stays
// float, 24 valid bits stay 24.
TEST_F(WaveChannelTest, SetFormatStoresWhatDiffersBeyondRateChannelsAndBits)
{
    WAVEFORMATEXTENSIBLE pcm32 = Format(2, 48000, 32);
    WAVEFORMATEXTENSIBLE pcm24in32 = pcm32;
    pcm24in32.Samples.wValidBitsPerSample = 24;
    const WAVEFORMATEXTENSIBLE ieee = Float(2, 48000);
    const WAVEFORMATEXTENSIBLE pcm16 = Format(2, 48000, 16);
    ASSERT_EQ(STATUS_SUCCESS, Install({pcm32, pcm24in32, ieee, pcm16}));
    ASSERT_EQ(STATUS_SUCCESS, Open(pcm32));
    EXPECT_EQ(19200u, dma->AllocatedBufferSize());
    PVOID buffer = dma->SystemAddress();
    struct Case
    {
        const char* name;
        WAVEFORMATEXTENSIBLE format;
        ULONG allocated;
    };
    for (const Case& c : {Case{"float", ieee, 19200}, Case{"24 valid bits", pcm24in32, 19200},
                          Case{"16 bits", pcm16, 9600}, Case{"back to 32 bits", pcm32, 19200}}) {
        SCOPED_TRACE(c.name);
        std::vector<UCHAR> format = DataFormat(c.format);
        ASSERT_EQ(STATUS_SUCCESS, stream->SetFormat(AsFormat(format)));
        EXPECT_EQ(0, memcmp(&c.format, &object->Format(), sizeof(c.format)));
        EXPECT_EQ(c.allocated, dma->AllocatedBufferSize());
        if (c.allocated == 19200 && buffer) {
            EXPECT_EQ(buffer, dma->SystemAddress()) << "the buffer stays";
            buffer = nullptr;
        }
    }
    std::vector<UCHAR> unlisted = DataFormat(Format(2, 96000, 16));
    EXPECT_EQ(STATUS_INVALID_PARAMETER, stream->SetFormat(AsFormat(unlisted)));
}

TEST_F(WaveChannelTest, BufferSizesAndCopiesStayInsideTheBuffer)
{
    ASSERT_EQ(STATUS_SUCCESS, Install({Format(2, 48000, 16)}));
    ASSERT_EQ(STATUS_SUCCESS, Open(Format(2, 48000, 16)));
    struct Case
    {
        ULONG size;
        NTSTATUS status;
        ULONG allocated;
    };
    for (const Case& c : {Case{0, STATUS_INVALID_PARAMETER, 9600}, Case{307201, STATUS_INVALID_PARAMETER, 9600},
                          Case{307200, STATUS_SUCCESS, 307200}, Case{9600, STATUS_SUCCESS, 9600}}) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(c.status, dma->AllocateBuffer(c.size, nullptr));
        EXPECT_EQ(c.allocated, dma->AllocatedBufferSize());
        EXPECT_NE(nullptr, dma->SystemAddress());
    }
    dma->SetBufferSize(9600);
    EXPECT_EQ(9600u, dma->BufferSize()) << "not smaller than the allocation";
    dma->SetBufferSize(4000);
    EXPECT_EQ(4000u, dma->BufferSize());
    auto* buffer = static_cast<PUCHAR>(dma->SystemAddress());
    UCHAR data[16];
    memset(data, 0x77, sizeof(data));
    KIRQL irql;
    KeRaiseIrql(DISPATCH_LEVEL, &irql);
    dma->CopyTo(buffer + 3992, data, 16);  // past the buffer size: ignored
    dma->CopyTo(buffer + 3984, data, 16);
    KeLowerIrql(irql);
    EXPECT_EQ(0, buffer[3983]);
    EXPECT_EQ(0x77, buffer[3984]);
    EXPECT_EQ(0x77, buffer[3999]);
    EXPECT_EQ(0, buffer[4000]);
    stream->Silence(buffer + 3984, 16);
    EXPECT_EQ(0, buffer[3990]);
}

TEST_F(WaveChannelTest, PlainEngineHasNoCyclicControlOrContentForward)
{
    ASSERT_EQ(STATUS_SUCCESS, Install({Format(2, 48000, 16)}));
    ASSERT_EQ(STATUS_SUCCESS, Open(Format(2, 48000, 16)));
    EXPECT_NE(STATUS_SUCCESS, stream->SetState(KSSTATE_RUN));
    PVOID face = nullptr;
    ASSERT_EQ(STATUS_SUCCESS, stream->QueryInterface(IID_IDrmAudioStream, &face));
    EXPECT_NE(STATUS_SUCCESS, static_cast<IDrmAudioStream*>(face)->SetContentId(1, nullptr));
    static_cast<IDrmAudioStream*>(face)->Release();
    EXPECT_EQ(STATUS_INVALID_PARAMETER, stream->QueryInterface(IID_IPowerNotify, &face));
    EXPECT_EQ(nullptr, face);
}

TEST_F(WaveChannelTest, EightBitStreamsAreSilencedWithTheMidValue)
{
    WAVEFORMATEXTENSIBLE eight = Format(1, 8000, 8);
    ASSERT_EQ(STATUS_SUCCESS, Install({Format(2, 48000, 16), eight}));
    ASSERT_EQ(STATUS_SUCCESS, Open(eight));
    ASSERT_EQ(400u, dma->AllocatedBufferSize());
    auto* buffer = static_cast<PUCHAR>(dma->SystemAddress());
    stream->Silence(buffer + 390, 20);  // past the end: ignored
    EXPECT_EQ(0, buffer[395]);
    stream->Silence(buffer, 400);
    for (ULONG i = 0; i < 400; ++i)
        ASSERT_EQ(0x80, buffer[i]) << i;
    LONGLONG position = 8000;  // one second of bytes
    EXPECT_EQ(STATUS_SUCCESS, stream->NormalizePhysicalPosition(&position));
    EXPECT_EQ(10000000, position);
}

}  // namespace
