// CUsbAudioDevice: the ASIO channel buffers, their engine clients and streams, the held stop, and the channel
// transfer the engines call back for.
#include "driver/core/UsbAudioDevice.h"
#include "driver/core/UsbAudioDeviceTables.h"
#include "driver/host/usb/UsbdLib.h"

namespace {

const ULONG kHeaderBytes = sizeof(AsioChannelHeader);

ULONG RoundToPages(ULONGLONG bytes)
{
    return static_cast<ULONG>((bytes + PAGE_SIZE - 1) & ~static_cast<ULONGLONG>(PAGE_SIZE - 1));
}

// Frames per millisecond of the engine format.
ULONG UnitOf(ULONG formatType, ULONG rate)
{
    return formatType == kAsioFormatDsd ? rate / 64000 : rate / 1000;
}

}  // namespace

void CUsbAudioDevice::PublishHeader(AsioChannelEntry& entry)
{
    RtlCopyMemory(entry.record, &entry.state, kHeaderBytes);
}

NTSTATUS CUsbAudioDevice::FindAsioFormat(IStreamEngine* engine, ULONG channels, const AsioBufferFormat& with,
                                         PWAVEFORMATEXTENSIBLE format)
{
    WAVEFORMATEXTENSIBLE wanted = {};
    wanted.Format.nChannels = static_cast<WORD>(channels);
    if (with.formatType == kAsioFormatDsd) {
        wanted.SubFormat = KSDATAFORMAT_SUBTYPE_PCM;
        wanted.SubFormat.Data1 = ChipVendorId;
        wanted.Format.nSamplesPerSec = with.sampleRate / 64;
        wanted.Format.wBitsPerSample = 64;
        wanted.Samples.wValidBitsPerSample = 64;
    } else {
        USHORT container = 0, valid = 0;
        if (!AsioSampleBits(with.sampleType, &container, &valid))
            return STATUS_NO_MATCH;
        wanted.SubFormat = KSDATAFORMAT_SUBTYPE_PCM;
        wanted.Format.nSamplesPerSec = with.sampleRate;
        wanted.Format.wBitsPerSample = container;
        wanted.Samples.wValidBitsPerSample = valid;
    }
    const ULONG count = engine->GetFormatCount();
    for (ULONG i = 0; i < count; ++i) {
        WAVEFORMATEXTENSIBLE candidate = {};
        if (!NT_SUCCESS(engine->GetFormat(i, &candidate)))
            continue;
        if (candidate.Format.nChannels == wanted.Format.nChannels
            && candidate.Format.nSamplesPerSec == wanted.Format.nSamplesPerSec
            && candidate.Format.wBitsPerSample == wanted.Format.wBitsPerSample
            && candidate.Samples.wValidBitsPerSample == wanted.Samples.wValidBitsPerSample
            && IsEqualGUID(candidate.SubFormat, wanted.SubFormat)) {
            *format = candidate;
            m_bytesPerSample = candidate.Format.wBitsPerSample / 8u;
            return STATUS_SUCCESS;
        }
    }
    return STATUS_NO_MATCH;
}

NTSTATUS CUsbAudioDevice::CreateBuffers(PFILE_OBJECT file, PVOID input, ULONG inputLength, PVOID output,
                                        PULONG outputLength)
{
    PAGED_CODE();
    if (ResetPort())
        return STATUS_INVALID_PARAMETER;
    m_deviceMutex.Lock();
    AsioClient* client = FindClient(file);
    // n only from a header that is there, then the entries it announces (64-bit: n is the caller's).
    if (!input || !output || !outputLength || inputLength < 12 || !client || client->buffers
        || inputLength < 12 + 8ULL * AsioGet32(input, 4)) {
        m_deviceMutex.Unlock();
        return STATUS_INVALID_PARAMETER;
    }
    if (!m_owner) {
        m_owner = client;
        m_ownerFlag = 1;
    }
    const ULONG rate = client->sampleRate;
    const ULONG formatType = client->formatType;
    const ULONG bytesPerSample = AsioBytesPerSample(m_asio.deviceSampleType);
    if (m_owner != client || !AsioRateFitsType(rate, formatType, 1000)
        || (formatType == kAsioFormatPcm && !bytesPerSample)) {
        m_deviceMutex.Unlock();
        return STATUS_INVALID_PARAMETER;
    }

    NTSTATUS status = STATUS_SUCCESS;
    const ULONG engines = GetStreamEngineCount();
    m_channelCount = engines < m_asioChannels.Count() ? engines : static_cast<ULONG>(m_asioChannels.Count());
    ULONG firstChannel[2] = {0, 0};
    ULONG asioEndpoints = 0;
    for (ULONG i = 0; i < m_channelCount; ++i)
        m_asioChannels[i] = AsioChannelEntry{};
    NTSTATUS failure = STATUS_SUCCESS;
    status = ForEachAsioEngine([&](ULONG i, IStreamEngine* engine) {
        if (i >= m_channelCount)
            return false;
        AsioChannelEntry& entry = m_asioChannels[i];
        const ULONG c = EndpointChannels(engine, formatType);
        const ULONG frameBytes = formatType == kAsioFormatDsd ? 8 * c : c * bytesPerSample;
        const ULONG rateOfRing = formatType == kAsioFormatDsd ? rate / 64 : rate;
        const ULONGLONG ring = AsioRingBytes(rateOfRing, frameBytes);
        // No channel of the format type gives no frame to size a ring in.
        if (!frameBytes || !ring || ring > kAsioMaxRing) {
            failure = STATUS_INVALID_PARAMETER;
            return false;
        }
        const ULONG recordBytes = RoundToPages(kHeaderBytes + ring);
        entry.record = static_cast<PUCHAR>(ExAllocatePoolWithTag(NonPagedPoolNx, recordBytes, kUsbDeviceBufferTag));
        if (!entry.record) {
            failure = STATUS_INSUFFICIENT_RESOURCES;
            return false;
        }
        entry.recordBytes = recordBytes;
        RtlZeroMemory(entry.record, recordBytes);
        if (formatType == kAsioFormatDsd)
            RtlFillMemory(entry.record + kHeaderBytes, static_cast<SIZE_T>(ring), kAsioDsdSilence);
        entry.mdl = IoAllocateMdl(entry.record, recordBytes, FALSE, TRUE, nullptr);
        if (!entry.mdl) {
            failure = STATUS_INSUFFICIENT_RESOURCES;
            return false;
        }
        MmBuildMdlForNonPagedPool(entry.mdl);
        entry.userAddress =
            MmMapLockedPagesSpecifyCache(entry.mdl, UserMode, MmCached, nullptr, FALSE, HighPagePriority);
        if (!entry.userAddress) {
            failure = STATUS_INSUFFICIENT_RESOURCES;
            return false;
        }
        const ULONG direction = engine->IsCapture() ? 1 : 0;
        entry.state.Input = direction;
        entry.state.Channels = c;
        entry.state.FirstChannel = firstChannel[direction];
        entry.state.RingSize = static_cast<ULONG>(ring);
        firstChannel[direction] += c;
        PublishHeader(entry);
        ++asioEndpoints;
        return true;
    });
    if (NT_SUCCESS(status))
        status = failure;
    if (NT_SUCCESS(status)) {
        m_bufferFrames = AsioGet32(input, 8);
        const ULONG n = AsioGet32(input, 4);
        for (ULONG k = 0; k < n; ++k) {
            const ULONG isInput = AsioGet32(input, 12 + 8 * k) ? 1 : 0;
            const ULONG number = AsioGet32(input, 16 + 8 * k);
            for (ULONG i = 0; i < m_channelCount; ++i) {
                AsioChannelHeader& state = m_asioChannels[i].state;
                if (m_asioChannels[i].record && state.Input == isInput && number >= state.FirstChannel
                    && number - state.FirstChannel < state.Channels) {
                    state.Selected = 1;
                    break;
                }
            }
        }
        if (*outputLength != 8ULL * asioEndpoints)
            status = STATUS_INVALID_PARAMETER;
    }
    if (NT_SUCCESS(status)) {
        ULONG at = 0;
        LONG notify = -1, lastSelected = -1;
        for (ULONG i = 0; i < m_channelCount; ++i) {
            AsioChannelEntry& entry = m_asioChannels[i];
            if (!entry.record)
                continue;
            const ULONGLONG address = reinterpret_cast<ULONG_PTR>(entry.userAddress);
            RtlCopyMemory(static_cast<PUCHAR>(output) + at, &address, sizeof(address));
            at += 8;
            if (entry.state.Selected) {
                lastSelected = static_cast<LONG>(i);
                if (entry.state.Input)
                    notify = static_cast<LONG>(i);
            }
        }
        if (notify < 0)
            notify = lastSelected;
        if (notify >= 0)
            m_asioChannels[notify].state.Notify = 1;
        for (ULONG i = 0; i < m_channelCount; ++i)
            if (m_asioChannels[i].record)
                PublishHeader(m_asioChannels[i]);
        m_bufferFormat = {client->sampleType, formatType, rate};
        m_ownerProcess = PsGetCurrentProcess();
        ObReferenceObject(m_ownerProcess);
        status = OpenEngineClients();
        if (NT_SUCCESS(status))
            client->buffers = 1;
    }
    if (!NT_SUCCESS(status)) {
        m_ownerFlag = 0;
        ReleaseChannels();
    }
    m_deviceMutex.Unlock();
    return status;
}

NTSTATUS CUsbAudioDevice::OpenEngineClients()
{
    const AsioSplit split =
        AsioTransferSplit(m_bufferFrames, UnitOf(m_bufferFormat.formatType, m_bufferFormat.sampleRate));
    const ULONG queue = split.transfers > 2 ? split.transfers - 1 : split.transfers;
    for (ULONG i = 0; i < m_channelCount; ++i) {
        AsioChannelEntry& entry = m_asioChannels[i];
        if (!entry.record || !entry.state.Selected)
            continue;
        IStreamEngine* engine = nullptr;
        NTSTATUS status = GetStreamEngine(i, &engine);
        WAVEFORMATEXTENSIBLE format = {};
        if (NT_SUCCESS(status))
            status = FindAsioFormat(engine, entry.state.Channels, m_bufferFormat, &format);
        CRef<ICyclicControl> cyclic;
        if (NT_SUCCESS(status))
            status = QueryFace(engine, IID_ICyclicControl, cyclic);
        CyclicClient* client = nullptr;
        if (NT_SUCCESS(status))
            status = cyclic->OpenClient(CyclicClientAsio, &format, split.milliseconds, queue, AsioCallbackThunk, this,
                                        &client);
        if (!NT_SUCCESS(status)) {
            CloseEngineClients();
            return status;
        }
        KIRQL irql;
        KeAcquireSpinLock(&m_deviceLock, &irql);
        entry.client = client;
        KeReleaseSpinLock(&m_deviceLock, irql);
    }
    return STATUS_SUCCESS;
}

void CUsbAudioDevice::CloseEngineClients()
{
    for (ULONG i = 0; i < m_channelCount; ++i) {
        AsioChannelEntry& entry = m_asioChannels[i];
        if (!entry.client)
            continue;
        IStreamEngine* engine = nullptr;
        CRef<ICyclicControl> cyclic;
        if (!NT_SUCCESS(GetStreamEngine(i, &engine)) || !NT_SUCCESS(QueryFace(engine, IID_ICyclicControl, cyclic)))
            break;
        KIRQL irql;
        KeAcquireSpinLock(&m_deviceLock, &irql);
        CyclicClient* client = entry.client;
        entry.client = nullptr;
        KeReleaseSpinLock(&m_deviceLock, irql);
        cyclic->CloseClient(client->Registration);
    }
}

// Every entry's view goes in the owner's process, then its MDL and record.
void CUsbAudioDevice::ReleaseChannels()
{
    CloseEngineClients();
    KAPC_STATE attached;
    const bool attach = m_ownerProcess && PsGetCurrentProcess() != m_ownerProcess;
    if (attach)
        KeStackAttachProcess(m_ownerProcess, &attached);
    for (ULONG i = 0; i < m_channelCount; ++i) {
        AsioChannelEntry& entry = m_asioChannels[i];
        KIRQL irql;
        KeAcquireSpinLock(&m_deviceLock, &irql);
        AsioChannelEntry taken = entry;
        entry = AsioChannelEntry{};
        KeReleaseSpinLock(&m_deviceLock, irql);
        if (taken.userAddress)
            MmUnmapLockedPages(taken.userAddress, taken.mdl);
        if (taken.mdl)
            IoFreeMdl(taken.mdl);
        if (taken.record)
            ExFreePoolWithTag(taken.record, kUsbDeviceBufferTag);
    }
    if (attach)
        KeUnstackDetachProcess(&attached);
    if (m_ownerProcess)
        ObDereferenceObject(m_ownerProcess);
    m_ownerProcess = nullptr;
}

NTSTATUS CUsbAudioDevice::DisposeOwnerBuffers()
{
    if (m_asioRunning)
        StopStreams();
    m_asioSuspended = 0;
    ReleaseChannels();
    if (m_owner)
        m_owner->buffers = 0;
    m_ownerFlag = 0;
    KIRQL irql;
    KeAcquireSpinLock(&m_deviceLock, &irql);
    m_owner = nullptr;
    KeReleaseSpinLock(&m_deviceLock, irql);
    return STATUS_SUCCESS;
}

NTSTATUS CUsbAudioDevice::DisposeBuffers(PFILE_OBJECT file)
{
    PAGED_CODE();
    m_deviceMutex.Lock();
    AsioClient* client = FindClient(file);
    NTSTATUS status = client && client == m_owner ? DisposeOwnerBuffers() : STATUS_INVALID_PARAMETER;
    m_deviceMutex.Unlock();
    return status;
}

void CUsbAudioDevice::SendStreamingRequest(USHORT value)
{
    if (!SendsAsioStreamingRequest(m_vendorId, m_productId))
        return;
    URB urb = {};
    UsbBuildVendorRequest(&urb, URB_FUNCTION_VENDOR_DEVICE, sizeof(struct _URB_CONTROL_VENDOR_OR_CLASS_REQUEST),
                          USBD_TRANSFER_DIRECTION_OUT, 0, kAsioStreamingRequest, value, 0, nullptr, nullptr, 0,
                          nullptr);
    SubmitUrb(&urb);
}

NTSTATUS CUsbAudioDevice::StartStreams()
{
    ULONG startFrame = 0;
    NTSTATUS status = STATUS_INVALID_PARAMETER;  // no selected record
    for (ULONG i = 0; i < m_channelCount; ++i) {
        AsioChannelEntry& entry = m_asioChannels[i];
        if (!entry.record || !entry.state.Selected || !entry.client)
            continue;
        IStreamEngine* engine = nullptr;
        WAVEFORMATEXTENSIBLE format = {};
        CRef<ICyclicControl> cyclic;
        status = GetStreamEngine(i, &engine);
        if (NT_SUCCESS(status))
            status = FindAsioFormat(engine, entry.state.Channels, m_bufferFormat, &format);
        if (NT_SUCCESS(status))
            status = QueryFace(engine, IID_ICyclicControl, cyclic);
        ULONG value = 0;
        if (NT_SUCCESS(status))
            status = cyclic->AllocateClient(entry.client->Registration, &value, &startFrame);
        if (!NT_SUCCESS(status))
            break;
    }
    if (!NT_SUCCESS(status)) {
        for (ULONG i = 0; i < m_channelCount; ++i) {
            AsioChannelEntry& entry = m_asioChannels[i];
            IStreamEngine* engine = nullptr;
            CRef<ICyclicControl> cyclic;
            if (entry.client && NT_SUCCESS(GetStreamEngine(i, &engine))
                && NT_SUCCESS(QueryFace(engine, IID_ICyclicControl, cyclic))) {
                cyclic->DetachBuffer(entry.client->Registration, nullptr);
                cyclic->ReleaseClient(entry.client->Registration);
            }
        }
        return status;
    }
    startFrame += 5;
    // Capture first, so that the notifying capture ring runs when the render data is asked for.
    for (ULONG pass = 0; pass < 2; ++pass) {
        const ULONG wantInput = pass == 0 ? 1 : 0;
        for (ULONG i = 0; i < m_channelCount; ++i) {
            AsioChannelEntry& entry = m_asioChannels[i];
            if (!entry.client || !entry.state.Selected || entry.state.Input != wantInput)
                continue;
            IStreamEngine* engine = nullptr;
            CRef<ICyclicControl> cyclic;
            ULONG value = 0;
            if (!NT_SUCCESS(GetStreamEngine(i, &engine)) || !NT_SUCCESS(QueryFace(engine, IID_ICyclicControl, cyclic))
                || !NT_SUCCESS(cyclic->AttachBuffer(entry.client->Registration, startFrame, &value, nullptr)))
                break;
        }
    }
    m_asioRunning = 1;
    SendStreamingRequest(1);
    return STATUS_SUCCESS;
}

void CUsbAudioDevice::StopStreams()
{
    for (ULONG i = 0; i < m_channelCount; ++i) {
        AsioChannelEntry& entry = m_asioChannels[i];
        if (!entry.client || !entry.state.Selected)
            continue;
        IStreamEngine* engine = nullptr;
        CRef<ICyclicControl> cyclic;
        if (!NT_SUCCESS(GetStreamEngine(i, &engine)) || !NT_SUCCESS(QueryFace(engine, IID_ICyclicControl, cyclic)))
            break;
        cyclic->DetachBuffer(entry.client->Registration, nullptr);
        cyclic->ReleaseClient(entry.client->Registration);
    }
    m_asioRunning = 0;
    SendStreamingRequest(0);
}

NTSTATUS CUsbAudioDevice::Start(PFILE_OBJECT file, PHANDLE handle)
{
    PAGED_CODE();
    m_deviceMutex.Lock();
    AsioClient* client = FindClient(file);
    NTSTATUS status = STATUS_INVALID_PARAMETER;
    if (!client || client != m_owner || client->switchEvent || !client->buffers || !handle) {
        m_deviceMutex.Unlock();
        return status;
    }
    // Buffers made for another sample type or format type would stream the old format unnoticed.
    if (client->sampleType != m_bufferFormat.sampleType || client->formatType != m_bufferFormat.formatType) {
        m_deviceMutex.Unlock();
        return STATUS_NO_MATCH;
    }
    PVOID event = nullptr;
    status = ObReferenceObjectByHandle(*handle, EVENT_MODIFY_STATE, *ExEventObjectType, UserMode, &event, nullptr);
    if (NT_SUCCESS(status)) {
        status = StartStreams();
        ResetAsioChannels(static_cast<PKEVENT>(event));
    }
    m_deviceMutex.Unlock();
    return status;
}

// ---- the held stop

void CUsbAudioDevice::CancelPendingStop(PDEVICE_OBJECT, PIRP irp)
{
    IoReleaseCancelSpinLock(irp->CancelIrql);
    auto* self = static_cast<CUsbAudioDevice*>(irp->Tail.Overlay.DriverContext[0]);
    KIRQL irql;
    KeAcquireSpinLock(&self->m_deviceLock, &irql);
    const bool mine = self->m_pendingStop == irp;
    if (mine)
        self->m_pendingStop = nullptr;
    KeReleaseSpinLock(&self->m_deviceLock, irql);
    if (!mine)
        return;  // whoever took it completes it
    irp->IoStatus.Status = STATUS_CANCELLED;
    irp->IoStatus.Information = 0;
    IoCompleteRequest(irp, IO_NO_INCREMENT);
}

PIRP CUsbAudioDevice::TakePendingStop()
{
    KIRQL irql;
    KeAcquireSpinLock(&m_deviceLock, &irql);
    PIRP irp = m_pendingStop;
    m_pendingStop = nullptr;
    if (irp)
        IoSetCancelRoutine(irp, nullptr);  // a cancel routine already called finds it gone and leaves it
    KeReleaseSpinLock(&m_deviceLock, irql);
    return irp;
}

NTSTATUS CUsbAudioDevice::Stop(PFILE_OBJECT file, PIRP irp)
{
    PAGED_CODE();
    m_deviceMutex.Lock();
    AsioClient* client = FindClient(file);
    if (!client || client != m_owner || !client->switchEvent) {
        m_deviceMutex.Unlock();
        return STATUS_INVALID_PARAMETER;
    }
    if (m_powerState != PowerDeviceD0 && irp) {
        NTSTATUS status = STATUS_INVALID_PARAMETER;
        KIRQL irql;
        KeAcquireSpinLock(&m_deviceLock, &irql);
        if (!m_pendingStop) {
            irp->Tail.Overlay.DriverContext[0] = this;
            IoMarkIrpPending(irp);
            m_pendingStop = irp;
            IoSetCancelRoutine(irp, CancelPendingStop);
            status = STATUS_PENDING;
            // Cancelled before the routine was set: it is completed here, once.
            if (irp->Cancel && IoSetCancelRoutine(irp, nullptr)) {
                m_pendingStop = nullptr;
                KeReleaseSpinLock(&m_deviceLock, irql);
                irp->IoStatus.Status = STATUS_CANCELLED;
                irp->IoStatus.Information = 0;
                IoCompleteRequest(irp, IO_NO_INCREMENT);
                m_deviceMutex.Unlock();
                return STATUS_PENDING;
            }
        }
        KeReleaseSpinLock(&m_deviceLock, irql);
        m_deviceMutex.Unlock();
        return status;
    }
    // The engines stop before the event leaves the block: a tick at DISPATCH_LEVEL never sets a freed event.
    if (m_asioSuspended)
        m_asioSuspended = 0;
    else
        StopStreams();
    KIRQL irql;
    KeAcquireSpinLock(&m_deviceLock, &irql);
    PKEVENT event = client->switchEvent;
    client->switchEvent = nullptr;
    for (ULONG i = 0; i < m_channelCount; ++i) {
        AsioChannelEntry& entry = m_asioChannels[i];
        if (entry.record && entry.state.Selected)
            RtlZeroMemory(entry.record + kHeaderBytes, entry.state.RingSize);
    }
    KeReleaseSpinLock(&m_deviceLock, irql);
    KeClearEvent(event);
    ObDereferenceObject(event);
    m_deviceMutex.Unlock();
    return STATUS_SUCCESS;
}

// ---- channel transfer

void CUsbAudioDevice::ResetAsioChannels(PKEVENT event)
{
    KIRQL irql;
    KeAcquireSpinLock(&m_deviceLock, &irql);
    const AsioBufferFormat& format = m_bufferFormat;
    switch (format.sampleType) {
    case 16:
        m_bytesPerSample = 2;
        break;
    case 17:
        m_bytesPerSample = 3;
        break;
    case 18:
    case 24:
    case 25:
    case 26:
    case 27:
        m_bytesPerSample = 4;
        break;
    default:
        break;
    }
    for (ULONG i = 0; i < m_channelCount; ++i) {
        AsioChannelEntry& entry = m_asioChannels[i];
        if (!entry.record)
            continue;
        AsioChannelHeader& state = entry.state;
        state.Ticks = 0;
        state.CopyPosition = 0;
        state.SecondPosition = 0;
        state.Latency = 0;
        if (!state.Input) {
            ULONG unit = format.sampleRate / 1000;
            ULONG bytes = m_bytesPerSample;
            if (format.formatType == kAsioFormatDsd) {
                m_bytesPerSample = 8;
                unit = format.sampleRate / 64000;
                bytes = 8;
            }
            const AsioRenderStart start = AsioRenderReset(m_bufferFrames, unit, bytes, state.Channels, state.RingSize);
            state.CopyPosition = start.position;
            state.SecondPosition = start.position;
            state.Latency = start.latency;
        }
        PublishHeader(entry);
    }
    if (m_owner)
        m_owner->switchEvent = event;
    KeReleaseSpinLock(&m_deviceLock, irql);
}

void CUsbAudioDevice::AsioCallbackThunk(PVOID context, PVOID argument1, PVOID)
{
    static_cast<CUsbAudioDevice*>(context)->AsioEngineCallback(static_cast<const CyclicNotice*>(argument1));
}

void CUsbAudioDevice::AsioEngineCallback(const CyclicNotice* notice)
{
    if (!notice)
        return;
    KIRQL irql;
    KeAcquireSpinLock(&m_deviceLock, &irql);
    AsioChannelEntry* entry = nullptr;
    for (ULONG i = 0; i < m_channelCount; ++i)
        if (m_asioChannels[i].client && m_asioChannels[i].client == notice->Client) {
            entry = &m_asioChannels[i];
            break;
        }
    if (!entry || !entry->record || !notice->Client->Attached) {
        KeReleaseSpinLock(&m_deviceLock, irql);
        return;
    }
    AsioChannelHeader& state = entry->state;
    auto* header = reinterpret_cast<AsioChannelHeader*>(entry->record);
    if (notice->Kind == 1) {
        header->Ticks = ++state.Ticks;
        if (state.Notify && m_owner && m_owner->switchEvent)
            KeSetEvent(m_owner->switchEvent, IO_SOUND_INCREMENT, FALSE);
    } else if ((notice->Kind == 3 || notice->Kind == 4) && notice->Value1) {
        const ULONG length = static_cast<ULONG>(notice->Value2);
        if (length < state.RingSize) {
            PUCHAR ring = entry->record + kHeaderBytes;
            auto* data = reinterpret_cast<PUCHAR>(notice->Value1);
            const ULONG first =
                state.RingSize - state.CopyPosition < length ? state.RingSize - state.CopyPosition : length;
            if (notice->Kind == 3) {
                RtlCopyMemory(data, ring + state.CopyPosition, first);
                RtlCopyMemory(data + first, ring, length - first);
            } else {
                RtlCopyMemory(ring + state.CopyPosition, data, first);
                RtlCopyMemory(ring, data + first, length - first);
            }
            state.CopyPosition = (state.CopyPosition + length) % state.RingSize;
            header->CopyPosition = state.CopyPosition;
        }
    }
    KeReleaseSpinLock(&m_deviceLock, irql);
}
