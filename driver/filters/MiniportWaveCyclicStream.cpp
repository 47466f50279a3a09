// CMiniportWaveCyclicStream: states and the engine client, the cyclic buffer, positions and the engine's
// notifications.
#include "driver/filters/MiniportWaveCyclicStream.h"

#include "driver/core/Settings.h"
#include "driver/filters/DspInterleaveSrc.h"
#include "driver/filters/MiniportWaveCyclic.h"

#include <cstring>
#include <new>

namespace {

const ULONG kWaveStreamBlockDefault = 3;
const ULONG kWaveStreamBlockMax = 10;
const ULONG kWaveTransferMs = 5;       // milliseconds per transfer asked of the engine
const ULONG kFramingMs = 10;           // the stream's notification interval
const ULONG kBufferDivisor = 20;       // the buffer holds 1/20 s (50 ms)
const ULONG kTicksPerSecond = 100000;  // performance counter units of the position: 10 us
const ULONG kStartFrameLead = 2;       // frames between the allocation's start frame and the first transfer

// Copies count bytes between the cyclic buffer at offset (wrapping at size) and flat memory.
void CopyIntoRing(PUCHAR ring, ULONG size, ULONG offset, const UCHAR* data, ULONG count)
{
    const ULONG first = count < size - offset ? count : size - offset;
    memcpy(ring + offset, data, first);
    memcpy(ring, data + first, count - first);
}

void CopyOutOfRing(const UCHAR* ring, ULONG size, ULONG offset, PUCHAR data, ULONG count)
{
    const ULONG first = count < size - offset ? count : size - offset;
    memcpy(data, ring + offset, first);
    memcpy(data + first, ring, count - first);
}

}  // namespace

CMiniportWaveCyclicStream::CMiniportWaveCyclicStream(PUNKNOWN outer) : CUnknown(outer)
{
    KeInitializeSpinLock(&m_positionLock);
}

CMiniportWaveCyclicStream::~CMiniportWaveCyclicStream()
{
    PAGED_CODE();
    while (m_state != KSSTATE_STOP) {
        const KSSTATE next = static_cast<KSSTATE>(m_state - 1);
        if (!NT_SUCCESS(SetState(next)))
            m_state = next;
    }
    FreeBuffer();
    if (m_serviceGroup)
        m_serviceGroup->Release();
    m_serviceGroup = nullptr;
    if (m_engine)
        m_engine->Release();
    m_engine = nullptr;
    if (m_converter) {
        m_converter->Free();
        ExFreePoolWithTag(m_converter, kDspInterleaveSrcTag);
    }
    m_converter = nullptr;
    if (m_miniport) {
        m_miniport->SetStreamOpen(false);
        // The last touch of the miniport: its teardown may free it as soon as the count reaches 0.
        if (m_counted)
            m_miniport->StreamDestroyed();
    }
}

NTSTATUS CMiniportWaveCyclicStream::NonDelegatingQueryInterface(REFIID iid, PVOID* object)
{
    if (!object)
        return STATUS_INVALID_PARAMETER;
    if (IsEqualGUID(iid, IID_IMiniportWaveCyclicStream))
        return AnswerQuery(static_cast<IMiniportWaveCyclicStream*>(this), object);
    if (IsEqualGUID(iid, IID_IDmaChannel))
        return AnswerQuery(static_cast<IDmaChannel*>(this), object);
    if (IsEqualGUID(iid, IID_IDrmAudioStream))
        return AnswerQuery(static_cast<IDrmAudioStream*>(this), object);
    return CUnknown::NonDelegatingQueryInterface(iid, object);
}

void CMiniportWaveCyclicStream::CopyWaveFormat(WAVEFORMATEXTENSIBLE* field, const WAVEFORMATEX* format)
{
    const ULONG bytes = sizeof(WAVEFORMATEX) + format->cbSize;
    memcpy(field, format, bytes < sizeof(*field) ? bytes : sizeof(*field));
}

NTSTATUS CMiniportWaveCyclicStream::Init(CMiniportWaveCyclic* miniport, ULONG, BOOLEAN capture,
                                         PKSDATAFORMAT dataFormat, IStreamEngine* engine, PSERVICEGROUP* serviceGroup,
                                         IAudioHal* hal)
{
    PAGED_CODE();
    if (!miniport || !engine || !serviceGroup)
        return STATUS_INSUFFICIENT_RESOURCES;
    m_miniport = miniport;
    m_engine = engine;
    m_engine->AddRef();
    NTSTATUS status = PcNewServiceGroup(&m_serviceGroup, nullptr);
    if (!NT_SUCCESS(status))
        return status;
    if (PVOID memory = ExAllocatePoolWithTag(NonPagedPoolNx, sizeof(CDspInterleaveSrc), kDspInterleaveSrcTag)) {
        RtlZeroMemory(memory, sizeof(CDspInterleaveSrc));
        m_converter = new (memory) CDspInterleaveSrc();
    }
    if (!m_converter || !m_converter->Allocate())
        return STATUS_INSUFFICIENT_RESOURCES;
    m_capture = capture;
    m_state = KSSTATE_STOP;
    m_streamBlock = kWaveStreamBlockDefault;
    m_notificationInterval = kFramingMs;
    m_timing[0] = kWaveTransferMs;
    m_timing[1] = 0;
    ClearPositions();
    m_fillPosition = 0;

    PWAVEFORMATEX wave = nullptr;
    status = m_miniport->ValidateFormat(dataFormat, &wave);
    if (!NT_SUCCESS(status))
        return status;
    CopyWaveFormat(&m_format, wave);
    status = AllocateBuffer(m_format.Format.nAvgBytesPerSec / kBufferDivisor, nullptr);
    if (!NT_SUCCESS(status))
        return status;
    m_fillPosition = 0;
    *serviceGroup = m_serviceGroup;
    m_serviceGroup->AddRef();
    m_miniport->StreamCreated();
    m_counted = TRUE;
    m_miniport->SetStreamOpen(true);
    m_engineFormat = m_format;

    ULONG block = 0;
    if (hal && NT_SUCCESS(ReadExactBinarySetting(hal->GetDevice(), L"StreamBlock", &block, sizeof(block))) && block >= 1
        && block <= kWaveStreamBlockMax)
        m_streamBlock = block;
    return STATUS_SUCCESS;
}

// ---- IMiniportWaveCyclicStream

NTSTATUS CMiniportWaveCyclicStream::SetFormat(PKSDATAFORMAT dataFormat)
{
    PAGED_CODE();
    if (m_state == KSSTATE_RUN)
        return STATUS_UNSUCCESSFUL;
    PWAVEFORMATEX wave = nullptr;
    NTSTATUS status = m_miniport->ValidateFormat(dataFormat, &wave);
    if (!NT_SUCCESS(status))
        return status;
    // A format equal in rate, channels and bits keeps the buffer; it may still differ in sub-format, valid bits
    // or channel mask, so it is stored too.
    if (wave->nSamplesPerSec != m_format.Format.nSamplesPerSec || wave->nChannels != m_format.Format.nChannels
        || wave->wBitsPerSample != m_format.Format.wBitsPerSample)
        status = AllocateBuffer(wave->nAvgBytesPerSec / kBufferDivisor, nullptr);
    if (NT_SUCCESS(status)) {
        m_format = {};
        CopyWaveFormat(&m_format, wave);
    }
    m_fillPosition = 0;
    return status;
}

ULONG CMiniportWaveCyclicStream::SetNotificationFreq(ULONG, PULONG framingSize)
{
    if (framingSize)
        *framingSize = (m_format.Format.wBitsPerSample / 8) * (m_format.Format.nSamplesPerSec * kFramingMs / 1000)
            * m_format.Format.nChannels;
    return m_notificationInterval;
}

void CMiniportWaveCyclicStream::ClearPositions()
{
    m_completedPosition = 0;
    m_reportedPosition = 0;
    m_inFlightBytes = 0;
    m_ringRead = 0;
    m_ringWrite = 0;
    m_ringCount = 0;
    RtlZeroMemory(m_ring, sizeof(m_ring));
}

NTSTATUS CMiniportWaveCyclicStream::SetState(KSSTATE state)
{
    PAGED_CODE();
    CRef<ICyclicControl> control;
    NTSTATUS status = QueryFace(m_engine, IID_ICyclicControl, control);
    if (!NT_SUCCESS(status))
        return status;
    if (state == m_state)
        return STATUS_SUCCESS;
    // Leaving RUN always passes PAUSE, which closes the engine client.
    if (m_state == KSSTATE_RUN && state < KSSTATE_PAUSE) {
        status = StepState(control.Get(), KSSTATE_PAUSE);
        if (!NT_SUCCESS(status))
            return status;
        m_state = KSSTATE_PAUSE;
    }
    status = StepState(control.Get(), state);
    if (NT_SUCCESS(status))
        m_state = state;
    return status;
}

NTSTATUS CMiniportWaveCyclicStream::StepState(ICyclicControl* control, KSSTATE state)
{
    switch (state) {
    case KSSTATE_STOP:
    case KSSTATE_ACQUIRE: {
        KIRQL irql = KeAcquireSpinLockRaiseToDpc(&m_positionLock);
        ClearPositions();
        m_fillPosition = 0;
        KeReleaseSpinLock(&m_positionLock, irql);
        return STATUS_SUCCESS;
    }
    case KSSTATE_PAUSE: {
        NTSTATUS status = STATUS_SUCCESS;
        if (m_state == KSSTATE_RUN) {
            PVOID handle = reinterpret_cast<PVOID>(m_clientId);
            control->DetachBuffer(handle, nullptr);
            control->ReleaseClient(handle);
            status = control->CloseClient(handle);
            m_client = nullptr;
            m_clientId = 0;
        }
        KIRQL irql = KeAcquireSpinLockRaiseToDpc(&m_positionLock);
        m_reportedPosition = m_completedPosition;
        KeReleaseSpinLock(&m_positionLock, irql);
        return status;
    }
    case KSSTATE_RUN: {
        if (!m_buffer)
            return STATUS_UNSUCCESSFUL;
        KIRQL irql = KeAcquireSpinLockRaiseToDpc(&m_positionLock);
        m_streamBytesPerMs = m_format.Format.nAvgBytesPerSec / 1000;
        m_streamThousandths = m_format.Format.nAvgBytesPerSec % 1000;
        m_streamCarry = 0;
        KeReleaseSpinLock(&m_positionLock, irql);
        CyclicClient* client = nullptr;
        NTSTATUS status = control->OpenClient(CyclicClientWave, &m_format, kWaveTransferMs, m_streamBlock,
                                              EngineCallback, this, &client);
        if (!NT_SUCCESS(status))
            return status;
        m_client = client;
        m_clientId = reinterpret_cast<ULONG_PTR>(client->Registration);
        PVOID handle = client->Registration;
        ULONG startFrame = 0;
        status = control->AllocateClient(handle, &m_timing[0], &startFrame);
        if (NT_SUCCESS(status)) {
            status = control->AttachBuffer(handle, startFrame + kStartFrameLead, &m_timing[0], nullptr);
            if (!NT_SUCCESS(status))
                control->ReleaseClient(handle);
        }
        if (!NT_SUCCESS(status)) {
            control->CloseClient(handle);
            m_client = nullptr;
            m_clientId = 0;
            return status;
        }
        irql = KeAcquireSpinLockRaiseToDpc(&m_positionLock);
        m_lastCompletion = Now();
        KeReleaseSpinLock(&m_positionLock, irql);
        return STATUS_SUCCESS;
    }
    }
    return STATUS_INVALID_PARAMETER;
}

LONGLONG CMiniportWaveCyclicStream::Now()
{
    LARGE_INTEGER frequency;
    const LONGLONG counter = KeQueryPerformanceCounter(&frequency).QuadPart;
    const LONGLONG perSecond = frequency.QuadPart > 0 ? frequency.QuadPart : 1;
    return counter / perSecond * kTicksPerSecond + counter % perSecond * kTicksPerSecond / perSecond;
}

NTSTATUS CMiniportWaveCyclicStream::GetPosition(PULONG position)
{
    KIRQL irql = KeAcquireSpinLockRaiseToDpc(&m_positionLock);
    if (m_state == KSSTATE_RUN && m_allocatedSize) {
        const LONGLONG since = Now() - m_lastCompletion;
        const ULONGLONG ticks = since > 0 ? static_cast<ULONGLONG>(since) : 0;
        const ULONGLONG rate = m_format.Format.nAvgBytesPerSec;
        ULONGLONG elapsed = ticks / kTicksPerSecond * rate + ticks % kTicksPerSecond * rate / kTicksPerSecond;
        if (elapsed > m_inFlightBytes)
            elapsed = m_inFlightBytes;
        ULONG answer;
        if (!m_capture) {
            answer = static_cast<ULONG>((m_completedPosition + elapsed) % m_allocatedSize);
        } else {
            const ULONG align = m_format.Format.nBlockAlign ? m_format.Format.nBlockAlign : 1;
            const ULONG behind = static_cast<ULONG>((m_inFlightBytes - elapsed) / align * align % m_allocatedSize);
            answer = (m_completedPosition + m_allocatedSize - behind) % m_allocatedSize;
        }
        m_reportedPosition = answer;
    }
    if (position)
        *position = m_reportedPosition;
    KeReleaseSpinLock(&m_positionLock, irql);
    return STATUS_SUCCESS;
}

NTSTATUS CMiniportWaveCyclicStream::NormalizePhysicalPosition(PLONGLONG physicalPosition)
{
    const ULONG frameBytes = (m_format.Format.wBitsPerSample / 8) * m_format.Format.nChannels;
    if (!physicalPosition || frameBytes == 0 || m_format.Format.nSamplesPerSec == 0)
        return STATUS_INVALID_PARAMETER;
    *physicalPosition = static_cast<LONGLONG>(10000000u / frameBytes) * *physicalPosition
        / static_cast<LONGLONG>(m_format.Format.nSamplesPerSec);
    return STATUS_SUCCESS;
}

bool CMiniportWaveCyclicStream::InsideBuffer(PVOID start, ULONG count) const
{
    const ULONG_PTR begin = reinterpret_cast<ULONG_PTR>(m_buffer);
    const ULONG_PTR at = reinterpret_cast<ULONG_PTR>(start);
    const ULONG size = m_bufferSize ? m_bufferSize : m_allocatedSize;
    return m_buffer && start && at >= begin && at - begin <= size && count <= size - (at - begin);
}

void CMiniportWaveCyclicStream::Silence(PVOID buffer, ULONG byteCount)
{
    KIRQL irql = KeAcquireSpinLockRaiseToDpc(&m_positionLock);
    const ULONG_PTR begin = reinterpret_cast<ULONG_PTR>(m_buffer);
    const ULONG_PTR at = reinterpret_cast<ULONG_PTR>(buffer);
    if (m_buffer && buffer && at >= begin && at - begin < m_allocatedSize
        && byteCount <= m_allocatedSize - (at - begin))
        memset(buffer, m_format.Format.wBitsPerSample == 8 ? 0x80 : 0, byteCount);
    KeReleaseSpinLock(&m_positionLock, irql);
}

// ---- IDmaChannel

NTSTATUS CMiniportWaveCyclicStream::AllocateBuffer(ULONG bufferSize, PPHYSICAL_ADDRESS)
{
    if (bufferSize == 0 || bufferSize > kWaveStreamMaxBuffer)
        return STATUS_INVALID_PARAMETER;
    auto* buffer = static_cast<PUCHAR>(ExAllocatePoolWithTag(NonPagedPool, bufferSize, kWaveStreamTag));
    if (!buffer)
        return STATUS_INSUFFICIENT_RESOURCES;
    memset(buffer, 0, bufferSize);
    KIRQL irql = KeAcquireSpinLockRaiseToDpc(&m_positionLock);
    PUCHAR old = m_buffer;
    m_buffer = buffer;
    m_allocatedSize = bufferSize;
    m_bufferSize = bufferSize;
    m_completedPosition = 0;
    m_reportedPosition = 0;
    m_inFlightBytes = 0;
    KeReleaseSpinLock(&m_positionLock, irql);
    if (old)
        ExFreePoolWithTag(old, kWaveStreamTag);
    return STATUS_SUCCESS;
}

void CMiniportWaveCyclicStream::FreeBuffer()
{
    KIRQL irql = KeAcquireSpinLockRaiseToDpc(&m_positionLock);
    PUCHAR old = m_buffer;
    m_buffer = nullptr;
    m_allocatedSize = 0;
    m_completedPosition = 0;
    KeReleaseSpinLock(&m_positionLock, irql);
    if (old)
        ExFreePoolWithTag(old, kWaveStreamTag);
}

void CMiniportWaveCyclicStream::SetBufferSize(ULONG bufferSize)
{
    if (bufferSize < m_allocatedSize)
        m_bufferSize = bufferSize;
}

PHYSICAL_ADDRESS CMiniportWaveCyclicStream::PhysicalAddress()
{
    PHYSICAL_ADDRESS address;
    address.QuadPart = 0;
    return address;
}

void CMiniportWaveCyclicStream::CopyTo(PVOID destination, PVOID source, ULONG byteCount)
{
    KeAcquireSpinLockAtDpcLevel(&m_positionLock);
    if (source && InsideBuffer(destination, byteCount))
        memcpy(destination, source, byteCount);
    KeReleaseSpinLockFromDpcLevel(&m_positionLock);
}

void CMiniportWaveCyclicStream::CopyFrom(PVOID destination, PVOID source, ULONG byteCount)
{
    KeAcquireSpinLockAtDpcLevel(&m_positionLock);
    if (destination && InsideBuffer(source, byteCount))
        memcpy(destination, source, byteCount);
    KeReleaseSpinLockFromDpcLevel(&m_positionLock);
}

// ---- IDrmAudioStream

NTSTATUS CMiniportWaveCyclicStream::SetContentId(ULONG contentId, PCDRMRIGHTS)
{
    CRef<IDrmContentForward> forward;
    NTSTATUS status = QueryFace(m_engine, IID_IDrmContentForward, forward);
    return NT_SUCCESS(status) ? forward->ForwardContent(contentId) : status;
}

// ---- the engine's notifications

VOID CMiniportWaveCyclicStream::EngineCallback(PVOID context, PVOID argument1, PVOID)
{
    auto* stream = static_cast<CMiniportWaveCyclicStream*>(context);
    const auto* notice = static_cast<const CyclicNotice*>(argument1);
    if (!stream || !notice || !notice->Client || !stream->m_client)
        return;
    if (notice->Kind == CyclicNoticeCurrent) {
        stream->OnEngineConfigured(notice->Client, static_cast<ULONG>(notice->Value1),
                                   static_cast<ULONG>(notice->Value2));
        return;
    }
    if (!stream->m_client->Attached)
        return;
    switch (notice->Kind) {
    case 1:
        stream->OnTransferCompleted(notice->Client, static_cast<ULONG>(notice->Value1));
        break;
    case 3:
        stream->OnRenderTransfer(notice->Client, reinterpret_cast<PUCHAR>(notice->Value1),
                                 static_cast<ULONG>(notice->Value2));
        break;
    case 4:
        stream->OnCaptureTransfer(reinterpret_cast<PUCHAR>(notice->Value1), static_cast<ULONG>(notice->Value2));
        break;
    default:
        break;
    }
}

ULONG CMiniportWaveCyclicStream::BytesPerMilliseconds(ULONG milliseconds) const
{
    const ULONGLONG bytes =
        ULONGLONG(m_format.Format.nSamplesPerSec / 1000) * m_format.Format.nBlockAlign * milliseconds;
    return bytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<ULONG>(bytes);
}

void CMiniportWaveCyclicStream::OnEngineConfigured(const CyclicClient* client, ULONG value, ULONG queued)
{
    // Bit 31 only says the stream started over; the rest is the transfer length.
    bool restart = (value & CyclicNoticeRestarted) != 0;
    const ULONG milliseconds = value & ~CyclicNoticeRestarted;
    KIRQL irql = KeAcquireSpinLockRaiseToDpc(&m_positionLock);
    if (memcmp(&client->Format, &m_engineFormat, sizeof(m_engineFormat)) != 0) {
        m_engineFormat = client->Format;
        restart = true;
    }
    if (restart) {
        // The converter goes from the engine's format to the stream's; a pair it refuses is logged there.
        m_converter->Reset();
        m_converter->SetFormat(client->Format, m_format);
        ClearPositions();
        if (m_capture || m_allocatedSize == 0) {
            m_fillPosition = 0;
        } else {
            // The first transfers play what lies before the buffer's end; at least one transfer stays unplayed.
            const ULONG transfer = BytesPerMilliseconds(milliseconds);
            const ULONG limit = m_allocatedSize > transfer ? m_allocatedSize - transfer : 0;
            const ULONGLONG wanted = ULONGLONG(BytesPerMilliseconds(milliseconds)) * queued;
            const ULONG prefill = wanted < limit ? static_cast<ULONG>(wanted) : limit;
            m_fillPosition = (m_allocatedSize - prefill) % m_allocatedSize;
        }
    }
    SetTransferTiming(milliseconds, queued, client->Format);
    KeReleaseSpinLock(&m_positionLock, irql);
}

void CMiniportWaveCyclicStream::SetTransferTiming(ULONG milliseconds, ULONG queued,
                                                  const WAVEFORMATEXTENSIBLE& clientFormat)
{
    m_streamBytesPerMs = m_format.Format.nAvgBytesPerSec / 1000;
    m_streamThousandths = m_format.Format.nAvgBytesPerSec % 1000;
    m_streamCarry = 0;
    if (clientFormat.Format.nAvgBytesPerSec != m_format.Format.nAvgBytesPerSec) {
        m_engineBytesPerMs = clientFormat.Format.nAvgBytesPerSec / 1000;
        m_engineThousandths = clientFormat.Format.nAvgBytesPerSec % 1000;
        m_engineRemainder = 0;
        m_engineCarry = 0;
    }
    m_timing[0] = milliseconds;
    m_timing[1] = queued;
}

ULONG CMiniportWaveCyclicStream::StreamBytesOf(ULONG engineBytes)
{
    if (m_engineBytesPerMs == 0)
        return 0;
    LONGLONG remainder = LONGLONG(m_engineRemainder) + engineBytes;
    const LONGLONG wholeMs = remainder > 0 ? remainder / m_engineBytesPerMs : 0;
    remainder -= wholeMs * m_engineBytesPerMs;
    const ULONGLONG engineParts = ULONGLONG(wholeMs) * m_engineThousandths + m_engineCarry;
    remainder -= static_cast<LONGLONG>(engineParts / 1000);
    m_engineCarry = static_cast<ULONG>(engineParts % 1000);
    m_engineRemainder = static_cast<LONG>(remainder);
    const ULONGLONG streamParts = ULONGLONG(wholeMs) * m_streamThousandths + m_streamCarry;
    m_streamCarry = static_cast<ULONG>(streamParts % 1000);
    return static_cast<ULONG>(ULONGLONG(wholeMs) * m_streamBytesPerMs + streamParts / 1000);
}

void CMiniportWaveCyclicStream::OnRenderTransfer(const CyclicClient* client, PUCHAR data, ULONG length)
{
    KIRQL irql = KeAcquireSpinLockRaiseToDpc(&m_positionLock);
    ULONG recorded = 0;
    bool record = false;
    if (m_allocatedSize && SameRate(client)) {
        if (length < m_allocatedSize) {
            if (client == m_client && data)
                CopyOutOfRing(m_buffer, m_allocatedSize, m_fillPosition, data, length);
            m_fillPosition = (m_fillPosition + length) % m_allocatedSize;
            recorded = length;
            record = true;
        }
    } else if (m_allocatedSize) {
        recorded = StreamBytesOf(length);
        record = true;
    }
    if (record) {
        if (m_ringCount == 0)
            m_inFlightBytes = recorded;
        // The engine keeps at most as many transfers as the ring holds.
        if (m_ringCount < kWaveStreamRingEntries) {
            m_ring[m_ringWrite] = recorded;
            m_ringWrite = (m_ringWrite + 1) % kWaveStreamRingEntries;
            ++m_ringCount;
        }
    }
    KeReleaseSpinLock(&m_positionLock, irql);
}

void CMiniportWaveCyclicStream::OnCaptureTransfer(PUCHAR data, ULONG length)
{
    KIRQL irql = KeAcquireSpinLockRaiseToDpc(&m_positionLock);
    if (data && length < m_allocatedSize) {
        CopyIntoRing(m_buffer, m_allocatedSize, m_fillPosition, data, length);
        m_fillPosition = (m_fillPosition + length) % m_allocatedSize;
    }
    KeReleaseSpinLock(&m_positionLock, irql);
}

void CMiniportWaveCyclicStream::OnTransferCompleted(const CyclicClient* client, ULONG bytes)
{
    KIRQL irql = KeAcquireSpinLockRaiseToDpc(&m_positionLock);
    if (m_allocatedSize) {
        const ULONG streamBytes = SameRate(client) ? bytes : StreamBytesOf(bytes);
        m_completedPosition = static_cast<ULONG>((ULONGLONG(m_completedPosition) + streamBytes) % m_allocatedSize);
        m_lastCompletion = Now();
        if (m_capture) {
            m_inFlightBytes = streamBytes;
        } else {
            // The completed transfer leaves the ring; the next one is playing now.
            if (m_ringCount) {
                m_ringRead = (m_ringRead + 1) % kWaveStreamRingEntries;
                --m_ringCount;
            }
            m_inFlightBytes = m_ringCount ? m_ring[m_ringRead] : 0;
        }
        PPORTWAVECYCLIC port = m_miniport->Port();
        if (port)
            port->Notify(m_serviceGroup);
    }
    KeReleaseSpinLock(&m_positionLock, irql);
}
