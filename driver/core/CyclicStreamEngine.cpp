// CCyclicStreamEngine: clients in priority order, the hand-over of the stream, run states, the transfer pool
// and the worker thread that restarts the stream after a failed transfer.
#include "driver/core/CyclicStreamEngine.h"

#include "driver/core/AudioHal.h"
#include "driver/core/EngineInterfaces.h"
#include "driver/dsp/DspLimiter.h"
#include "driver/host/usb/UsbdLib.h"

#include <cstring>
#include <new>

namespace {

const ULONG kLimiterTag = 'SBSU';  // "USBS"

// The engine's limiter: mode 0, maximum gain 1.0, threshold 1.0; kept without buffers it does nothing.
CDspLimiter* CreateLimiter()
{
    void* memory = ExAllocatePoolWithTag(NonPagedPool, sizeof(CDspLimiter), kLimiterTag);
    if (!memory)
        return nullptr;
    auto* limiter = new (memory) CDspLimiter();
    if (limiter->Allocate()) {
        limiter->SetMode(0);
        limiter->SetMaxGain(1.0f);
        limiter->SetThreshold(1.0f);
    }
    return limiter;
}

void DestroyLimiter(CDspLimiter* limiter)
{
    if (!limiter)
        return;
    limiter->Free();
    limiter->~CDspLimiter();
    ExFreePoolWithTag(limiter, kLimiterTag);
}

const UCHAR kAudioClass = 1;
const UCHAR kAudioStreamingSubclass = 2;

// Ends a client record that no list holds any more (the lists own the records): its callback, then the record.
void DestroyClient(CyclicClient* client)
{
    ExUnregisterCallback(client->Registration);
    ExFreePoolWithTag(client, kCyclicTag);
}

bool SameFormat(const WAVEFORMATEXTENSIBLE& listed, const WAVEFORMATEXTENSIBLE* format)
{
    if (format->Format.wFormatTag == WAVE_FORMAT_EXTENSIBLE)
        return format->Format.cbSize == sizeof(WAVEFORMATEXTENSIBLE) - sizeof(WAVEFORMATEX)
            && memcmp(&listed, format, sizeof(WAVEFORMATEXTENSIBLE)) == 0;
    return listed.Format.nChannels == format->Format.nChannels
        && listed.Format.nSamplesPerSec == format->Format.nSamplesPerSec
        && listed.Format.wBitsPerSample == format->Format.wBitsPerSample
        && (listed.SubFormat.Data1 & 0xFFFF) == format->Format.wFormatTag;
}

// The engine mutex for a scope.
class EngineLock
{
public:
    explicit EngineLock(CKernelMutex& mutex) : m_mutex(mutex) { m_mutex.Lock(); }
    ~EngineLock() { m_mutex.Unlock(); }
    EngineLock(const EngineLock&) = delete;
    EngineLock& operator=(const EngineLock&) = delete;

private:
    CKernelMutex& m_mutex;
};

}  // namespace

CCyclicStreamEngine::CCyclicStreamEngine(PUNKNOWN outer, ULONG interfaceNumber, ULONG terminalId)
    : CStreamEngine(outer, interfaceNumber), m_terminalId(terminalId)
{
    KeInitializeEvent(&m_idleEvent, NotificationEvent, TRUE);
    KeInitializeEvent(&m_exitEvent, NotificationEvent, FALSE);
    KeInitializeEvent(&m_exitedEvent, NotificationEvent, FALSE);
    KeInitializeEvent(&m_workEvent, SynchronizationEvent, FALSE);
    KeInitializeSpinLock(&m_transferLock);
}

CCyclicStreamEngine::~CCyclicStreamEngine()
{
    // Teardown with the stream running: stop (all transfers back), then release the bandwidth and the pool.
    if (m_state == StateRunning)
        Pause();
    if (m_state == StateAcquired)
        Free();
    if (m_altSettings) {
        PVOID data;
        while (m_altSettings->RemoveHead(&data))
            ExFreePoolWithTag(data, kCyclicTag);
        ExFreePoolWithTag(m_altSettings, kStreamEngineTag);
        m_altSettings = nullptr;
    }
    EndWorkerThread();
    // Clients still open when the engine goes are closed here, so that no notice reaches freed memory.
    // Every record is in the opened list or the allocated one; the running list holds allocated records.
    PVOID data;
    while (m_runningClients && m_runningClients->RemoveHead(&data)) {}
    for (CObjectList* list : {m_allocatedClients, m_clients}) {
        while (list && list->RemoveHead(&data))
            DestroyClient(static_cast<CyclicClient*>(data));
    }
    m_runningClient = nullptr;
    m_allocatedClient = nullptr;
    FreeTransfers();
    if (m_cyclicCallbackObject) {
        ObDereferenceObject(m_cyclicCallbackObject);
        m_cyclicCallbackObject = nullptr;
    }
    DestroyLimiter(m_limiter);
    m_limiter = nullptr;
}

void CCyclicStreamEngine::EndWorkerThread()
{
    if (!m_workerThread)
        return;
    KeSetEvent(&m_exitEvent, IO_NO_INCREMENT, FALSE);
    KeWaitForSingleObject(&m_exitedEvent, Executive, KernelMode, FALSE, nullptr);
    // The thread object is signalled once the thread has really ended.
    KeWaitForSingleObject(m_workerThread, Executive, KernelMode, FALSE, nullptr);
    ObDereferenceObject(m_workerThread);
    m_workerThread = nullptr;
}

NTSTATUS CCyclicStreamEngine::NonDelegatingQueryInterface(REFIID iid, PVOID* object)
{
    if (!object)
        return STATUS_INVALID_PARAMETER;
    if (IsEqualGUID(iid, IID_ICyclicControl))
        return AnswerQuery(static_cast<ICyclicControl*>(this), object);
    if (IsEqualGUID(iid, IID_IDrmContentForward))
        return AnswerQuery(static_cast<IDrmContentForward*>(this), object);
    return CStreamEngine::NonDelegatingQueryInterface(iid, object);
}

NTSTATUS CCyclicStreamEngine::Init(ULONG capture, PUNKNOWN hal)
{
    PAGED_CODE();
    NTSTATUS status = CStreamEngine::Init(capture);
    if (!NT_SUCCESS(status))
        return status;
    if (!m_altSettings) {
        m_altSettings =
            static_cast<CObjectList*>(ExAllocatePoolWithTag(NonPagedPool, sizeof(CObjectList), kStreamEngineTag));
        if (!m_altSettings)
            return STATUS_INSUFFICIENT_RESOURCES;
        m_altSettings->Init();
    }
    if (!m_cyclicCallbackObject) {
        status = CreateCallbackObject(L"\\Callback\\CyclicControlAddr%p", &m_cyclicCallbackObject);
        if (!NT_SUCCESS(status))
            return status;
    }
    m_hal = hal;
    m_deviceGone = FALSE;
    if (!m_workerThread) {
        HANDLE handle = nullptr;
        status = PsCreateSystemThread(&handle, THREAD_ALL_ACCESS, nullptr, nullptr, nullptr, WorkerStart, this);
        if (NT_SUCCESS(status)) {
            PVOID thread = nullptr;
            status = ObReferenceObjectByHandle(handle, THREAD_ALL_ACCESS, *PsThreadType, KernelMode, &thread, nullptr);
            if (NT_SUCCESS(status)) {
                m_workerThread = static_cast<PKTHREAD>(thread);
                KeSetPriorityThread(m_workerThread, HIGH_PRIORITY);
                KeSetPriorityThread(m_workerThread, 24);
            } else {
                // The thread is running: tell it to end before the object goes.
                KeSetEvent(&m_exitEvent, IO_NO_INCREMENT, FALSE);
                KeWaitForSingleObject(&m_exitedEvent, Executive, KernelMode, FALSE, nullptr);
            }
            ZwClose(handle);
        }
        if (!NT_SUCCESS(status)) {
            ObDereferenceObject(m_cyclicCallbackObject);
            m_cyclicCallbackObject = nullptr;
            return status;
        }
    }
    // A missing limiter is tolerated.
    if (!m_limiter)
        m_limiter = CreateLimiter();
    return STATUS_SUCCESS;
}

IUsbDevice* CCyclicStreamEngine::UsbDevice()
{
    PVOID face = nullptr;
    if (!m_hal || !NT_SUCCESS(m_hal->QueryInterface(IID_IUsbDevice, &face)))
        return nullptr;
    auto* device = static_cast<IUsbDevice*>(face);
    device->Release();  // borrowed: the HAL outlives the engine
    return device;
}

CyclicClient* CCyclicStreamEngine::FindClient(CObjectList* list, PVOID handle, CObjectListNode** node)
{
    if (!list || !handle)
        return nullptr;
    for (CObjectListNode* position = list->GetHeadPosition(); position; position = position->Next) {
        auto* client = static_cast<CyclicClient*>(position->Data);
        if (client->Registration == handle) {
            if (node)
                *node = position;
            return client;
        }
    }
    return nullptr;
}

bool CCyclicStreamEngine::InsertByKind(CObjectList* list, CyclicClient* client)
{
    KIRQL irql = KeAcquireSpinLockRaiseToDpc(&m_processingLock);
    CObjectListNode* position = list->GetHeadPosition();
    while (position && static_cast<CyclicClient*>(position->Data)->Kind > client->Kind)
        position = position->Next;
    CObjectListNode* node = position ? list->InsertBefore(position, client) : list->AddTail(client);
    KeReleaseSpinLock(&m_processingLock, irql);
    return node != nullptr;
}

void CCyclicStreamEngine::RemoveFromList(CObjectList* list, CyclicClient* client)
{
    KIRQL irql = KeAcquireSpinLockRaiseToDpc(&m_processingLock);
    for (CObjectListNode* position = list->GetHeadPosition(); position; position = position->Next) {
        if (position->Data == client) {
            list->RemoveAt(position);
            break;
        }
    }
    KeReleaseSpinLock(&m_processingLock, irql);
}

CyclicClient* CCyclicStreamEngine::HeadOf(CObjectList* list)
{
    PVOID data = nullptr;
    return list && list->GetAt(0, &data) ? static_cast<CyclicClient*>(data) : nullptr;
}

void CCyclicStreamEngine::Notify(CyclicClient* client, bool restarted)
{
    CyclicNotice notice = {client, CyclicNoticeCurrent,
                           client->TransferLength | (restarted ? CyclicNoticeRestarted : 0), client->QueueDepth};
    ExNotifyCallback(m_cyclicCallbackObject, &notice, nullptr);
}

NTSTATUS CCyclicStreamEngine::OpenClient(ULONG kind, PWAVEFORMATEXTENSIBLE format, ULONG transferLength,
                                         ULONG queueDepth, PCALLBACK_FUNCTION callback, PVOID context,
                                         CyclicClient** out)
{
    if (!format || !out || !callback)
        return STATUS_INVALID_PARAMETER;
    *out = nullptr;
    NTSTATUS status = IsFormatSupported(format);
    if (!NT_SUCCESS(status))
        return status;
    if (!m_cyclicCallbackObject || !m_clients)
        return STATUS_UNSUCCESSFUL;
    EngineLock lock(m_engineMutex);
    CPoolBuffer<CyclicClient> record;
    if (!record.AllocateZeroed(NonPagedPool, 1, kCyclicTag))
        return STATUS_INSUFFICIENT_RESOURCES;
    CyclicClient* client = record.Get();
    client->Kind = kind;
    client->TransferLength = transferLength;
    client->QueueDepth = queueDepth;
    // A plain request owns its 18 bytes only.
    memcpy(&client->Format, format,
           format->Format.wFormatTag == WAVE_FORMAT_EXTENSIBLE ? sizeof(WAVEFORMATEXTENSIBLE) : sizeof(WAVEFORMATEX));
    client->Capture = m_capture;
    client->Registration = ExRegisterCallback(m_cyclicCallbackObject, callback, context);
    bool listed = false;
    if (client->Registration) {
        KIRQL irql = KeAcquireSpinLockRaiseToDpc(&m_processingLock);
        listed = m_clients->AddTail(client) != nullptr;
        KeReleaseSpinLock(&m_processingLock, irql);
    }
    if (!listed) {
        if (client->Registration)
            ExUnregisterCallback(client->Registration);
        return STATUS_INSUFFICIENT_RESOURCES;
    }
    *out = record.Detach();  // the opened list's now
    return STATUS_SUCCESS;
}

NTSTATUS CCyclicStreamEngine::CloseClient(PVOID handle)
{
    EngineLock lock(m_engineMutex);
    // A client still allocated or running is first detached and released: its callback must not outlive it.
    if (FindClient(m_runningClients, handle))
        DetachBuffer(handle, nullptr);
    if (FindClient(m_allocatedClients, handle))
        ReleaseClient(handle);
    CyclicClient* client = FindClient(m_clients, handle);
    if (!client)
        return STATUS_UNSUCCESSFUL;
    RemoveFromList(m_clients, client);
    DestroyClient(client);
    return STATUS_SUCCESS;
}

NTSTATUS CCyclicStreamEngine::AllocateClient(PVOID handle, PULONG transferLength, PULONG startFrame)
{
    if (!transferLength || !startFrame)
        return STATUS_INVALID_PARAMETER;
    EngineLock lock(m_engineMutex);
    CyclicClient* client = FindClient(m_clients, handle);
    if (!client)
        return STATUS_INVALID_PARAMETER;
    if (!InsertByKind(m_allocatedClients, client))
        return STATUS_INSUFFICIENT_RESOURCES;
    ULONG start = 0;
    CyclicClient* head = HeadOf(m_allocatedClients);
    if (head != m_allocatedClient) {
        CyclicClient* previous = m_allocatedClient;
        bool wasRunning = false;
        if (previous) {
            wasRunning = m_state == StateRunning;
            if (wasRunning)
                Pause();
            Free();
            m_allocatedClient = nullptr;
        }
        NTSTATUS status = AllocateTransfers(head, &start);
        if (!NT_SUCCESS(status)) {
            RemoveFromList(m_allocatedClients, client);
            // The earlier client keeps the stream.
            if (previous)
                Reacquire(previous, wasRunning);
            return status;
        }
        m_allocatedClient = head;
        m_currentFormat = head->Format;
    }
    *transferLength = m_allocatedClient->TransferLength;
    *startFrame = start;
    RemoveFromList(m_clients, client);
    return STATUS_SUCCESS;
}

NTSTATUS CCyclicStreamEngine::ReleaseClient(PVOID handle)
{
    EngineLock lock(m_engineMutex);
    if (FindClient(m_runningClients, handle))
        DetachBuffer(handle, nullptr);
    CyclicClient* client = FindClient(m_allocatedClients, handle);
    if (!client)
        return STATUS_INVALID_PARAMETER;
    RemoveFromList(m_allocatedClients, client);
    NTSTATUS status = STATUS_SUCCESS;
    CyclicClient* head = HeadOf(m_allocatedClients);
    if (!head) {
        Free();
    } else if (head != m_allocatedClient && m_state == StateAcquired) {
        Free();
        status = Reacquire(head, FindClient(m_runningClients, head->Registration) != nullptr);
    }
    m_allocatedClient = head;
    bool listed;
    {
        KIRQL irql = KeAcquireSpinLockRaiseToDpc(&m_processingLock);
        listed = m_clients->AddTail(client) != nullptr;
        KeReleaseSpinLock(&m_processingLock, irql);
    }
    if (!listed) {
        DestroyClient(client);
        return STATUS_INSUFFICIENT_RESOURCES;
    }
    return status;
}

void CCyclicStreamEngine::AttachObject(CyclicClient* client, IUnknown* object)
{
    if (!object || (client->Kind != 1 && client->Kind != 2))
        return;
    bool toB = (client->Kind == 1) == (m_capture != 0);
    CRef<IDspProcessor> face;
    if (!NT_SUCCESS(QueryFace(object, IID_IDspProcessor, face)))
        return;
    KIRQL irql = KeAcquireSpinLockRaiseToDpc(&m_processingLock);
    CObjectList* list = toB ? m_listB : m_listC;
    bool added = list && list->AddTail(face.Get());
    KeReleaseSpinLock(&m_processingLock, irql);
    if (added)
        face.Detach();  // the list's reference now
}

void CCyclicStreamEngine::DetachObject(CyclicClient* client, IUnknown* object)
{
    if (!object || (client->Kind != 1 && client->Kind != 2))
        return;
    CRef<IDspProcessor> face;
    if (!NT_SUCCESS(QueryFace(object, IID_IDspProcessor, face)))
        return;
    CRef<IDspProcessor> found;  // the list's reference, once unlisted
    KIRQL irql = KeAcquireSpinLockRaiseToDpc(&m_processingLock);
    for (CObjectList* list : {m_listB, m_listC}) {
        for (CObjectListNode* position = list ? list->GetHeadPosition() : nullptr; position && !found;
             position = position->Next) {
            if (position->Data == face.Get()) {
                found.Attach(face.Get());
                list->RemoveAt(position);
            }
        }
    }
    KeReleaseSpinLock(&m_processingLock, irql);
}

NTSTATUS CCyclicStreamEngine::AttachBuffer(PVOID handle, ULONG startFrame, PULONG transferLength, IUnknown* object)
{
    if (!transferLength)
        return STATUS_INVALID_PARAMETER;
    EngineLock lock(m_engineMutex);
    CyclicClient* client = FindClient(m_allocatedClients, handle);
    if (m_state == StateFree || !client || FindClient(m_runningClients, handle))
        return STATUS_INVALID_PARAMETER;
    if (!InsertByKind(m_runningClients, client))
        return STATUS_INSUFFICIENT_RESOURCES;
    CyclicClient* head = HeadOf(m_runningClients);
    if (head == m_runningClient) {
        Notify(m_runningClient, false);
        client->Attached = TRUE;
    } else {
        CyclicClient* previous = m_runningClient;
        m_runningClient = head;
        m_currentFormat = head->Format;
        Notify(head, true);
        client->Attached = TRUE;
        NTSTATUS status = Run(startFrame, 1);
        if (!NT_SUCCESS(status)) {
            Free();
            RemoveFromList(m_runningClients, client);
            client->Attached = FALSE;
            m_runningClient = previous;
            // The earlier client gets its stream back, allocated and running again.
            if (previous)
                Reacquire(previous, true);
            return status;
        }
    }
    AttachObject(client, object);
    *transferLength = m_runningClient->TransferLength;
    return STATUS_SUCCESS;
}

NTSTATUS CCyclicStreamEngine::DetachBuffer(PVOID handle, IUnknown* object)
{
    EngineLock lock(m_engineMutex);
    CyclicClient* client = FindClient(m_runningClients, handle);
    if (!client)
        return STATUS_INVALID_PARAMETER;
    RemoveFromList(m_runningClients, client);
    DetachObject(client, object);
    CyclicClient* head = HeadOf(m_runningClients);
    if (!head) {
        Pause();
        client->Attached = FALSE;
        m_runningClient = nullptr;
        return STATUS_SUCCESS;
    }
    if (head == m_runningClient) {
        client->Attached = FALSE;
        return STATUS_SUCCESS;
    }
    Pause();
    client->Attached = FALSE;
    Free();
    m_runningClient = head;
    return Reacquire(head, true);
}

NTSTATUS CCyclicStreamEngine::Reacquire(CyclicClient* client, bool run)
{
    ULONG start = 0;
    NTSTATUS status = AllocateTransfers(client, &start);
    if (!NT_SUCCESS(status)) {
        Free();
        return status;
    }
    m_allocatedClient = client;
    m_currentFormat = client->Format;
    Notify(client, true);
    if (!run)
        return STATUS_SUCCESS;
    status = Run(start + 5, 1);
    if (!NT_SUCCESS(status))
        Free();
    return status;
}

NTSTATUS CCyclicStreamEngine::QueuePackets()
{
    for (ULONG i = 0; i < m_packetsToQueue; ++i) {
        NTSTATUS status = QueuePacket();
        if (status == STATUS_BUFFER_TOO_SMALL)
            return STATUS_SUCCESS;
        if (!NT_SUCCESS(status))
            return status;
    }
    return STATUS_SUCCESS;
}

void CCyclicStreamEngine::WaitIdle()
{
    KeWaitForSingleObject(&m_idleEvent, Executive, KernelMode, FALSE, nullptr);
    // A completion that brought the count to 0 may signal idle just after a new transfer cleared the event:
    // the count decides. Transfers on the bus complete within milliseconds.
    LARGE_INTEGER step;
    step.QuadPart = -1 * 10000LL;
    while (InterlockedCompareExchange(&m_outstanding, 0, 0) != 0)
        KeDelayExecutionThread(KernelMode, FALSE, &step);
}

NTSTATUS CCyclicStreamEngine::Run(ULONG startFrame, ULONG startParameter)
{
    EngineLock lock(m_engineMutex);
    if (m_state != StateAcquired)
        return STATUS_UNSUCCESSFUL;
    if (m_limiter)
        m_limiter->SetFormat(&m_currentFormat);
    m_startFrame = startFrame;
    m_startParameter = startParameter;
    InterlockedExchange(&m_pendingWork, WorkNone);
    KeClearEvent(&m_workEvent);
    InterlockedExchange(&m_state, StateRunning);
    NTSTATUS status = STATUS_SUCCESS;
    CObjectListNode* position = m_processors ? m_processors->GetHeadPosition() : nullptr;
    PVOID data;
    while (NT_SUCCESS(status) && m_processors && m_processors->GetNext(&position, &data))
        status = static_cast<IDspProcessor*>(data)->SetFormat(&m_currentFormat);
    if (NT_SUCCESS(status))
        status = QueuePackets();
    if (!NT_SUCCESS(status)) {
        WaitIdle();
        InterlockedExchange(&m_state, StateAcquired);
    }
    return status;
}

NTSTATUS CCyclicStreamEngine::Pause()
{
    EngineLock lock(m_engineMutex);
    if (m_state != StateRunning)
        return STATUS_UNSUCCESSFUL;
    InterlockedExchange(&m_state, StateAcquired);
    WaitIdle();
    CObjectListNode* position = m_processors ? m_processors->GetHeadPosition() : nullptr;
    PVOID data;
    while (m_processors && m_processors->GetNext(&position, &data))
        if (!NT_SUCCESS(static_cast<IDspProcessor*>(data)->Stop()))
            break;
    if (m_limiter)
        m_limiter->Reset();
    return STATUS_SUCCESS;
}

NTSTATUS CCyclicStreamEngine::Free()
{
    EngineLock lock(m_engineMutex);
    if (m_state != StateAcquired)
        return STATUS_INVALID_PARAMETER;
    NTSTATUS status = SelectAlternateSetting(0, nullptr);
    FreeTransfers();
    InterlockedExchange(&m_state, StateFree);
    m_urbBytes = 0;
    m_dataBytes = 0;
    m_interfaceCopy.Reset();
    return NT_SUCCESS(status) || m_deviceGone ? STATUS_SUCCESS : status;
}

NTSTATUS CCyclicStreamEngine::StartTransfers()
{
    if (!m_runningClient)
        return STATUS_UNSUCCESSFUL;
    UCHAR setting = 0;
    NTSTATUS status = FindAlternateSetting(&m_runningClient->Format, &setting);
    if (NT_SUCCESS(status))
        status = SelectAlternateSetting(setting, m_runningClient);
    if (!NT_SUCCESS(status))
        return status;
    m_packetCounters[0] = m_packetCounters[1] = 0;
    InterlockedExchange(&m_outstanding, 0);
    KeClearEvent(&m_workEvent);
    m_startFrame = GetCurrentFrame() + 2;
    InterlockedExchange(&m_pendingWork, WorkNone);
    return QueuePackets();
}

NTSTATUS CCyclicStreamEngine::OnTransferComplete(PDEVICE_OBJECT, PIRP irp, CyclicTransfer* transfer)
{
    ASSERT_NONPAGED(transfer, transfer->Urb, transfer->Data);
    if (m_state == StateRunning) {
        bool failed =
            !NT_SUCCESS(irp->IoStatus.Status) || (transfer->Urb && !USBD_SUCCESS(transfer->Urb->UrbHeader.Status));
        if (failed) {
            if (InterlockedExchange(&m_pendingWork, WorkError) != WorkError)
                KeSetEvent(&m_workEvent, IO_SOUND_INCREMENT, FALSE);
        } else if (InterlockedCompareExchange(&m_pendingWork, WorkMorePackets, WorkNone) == WorkNone) {
            KeSetEvent(&m_workEvent, IO_SOUND_INCREMENT, FALSE);
        }
    }
    // The context goes back to its slot: the slot still names it.
    ReturnTransfer(transfer);
    if (InterlockedDecrement(&m_outstanding) == 0)
        KeSetEvent(&m_idleEvent, IO_SOUND_INCREMENT, FALSE);
    return STATUS_MORE_PROCESSING_REQUIRED;
}

void CCyclicStreamEngine::WorkerStart(PVOID context)
{
    static_cast<CCyclicStreamEngine*>(context)->WorkerThread();
    PsTerminateSystemThread(STATUS_SUCCESS);
}

NTSTATUS CCyclicStreamEngine::WorkerThread()
{
    PVOID events[] = {&m_workEvent, &m_exitEvent};
    for (;;) {
        NTSTATUS wait = KeWaitForMultipleObjects(2, events, WaitAny, Executive, KernelMode, FALSE, nullptr, nullptr);
        if (wait == STATUS_WAIT_0 + 1)
            break;
        EngineLock lock(m_engineMutex);
        if (wait == STATUS_WAIT_0 && m_state == StateRunning) {
            if (InterlockedCompareExchange(&m_pendingWork, WorkNone, WorkMorePackets) == WorkMorePackets) {
                while (m_state == StateRunning && NT_SUCCESS(QueuePacket())) {}
            } else if (m_pendingWork == WorkError) {
                DbgPrint("Error_ErrorOccur, m_StreamState = %d\n", m_state);
                NTSTATUS status = STATUS_SUCCESS;
                if (m_state == StateRunning)
                    status = ResetStream();
                if (status == STATUS_DEVICE_NOT_CONNECTED)
                    KeSetEvent(&m_exitEvent, IO_NO_INCREMENT, FALSE);
                DbgPrint("Error_ErrorOccur ntStatus = %x\n", status);
            }
        }
    }
    KeSetEvent(&m_exitedEvent, IO_SOUND_INCREMENT, FALSE);
    return STATUS_SUCCESS;
}

NTSTATUS CCyclicStreamEngine::ResetStream()
{
    PDEVICE_OBJECT device = nullptr;
    {
        CRef<IAudioHal> hal;
        if (NT_SUCCESS(QueryFace(m_hal, IID_IAudioHal, hal))) {
            device = hal->GetDevice();
            if (device)
                ObReferenceObject(device);
        }
    }
    WaitIdle();
    InterlockedExchange(&m_pendingWork, WorkNone);
    IUsbDevice* usb = UsbDevice();
    NTSTATUS status;
    m_deviceGone = usb ? usb->ResetPort() : TRUE;
    if (m_deviceGone) {
        status = STATUS_DEVICE_NOT_CONNECTED;
    } else {
        PauseBeforeRestart();
        status = ResetFormat();
        if (!NT_SUCCESS(status)) {
            usb->CyclePort();
        } else {
            if (m_runningClient)
                Notify(m_runningClient, true);
            status = StartTransfers();
            if (!NT_SUCCESS(status))
                usb->CyclePort();
        }
    }
    if (device)
        ObDereferenceObject(device);
    return status;
}

void CCyclicStreamEngine::PauseBeforeRestart()
{
    LARGE_INTEGER interval;
    interval.QuadPart = -100 * 10000LL;  // relative, 100 ns units
    KeDelayExecutionThread(KernelMode, FALSE, &interval);
}

NTSTATUS CCyclicStreamEngine::AbortPipe()
{
    return SubmitPipeRequest(URB_FUNCTION_ABORT_PIPE, m_dataPipeIndex);
}

NTSTATUS CCyclicStreamEngine::SubmitPipeRequest(USHORT function, UCHAR pipeIndex)
{
    IUsbDevice* usb = UsbDevice();
    if (!usb || !m_interfaceCopy || pipeIndex >= InterfaceCopy()->NumberOfPipes)
        return STATUS_UNSUCCESSFUL;
    URB urb = {};
    urb.UrbHeader.Length = sizeof(struct _URB_PIPE_REQUEST);
    urb.UrbHeader.Function = function;
    urb.UrbPipeRequest.PipeHandle = InterfaceCopy()->Pipes[pipeIndex].PipeHandle;
    return usb->SubmitUrb(&urb);
}

NTSTATUS CCyclicStreamEngine::ForwardContent(ULONG contentId)
{
    IUsbDevice* usb = UsbDevice();
    DRMFORWARD forward = {};
    forward.DeviceObject = usb ? usb->GetLowerDeviceObject() : nullptr;
    PUSBD_INTERFACE_INFORMATION interface = InterfaceCopy();
    if (interface && m_dataPipeIndex < interface->NumberOfPipes) {
        forward.FileObject = static_cast<PFILE_OBJECT>(interface->Pipes[m_dataPipeIndex].PipeHandle);
        forward.Context = interface->Pipes[m_dataPipeIndex].PipeHandle;
    }
    return PcForwardContentToDeviceObject(contentId, nullptr, &forward);
}

NTSTATUS CCyclicStreamEngine::AllocateTransferContext(ULONG slot)
{
    if (slot >= kMaxTransfers || m_free[slot] || m_inUse[slot])
        return STATUS_INVALID_PARAMETER;
    NTSTATUS status = MakeSlot(m_slots[slot], slot, m_urbBytes, m_dataBytes, kCyclicTag);
    if (!NT_SUCCESS(status)) {
        FreeTransfer(slot);
        return status;
    }
    m_free[slot] = m_slots[slot].Record.Get();
    return STATUS_SUCCESS;
}

NTSTATUS CCyclicStreamEngine::MakeSlot(TransferSlot& blocks, ULONG slot, ULONG urbBytes, ULONG dataBytes, ULONG tag)
{
    IUsbDevice* usb = UsbDevice();
    if (!blocks.Record.AllocateZeroed(NonPagedPool, 1, tag))
        return STATUS_INSUFFICIENT_RESOURCES;
    CyclicTransfer* transfer = blocks.Record.Get();
    transfer->Engine = this;
    transfer->Slot = slot;
    if (dataBytes && blocks.Data.Allocate(NonPagedPool, dataBytes, tag))
        transfer->Data = blocks.Data.Get();
    if (urbBytes && blocks.Urb.AllocateZeroed(NonPagedPool, urbBytes, tag))
        transfer->Urb = reinterpret_cast<PURB>(blocks.Urb.Get());
    transfer->Irp = usb ? usb->AllocateIrp() : nullptr;
    if ((dataBytes && !transfer->Data) || (urbBytes && !transfer->Urb) || !transfer->Irp)
        return STATUS_INSUFFICIENT_RESOURCES;
    transfer->Irp->IoStatus.Status = STATUS_NOT_SUPPORTED;
    return STATUS_SUCCESS;
}

NTSTATUS CCyclicStreamEngine::SetUpTransferPool(ULONG slots, ULONG urbBytes, ULONG dataBytes)
{
    if (slots == 0 || slots > kMaxTransfers)
        return STATUS_INVALID_PARAMETER;
    FreeTransfers();
    m_urbBytes = urbBytes;
    m_dataBytes = dataBytes;
    for (ULONG i = 0; i < slots; ++i) {
        NTSTATUS status = AllocateTransferContext(i);
        if (!NT_SUCCESS(status)) {
            FreeTransfers();
            return status;
        }
        m_slotCount = i + 1;
    }
    return STATUS_SUCCESS;
}

CyclicTransfer* CCyclicStreamEngine::GetFreeTransfer()
{
    CyclicTransfer* transfer = nullptr;
    KIRQL irql = KeAcquireSpinLockRaiseToDpc(&m_transferLock);
    for (ULONG i = 0; i < m_slotCount && !transfer; ++i) {
        if (!m_inUse[i] && m_free[i]) {
            transfer = m_free[i];
            m_inUse[i] = transfer;
            m_free[i] = nullptr;
        }
    }
    KeReleaseSpinLock(&m_transferLock, irql);
    return transfer;
}

void CCyclicStreamEngine::ReturnTransfer(CyclicTransfer* transfer)
{
    if (!transfer || transfer->Slot >= kMaxTransfers)
        return;
    KIRQL irql = KeAcquireSpinLockRaiseToDpc(&m_transferLock);
    m_free[transfer->Slot] = transfer;
    m_inUse[transfer->Slot] = nullptr;
    if (transfer->Irp)
        IoReuseIrp(transfer->Irp, STATUS_NOT_SUPPORTED);
    KeReleaseSpinLock(&m_transferLock, irql);
}

void CCyclicStreamEngine::FreeTransfer(ULONG slot)
{
    ReleaseSlot(m_slots[slot]);
    m_free[slot] = nullptr;
}

void CCyclicStreamEngine::ReleaseSlot(TransferSlot& blocks)
{
    if (CyclicTransfer* transfer = blocks.Record.Get(); transfer && transfer->Irp) {
        if (IUsbDevice* usb = UsbDevice())
            usb->FreeIrp(transfer->Irp);
        else
            IoFreeIrp(transfer->Irp);
    }
    blocks.Data.Reset();
    blocks.Urb.Reset();
    blocks.Record.Reset();
}

NTSTATUS CCyclicStreamEngine::FreeTransfers()
{
    for (ULONG i = 0; i < kMaxTransfers; ++i)
        if (m_free[i])
            FreeTransfer(i);
    m_slotCount = 0;
    return STATUS_SUCCESS;
}

ULONG CCyclicStreamEngine::PacketsPerFrame(UCHAR alternateSetting)
{
    IUsbDevice* usb = UsbDevice();
    PUSB_CONFIGURATION_DESCRIPTOR configuration = usb ? usb->GetConfigurationDescriptor() : nullptr;
    if (!configuration)
        return 1;
    PUSB_INTERFACE_DESCRIPTOR interface =
        USBD_ParseConfigurationDescriptorEx(configuration, configuration, static_cast<LONG>(m_interfaceNumber),
                                            alternateSetting, kAudioClass, kAudioStreamingSubclass, -1);
    if (!interface)
        return 1;
    PUCHAR end = reinterpret_cast<PUCHAR>(configuration) + configuration->wTotalLength;
    PUCHAR position = reinterpret_cast<PUCHAR>(interface) + interface->bLength;
    for (UCHAR found = 0; found < interface->bNumEndpoints && position + 2 <= end;) {
        auto* common = reinterpret_cast<PUSB_COMMON_DESCRIPTOR>(position);
        if (common->bLength < 2 || position + common->bLength > end
            || common->bDescriptorType == USB_INTERFACE_DESCRIPTOR_TYPE)
            break;
        if (common->bDescriptorType == USB_ENDPOINT_DESCRIPTOR_TYPE
            && common->bLength >= sizeof(USB_ENDPOINT_DESCRIPTOR)) {
            ++found;
            auto* endpoint = reinterpret_cast<PUSB_ENDPOINT_DESCRIPTOR>(position);
            // Isochronous (type 1) data (usage 0) endpoint.
            if ((endpoint->bmAttributes & 0x03) == 1 && (endpoint->bmAttributes & 0x30) == 0)
                return PacketsPerMillisecond(endpoint, usb->IsHighSpeed());
        }
        position += common->bLength;
    }
    return 1;
}

ULONG CCyclicStreamEngine::PacketsPerMillisecond(const USB_ENDPOINT_DESCRIPTOR* endpoint, BOOLEAN highSpeed)
{
    if (!highSpeed || endpoint->bInterval < 1 || endpoint->bInterval > 4)
        return 1;
    return 8u >> (endpoint->bInterval - 1);
}

ULONG CCyclicStreamEngine::GetCurrentFrame()
{
    ULONG frame = 0;
    if (IUsbDevice* usb = UsbDevice())
        usb->QueryBusTime(&frame);
    return frame;
}

NTSTATUS CCyclicStreamEngine::FindAlternateSetting(const WAVEFORMATEXTENSIBLE* format, PUCHAR setting)
{
    if (!format || !setting || !m_altSettings)
        return STATUS_INVALID_PARAMETER;
    for (CObjectListNode* position = m_altSettings->GetHeadPosition(); position; position = position->Next) {
        auto* entry = static_cast<AltSettingEntry*>(position->Data);
        if (SameFormat(entry->Format, format)) {
            *setting = entry->Setting;
            return STATUS_SUCCESS;
        }
    }
    return STATUS_INVALID_PARAMETER;
}

NTSTATUS CCyclicStreamEngine::AddFormatWithAltSetting(const WAVEFORMATEXTENSIBLE* format, UCHAR setting)
{
    NTSTATUS status = AddFormat(format);
    if (!NT_SUCCESS(status))
        return status;
    if (!m_altSettings)
        return STATUS_UNSUCCESSFUL;
    CPoolBuffer<AltSettingEntry> entry;
    if (!entry.Allocate(PagedPool, 1, kCyclicTag))
        return STATUS_INSUFFICIENT_RESOURCES;
    entry->Format = *format;
    entry->Setting = setting;
    if (!m_altSettings->AddTail(entry.Get()))
        return STATUS_INSUFFICIENT_RESOURCES;
    entry.Detach();  // the list's now
    return STATUS_SUCCESS;
}

NTSTATUS CCyclicStreamEngine::FindControlById(ULONG id, IAudioObject** object)
{
    if (!object)
        return STATUS_INVALID_PARAMETER;
    *object = nullptr;
    for (ULONG i = 0; i < GetTerminalCount(); ++i) {
        IAudioObject* candidate;
        if (NT_SUCCESS(GetTerminal(i, &candidate)) && candidate->GetId() == id)
            *object = candidate;
    }
    return *object ? STATUS_SUCCESS : STATUS_UNSUCCESSFUL;
}
