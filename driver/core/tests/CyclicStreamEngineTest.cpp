// CCyclicStreamEngine: the hand-over between clients, run states, the transfer pool and the worker thread,
// with a small engine variant whose transfers complete on timers of the virtual clock.
#include "driver/core/CyclicStreamEngine.h"
#include "driver/core/tests/EngineFakes.h"
#include "driver/host/testing/HostTest.h"
#include "driver/host/usb/AudioFixtures.h"

#include <cstring>
#include <memory>
#include <vector>

using namespace enginetest;

namespace {

// The device object as the engine sees it: the fixture's configuration, a settable bus frame and port state.
class CFakeUsbDevice : public IUsbDevice, public CUnknown
{
public:
    CFakeUsbDevice(bool highSpeed, UCHAR renderInterval) : CUnknown(nullptr), m_highSpeed(highSpeed)
    {
        host::AudioFixtureOptions options;
        options.highSpeed = highSpeed;
        options.renderFormats = {host::AudioStreamFormat{2, 2, 16}, host::AudioStreamFormat{2, 3, 24}};
        m_configuration = host::MakeUac1Descriptors(options).configurations[0];
        // Every render data endpoint gets the interval asked for.
        for (size_t i = 0; i + 7 <= m_configuration.size() && m_configuration[i] >= 2; i += m_configuration[i])
            if (m_configuration[i + 1] == USB_ENDPOINT_DESCRIPTOR_TYPE && m_configuration[i + 2] == 0x01)
                m_configuration[i + 6] = renderInterval;
    }
    DECLARE_STD_UNKNOWN()

    PUSB_CONFIGURATION_DESCRIPTOR GetConfigurationDescriptor() override
    {
        return reinterpret_cast<PUSB_CONFIGURATION_DESCRIPTOR>(m_configuration.data());
    }
    USBD_CONFIGURATION_HANDLE GetConfigurationHandle() override { return nullptr; }
    UCHAR GetControlInterfaceNumber() override { return 0; }
    NTSTATUS SetDeviceReady(BOOLEAN) override { return STATUS_SUCCESS; }
    NTSTATUS CallLowerDriver(PIRP) override { return STATUS_NOT_SUPPORTED; }
    NTSTATUS SubmitUrb(PURB urb) override
    {
        urbFunctions.push_back(urb->UrbHeader.Function);
        return STATUS_SUCCESS;
    }
    NTSTATUS QueryBusTime(PULONG frameNumber) override
    {
        *frameNumber = frame;
        return STATUS_SUCCESS;
    }
    PIRP AllocateIrp() override { return IoAllocateIrp(2, FALSE); }
    NTSTATUS FreeIrp(PIRP irp) override
    {
        IoFreeIrp(irp);
        return STATUS_SUCCESS;
    }
    BOOLEAN IsHighSpeed() override { return m_highSpeed; }
    BOOLEAN ResetPort() override
    {
        host::Notify([this] { ++resets; });
        return gone;
    }
    BOOLEAN CyclePort() override
    {
        ++cycles;
        return gone;
    }
    PDEVICE_OBJECT GetLowerDeviceObject() override { return nullptr; }
    LONG IncrementIoCount() override { return 1; }
    LONG DecrementIoCount() override { return 0; }
    NTSTATUS CreateHal() override { return STATUS_SUCCESS; }

    ULONG frame = 100;
    BOOLEAN gone = FALSE;
    int resets = 0;
    int cycles = 0;
    std::vector<USHORT> urbFunctions;

private:
    bool m_highSpeed;
    std::vector<UCHAR> m_configuration;
};

NTSTATUS CFakeUsbDevice::NonDelegatingQueryInterface(REFIID iid, PVOID* object)
{
    if (IsEqualGUID(iid, IID_IUsbDevice))
        return AnswerQuery(static_cast<IUsbDevice*>(this), object);
    return CUnknown::NonDelegatingQueryInterface(iid, object);
}

// The variant: one transfer is one timer of 1 ms; the tests can make the next completions fail.
class CTestEngine : public CCyclicStreamEngine
{
public:
    CTestEngine() : CCyclicStreamEngine(nullptr, host::fixture::kRenderInterface, host::fixture::kRenderInputTerminal)
    {
        for (ULONG i = 0; i < kMaxTransfers; ++i) {
            KeInitializeTimer(&m_timers[i]);
            KeInitializeDpc(&m_dpcs[i], Complete, this);
        }
    }

    NTSTATUS SelectAlternateSetting(UCHAR setting, CyclicClient*) override
    {
        settings.push_back(setting);
        return STATUS_SUCCESS;
    }
    NTSTATUS AllocateTransfers(CyclicClient* client, PULONG startFrame) override
    {
        // A client's timing comes from user mode: 1 to 32 ms, at least one transfer queued.
        if (client->TransferLength == 0 || client->TransferLength > 32 || client->QueueDepth == 0)
            return STATUS_INVALID_PARAMETER;
        UCHAR setting = 0;
        NTSTATUS status = FindAlternateSetting(&client->Format, &setting);
        if (NT_SUCCESS(status))
            status = SetUpTransferPool(kMaxTransfers, sizeof(URB), 256);
        if (!NT_SUCCESS(status))
            return status;
        m_transferLength = client->TransferLength;
        m_packetsToQueue = client->QueueDepth;
        SelectAlternateSetting(setting, client);
        allocatedRates.push_back(client->Format.Format.nSamplesPerSec);
        InterlockedExchange(&m_state, StateAcquired);
        *startFrame = GetCurrentFrame();
        return STATUS_SUCCESS;
    }
    NTSTATUS QueuePacket() override
    {
        if (m_state != StateRunning || m_currentFormat.Format.nSamplesPerSec == refusedRate)
            return STATUS_UNSUCCESSFUL;
        CyclicTransfer* transfer = GetFreeTransfer();
        if (!transfer)
            return STATUS_BUFFER_TOO_SMALL;
        transfer->Irp->IoStatus.Status = InterlockedDecrement(&failNext) >= 0 ? STATUS_UNSUCCESSFUL : STATUS_SUCCESS;
        if (InterlockedIncrement(&m_outstanding) == 1)
            KeClearEvent(&m_idleEvent);
        InterlockedIncrement(&queued);
        LARGE_INTEGER due;
        due.QuadPart = -10000;
        KeSetTimer(&m_timers[transfer->Slot], due, &m_dpcs[transfer->Slot]);
        return STATUS_SUCCESS;
    }
    NTSTATUS Run(ULONG startFrame, ULONG startParameter) override
    {
        runStarts.push_back(startFrame);
        return CCyclicStreamEngine::Run(startFrame, startParameter);
    }

    void Lock() { m_engineMutex.Lock(); }
    void Unlock() { m_engineMutex.Unlock(); }
    // Not a WaitUntil predicate: reading an event takes the dispatcher lock.
    bool WorkerEnded() { return KeReadStateEvent(&m_exitedEvent) != 0; }
    CyclicClient* Running() const { return m_runningClient; }

    ULONG refusedRate = 0;  // streams of this rate cannot start
    LONG volatile failNext = 0;
    LONG volatile queued = 0;
    std::vector<UCHAR> settings;
    std::vector<ULONG> allocatedRates;
    std::vector<ULONG> runStarts;

private:
    static VOID Complete(PKDPC dpc, PVOID context, PVOID, PVOID)
    {
        auto* engine = static_cast<CTestEngine*>(context);
        ULONG slot = static_cast<ULONG>(dpc - engine->m_dpcs);
        CyclicTransfer* transfer = engine->m_inUse[slot];
        if (transfer)
            engine->OnTransferComplete(nullptr, transfer->Irp, transfer);
    }

    KTIMER m_timers[kMaxTransfers];
    KDPC m_dpcs[kMaxTransfers];
};

struct Notice
{
    CyclicClient* client;
    ULONG kind;
    ULONG_PTR value1;
    ULONG_PTR value2;
};

// Every registration hears every notice; a client keeps those naming its own record.
struct Listener
{
    std::vector<Notice>* notices;
    CyclicClient* self;
};

VOID RecordNotice(PVOID context, PVOID argument1, PVOID)
{
    auto* listener = static_cast<Listener*>(context);
    auto* notice = static_cast<CyclicNotice*>(argument1);
    if (notice->Client == listener->self)
        listener->notices->push_back({notice->Client, notice->Kind, notice->Value1, notice->Value2});
}

const WAVEFORMATEXTENSIBLE kWaveFormat = Format(2, 48000, 16);
const WAVEFORMATEXTENSIBLE kAsioFormat = Format(2, 96000, 24);

class CyclicStreamEngineTest : public host::HostTest
{
protected:
    void SetUp() override
    {
        host::HostTest::SetUp();
        Build(false, 1);
    }
    void TearDown() override
    {
        Destroy();
        host::HostTest::TearDown();
    }
    void Build(bool highSpeed, UCHAR interval)
    {
        m_device = Make<CFakeUsbDevice>(highSpeed, interval);
        m_engine = Make<CTestEngine>();
        ASSERT_EQ(STATUS_SUCCESS, m_engine->Init(0, m_device->NonDelegatingUnknown()));
        ASSERT_EQ(STATUS_SUCCESS, m_engine->AddFormatWithAltSetting(&kWaveFormat, 1));
        ASSERT_EQ(STATUS_SUCCESS, m_engine->AddFormatWithAltSetting(&kAsioFormat, 2));
    }
    void Destroy()
    {
        for (CyclicClient* client : m_clients)
            m_engine->CloseClient(client->Registration);
        m_clients.clear();
        if (m_engine)
            m_engine->Release();
        if (m_device)
            m_device->Release();
        m_engine = nullptr;
        m_device = nullptr;
    }
    CyclicClient* Open(ULONG kind, WAVEFORMATEXTENSIBLE format, ULONG milliseconds, ULONG depth)
    {
        CyclicClient* client = nullptr;
        m_listeners.push_back(std::make_unique<Listener>(Listener{&m_notices, nullptr}));
        EXPECT_EQ(
            STATUS_SUCCESS,
            m_engine->OpenClient(kind, &format, milliseconds, depth, RecordNotice, m_listeners.back().get(), &client));
        m_listeners.back()->self = client;
        if (client)
            m_clients.push_back(client);
        return client;
    }
    // A wave client allocated and attached: the stream runs.
    CyclicClient* StartWave()
    {
        CyclicClient* wave = Open(CyclicClientWave, kWaveFormat, 10, 4);
        ULONG length = 0;
        ULONG start = 0;
        EXPECT_EQ(STATUS_SUCCESS, m_engine->AllocateClient(wave->Registration, &length, &start));
        EXPECT_EQ(STATUS_SUCCESS, m_engine->AttachBuffer(wave->Registration, start + 5, &length, nullptr));
        return wave;
    }
    // A wave client allocated, and attached (the stream runs) when asked.
    CyclicClient* Wave(bool attached)
    {
        if (attached)
            return StartWave();
        CyclicClient* wave = Open(CyclicClientWave, kWaveFormat, 10, 4);
        ULONG length = 0;
        ULONG start = 0;
        EXPECT_EQ(STATUS_SUCCESS, m_engine->AllocateClient(wave->Registration, &length, &start));
        return wave;
    }
    // The wave client has the stream again, allocated at the current frame: told once with bit 31 so that its
    // positions start over, and, when attached, running from 5 frames on with transfers flowing.
    void ExpectWaveHasTheStream(CyclicClient* wave, bool attached, size_t noticesBefore, size_t runsBefore)
    {
        EXPECT_EQ(attached ? CCyclicStreamEngine::StateRunning : CCyclicStreamEngine::StateAcquired, m_engine->State());
        EXPECT_EQ(attached ? wave : nullptr, m_engine->Running());
        EXPECT_EQ(48000u, m_engine->CurrentFormat().Format.nSamplesPerSec);
        EXPECT_EQ(48000u, m_engine->allocatedRates.back());
        ASSERT_EQ(noticesBefore + 1, m_notices.size());
        EXPECT_EQ(wave, m_notices.back().client);
        EXPECT_EQ(CyclicNoticeCurrent, m_notices.back().kind);
        EXPECT_EQ(10 | CyclicNoticeRestarted, m_notices.back().value1);
        EXPECT_EQ(4u, m_notices.back().value2);
        if (!attached) {
            EXPECT_EQ(runsBefore, m_engine->runStarts.size());
            return;
        }
        ASSERT_EQ(runsBefore + 1, m_engine->runStarts.size());
        EXPECT_EQ(m_device->frame + 5, m_engine->runStarts.back());
        LONG queued = m_engine->queued;
        host::AdvanceTimeMs(50);
        EXPECT_GT(m_engine->queued, queued + 10);
    }
    bool WaitFor(const std::function<bool()>& condition, LONGLONG ms = 5000)
    {
        return host::WaitUntil(condition, host::InterruptTime() + ms * 10000);
    }

    CFakeUsbDevice* m_device = nullptr;
    CTestEngine* m_engine = nullptr;
    std::vector<CyclicClient*> m_clients;
    std::vector<Notice> m_notices;
    std::vector<std::unique_ptr<Listener>> m_listeners;
};

TEST_F(CyclicStreamEngineTest, AsioTakesTheStreamOverAndHandsItBack)
{
    CyclicClient* wave = StartWave();
    ASSERT_EQ(CCyclicStreamEngine::StateRunning, m_engine->State());
    CyclicClient* asio = Open(CyclicClientAsio, kAsioFormat, 2, 3);
    ULONG length = 0;
    ULONG start = 0;
    m_device->frame = 200;
    ASSERT_EQ(STATUS_SUCCESS, m_engine->AllocateClient(asio->Registration, &length, &start));
    EXPECT_EQ(2u, length);
    EXPECT_EQ(200u, start);
    ASSERT_EQ(STATUS_SUCCESS, m_engine->AttachBuffer(asio->Registration, 210, &length, nullptr));
    EXPECT_EQ(asio, m_engine->Running());
    EXPECT_EQ(96000u, m_engine->CurrentFormat().Format.nSamplesPerSec);

    m_device->frame = 300;
    ASSERT_EQ(STATUS_SUCCESS, m_engine->DetachBuffer(asio->Registration, nullptr));
    EXPECT_EQ(wave, m_engine->Running());
    EXPECT_EQ(CCyclicStreamEngine::StateRunning, m_engine->State());
    EXPECT_EQ(48000u, m_engine->CurrentFormat().Format.nSamplesPerSec);

    EXPECT_EQ((std::vector<ULONG>{48000, 96000, 48000}), m_engine->allocatedRates);
    // The wave stream restarts 5 frames after the frame its allocation reported.
    EXPECT_EQ((std::vector<ULONG>{105, 210, 305}), m_engine->runStarts);
    // Only the client the stream (re)starts for is told, with bit 31; the wave stream gets no notice when
    // it loses the stream.
    ASSERT_EQ(3u, m_notices.size());
    const Notice expected[] = {{wave, 2, 10 | CyclicNoticeRestarted, 4},
                               {asio, 2, 2 | CyclicNoticeRestarted, 3},
                               {wave, 2, 10 | CyclicNoticeRestarted, 4}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(expected[i].client, m_notices[i].client);
        EXPECT_EQ(expected[i].kind, m_notices[i].kind);
        EXPECT_EQ(expected[i].value1, m_notices[i].value1);
        EXPECT_EQ(expected[i].value2, m_notices[i].value2);
    }
}

// The earlier client must get its stream back, not be told to start while the engine is free.
TEST_F(CyclicStreamEngineTest, FailedTakeOverRestartsTheEarlierClient)
{
    CyclicClient* wave = StartWave();
    CyclicClient* asio = Open(CyclicClientAsio, kAsioFormat, 2, 3);
    m_engine->refusedRate = 96000;
    ULONG length = 0;
    ULONG start = 0;
    m_device->frame = 200;
    ASSERT_EQ(STATUS_SUCCESS, m_engine->AllocateClient(asio->Registration, &length, &start));
    m_device->frame = 400;
    EXPECT_EQ(STATUS_UNSUCCESSFUL, m_engine->AttachBuffer(asio->Registration, 210, &length, nullptr));
    EXPECT_FALSE(asio->Attached);
    EXPECT_EQ(wave, m_engine->Running());
    EXPECT_EQ(CCyclicStreamEngine::StateRunning, m_engine->State());
    EXPECT_EQ(48000u, m_engine->CurrentFormat().Format.nSamplesPerSec);
    EXPECT_EQ((std::vector<ULONG>{48000, 96000, 48000}), m_engine->allocatedRates);
    EXPECT_EQ((std::vector<ULONG>{105, 210, 405}), m_engine->runStarts);
    ASSERT_FALSE(m_notices.empty());
    EXPECT_EQ(wave, m_notices.back().client);
    EXPECT_EQ(10 | CyclicNoticeRestarted, m_notices.back().value1);
}

// An ASIO client whose timing cannot be allocated must leave the stream with the wave client.
TEST_F(CyclicStreamEngineTest, RefusedAllocationGivesTheStreamBackToTheEarlierClient)
{
    struct Case
    {
        ULONG milliseconds;
        ULONG depth;
        bool attached;
    } cases[] = {{0, 3, true}, {33, 3, true}, {2, 0, true}, {0, 3, false}, {2, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.milliseconds << " ms, depth " << c.depth << ", wave attached "
                                        << c.attached);
        Destroy();
        Build(false, 1);
        CyclicClient* wave = Wave(c.attached);
        CyclicClient* asio = Open(CyclicClientAsio, kAsioFormat, c.milliseconds, c.depth);
        size_t notices = m_notices.size();
        size_t runs = m_engine->runStarts.size();
        m_device->frame = 200;
        ULONG length = 0;
        ULONG start = 0;
        EXPECT_EQ(STATUS_INVALID_PARAMETER, m_engine->AllocateClient(asio->Registration, &length, &start));
        ExpectWaveHasTheStream(wave, c.attached, notices, runs);
        // The refused client is only opened again: it can be released no more.
        EXPECT_EQ(STATUS_INVALID_PARAMETER, m_engine->ReleaseClient(asio->Registration));
    }
}

// An ASIO client that allocated and goes without attaching hands the stream back to the wave client.
TEST_F(CyclicStreamEngineTest, ReleaseWithoutAttachGivesTheStreamBackToTheWaveClient)
{
    for (bool attached : {true, false}) {
        SCOPED_TRACE(testing::Message() << "wave attached " << attached);
        Destroy();
        Build(false, 1);
        CyclicClient* wave = Wave(attached);
        CyclicClient* asio = Open(CyclicClientAsio, kAsioFormat, 2, 3);
        ULONG length = 0;
        ULONG start = 0;
        ASSERT_EQ(STATUS_SUCCESS, m_engine->AllocateClient(asio->Registration, &length, &start));
        ASSERT_EQ(CCyclicStreamEngine::StateAcquired, m_engine->State());
        size_t notices = m_notices.size();
        size_t runs = m_engine->runStarts.size();
        m_device->frame = 300;
        EXPECT_EQ(STATUS_SUCCESS, m_engine->ReleaseClient(asio->Registration));
        ExpectWaveHasTheStream(wave, attached, notices, runs);
    }
}

// Releasing the engine with its stream running must take every transfer back before the pool goes.
TEST_F(CyclicStreamEngineTest, TeardownWithTransfersInFlightIsClean)
{
    StartWave();
    host::AdvanceTimeMs(3);
    ASSERT_GT(m_engine->queued, 4);
    m_clients.clear();
    m_engine->Release();
    m_engine = nullptr;
}

TEST_F(CyclicStreamEngineTest, ClosingARunningClientDetachesAndReleasesIt)
{
    CyclicClient* wave = StartWave();
    PVOID handle = wave->Registration;
    m_clients.clear();
    ASSERT_EQ(STATUS_SUCCESS, m_engine->CloseClient(handle));
    EXPECT_EQ(CCyclicStreamEngine::StateFree, m_engine->State());
    EXPECT_EQ(nullptr, m_engine->Running());
    EXPECT_EQ(STATUS_UNSUCCESSFUL, m_engine->CloseClient(handle));
    // No notice reaches the closed client.
    size_t notices = m_notices.size();
    CyclicClient* other = StartWave();
    ASSERT_EQ(notices + 1, m_notices.size());
    EXPECT_EQ(other, m_notices.back().client);
}

TEST_F(CyclicStreamEngineTest, RunAndPauseOnlyFromTheirStates)
{
    EXPECT_EQ(STATUS_UNSUCCESSFUL, m_engine->Run(0, 1));
    EXPECT_EQ(STATUS_UNSUCCESSFUL, m_engine->Pause());
    EXPECT_EQ(0, m_engine->queued);
    CyclicClient* wave = Open(CyclicClientWave, kWaveFormat, 10, 4);
    ULONG length = 0;
    ULONG start = 0;
    EXPECT_EQ(STATUS_INVALID_PARAMETER, m_engine->AttachBuffer(wave->Registration, 0, &length, nullptr));
    ASSERT_EQ(STATUS_SUCCESS, m_engine->AllocateClient(wave->Registration, &length, &start));
    EXPECT_EQ(STATUS_UNSUCCESSFUL, m_engine->Pause());
    ASSERT_EQ(STATUS_SUCCESS, m_engine->Run(start, 1));
    EXPECT_EQ(4, m_engine->queued);
    EXPECT_EQ(STATUS_UNSUCCESSFUL, m_engine->Run(start, 1));
    EXPECT_EQ(4, m_engine->queued);
    EXPECT_EQ(STATUS_SUCCESS, m_engine->Pause());
    EXPECT_EQ(CCyclicStreamEngine::StateAcquired, m_engine->State());
    EXPECT_EQ(STATUS_SUCCESS, m_engine->ReleaseClient(wave->Registration));
    EXPECT_EQ(CCyclicStreamEngine::StateFree, m_engine->State());
    EXPECT_EQ(STATUS_INVALID_PARAMETER, m_engine->ReleaseClient(wave->Registration));
}

TEST_F(CyclicStreamEngineTest, UnlistedFormatsCannotOpen)
{
    WAVEFORMATEXTENSIBLE format = Format(6, 48000, 16);
    CyclicClient* client = nullptr;
    Listener listener = {&m_notices, nullptr};
    EXPECT_EQ(STATUS_NO_MATCH, m_engine->OpenClient(3, &format, 10, 4, RecordNotice, &listener, &client));
    EXPECT_EQ(nullptr, client);
}

TEST_F(CyclicStreamEngineTest, TwoFailedTransfersWakeTheWorkerOnceAndAGoneDeviceEndsIt)
{
    m_engine->failNext = 2;
    StartWave();
    // Both failures complete before the worker can take the engine.
    m_engine->Lock();
    host::AdvanceTimeMs(2);
    m_engine->Unlock();
    ASSERT_TRUE(WaitFor([this] { return m_device->resets == 1; }));
    host::AdvanceTimeMs(300);
    EXPECT_EQ(1, m_device->resets);
    EXPECT_EQ(0, m_device->cycles);
    EXPECT_GT(m_engine->queued, 8);
    EXPECT_FALSE(m_engine->WorkerEnded());

    m_device->gone = TRUE;
    m_engine->failNext = 1;
    for (int step = 0; step < 500 && !m_engine->WorkerEnded(); ++step)
        host::AdvanceTimeMs(10);
    ASSERT_TRUE(m_engine->WorkerEnded());
    EXPECT_EQ(2, m_device->resets);
}

TEST_F(CyclicStreamEngineTest, TheEleventhTransferIsRefused)
{
    CyclicClient* wave = Open(CyclicClientWave, kWaveFormat, 10, 4);
    ULONG length = 0;
    ULONG start = 0;
    ASSERT_EQ(STATUS_SUCCESS, m_engine->AllocateClient(wave->Registration, &length, &start));
    std::vector<CyclicTransfer*> taken;
    for (int i = 0; i < 10; ++i) {
        taken.push_back(m_engine->GetFreeTransfer());
        ASSERT_NE(nullptr, taken.back());
    }
    EXPECT_EQ(nullptr, m_engine->GetFreeTransfer());
    m_engine->ReturnTransfer(taken[3]);
    EXPECT_EQ(taken[3], m_engine->GetFreeTransfer());
    for (CyclicTransfer* transfer : taken)
        m_engine->ReturnTransfer(transfer);
}

TEST_F(CyclicStreamEngineTest, PacketsPerFrameFollowIntervalAndSpeed)
{
    struct Case
    {
        bool highSpeed;
        UCHAR interval;
        ULONG packets;
    } cases[] = {{true, 1, 8}, {true, 2, 4}, {true, 4, 1}, {false, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "high speed " << c.highSpeed << ", bInterval " << int(c.interval));
        Destroy();
        Build(c.highSpeed, c.interval);
        EXPECT_EQ(c.packets, m_engine->PacketsPerFrame(1));
        EXPECT_EQ(1u, m_engine->PacketsPerFrame(9));  // no such alternate setting
    }
}

}  // namespace
