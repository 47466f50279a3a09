// CUac1RenderEngine: isochronous OUT transfers whose packet sizes follow the sampling rate through an integer
// accumulator, filled by the client's data-wanted notice.
#include "driver/uac1/Uac1RenderEngine.h"

#include "driver/host/usb/UsbdLib.h"

#include <cstring>

namespace {

const UCHAR kAudioClass = 1;
const UCHAR kAudioStreamingSubclass = 2;
const UCHAR kSetCur = 0x01;
const USHORT kSamplingFrequencyControl = 0x0100;

NTSTATUS TransferComplete(PDEVICE_OBJECT deviceObject, PIRP irp, PVOID context)
{
    auto* transfer = static_cast<CyclicTransfer*>(context);
    return transfer->Engine->OnTransferComplete(deviceObject, irp, transfer);
}

PUSB_INTERFACE_DESCRIPTOR FindStreamingInterface(PUSB_CONFIGURATION_DESCRIPTOR configuration, UCHAR number,
                                                 UCHAR setting)
{
    if (!configuration)
        return nullptr;
    return USBD_ParseConfigurationDescriptorEx(configuration, configuration, number, setting, kAudioClass,
                                               kAudioStreamingSubclass, -1);
}

}  // namespace

namespace uac1 {

NTSTATUS SelectStreamingSetting(IUsbDevice* usb, UCHAR interfaceNumber, UCHAR setting, bool in, ULONG rate,
                                CPoolBuffer<UCHAR>& copy, PUCHAR pipeIndex, NTSTATUS* rateStatus)
{
    if (rateStatus)
        *rateStatus = STATUS_SUCCESS;
    copy.Reset();
    if (!usb)
        return STATUS_DEVICE_NOT_CONNECTED;
    PUSB_INTERFACE_DESCRIPTOR interface =
        FindStreamingInterface(usb->GetConfigurationDescriptor(), interfaceNumber, setting);
    if (!interface)
        return STATUS_INVALID_PARAMETER;
    ULONG pipes = interface->bNumEndpoints ? interface->bNumEndpoints : 1;
    auto size = static_cast<USHORT>(GET_SELECT_INTERFACE_REQUEST_SIZE(pipes));
    CPoolBuffer<UCHAR> request;
    if (!request.AllocateZeroed(NonPagedPool, size, kUac1UrbTag))
        return STATUS_INSUFFICIENT_RESOURCES;
    auto* urb = reinterpret_cast<PURB>(request.Get());
    UsbBuildSelectInterfaceRequest(urb, size, usb->GetConfigurationHandle(), interfaceNumber, setting);
    NTSTATUS status = usb->SubmitUrb(urb);
    PUSBD_INTERFACE_INFORMATION info = &urb->UrbSelectInterface.Interface;
    const ULONG capacity = size - offsetof(struct _URB_SELECT_INTERFACE, Interface);
    if (NT_SUCCESS(status)
        && (info->Length < sizeof(USBD_INTERFACE_INFORMATION) - sizeof(USBD_PIPE_INFORMATION) || info->Length > capacity
            || info->NumberOfPipes > pipes))
        status = STATUS_UNSUCCESSFUL;
    if (!NT_SUCCESS(status))
        return status;
    if (!copy.Allocate(NonPagedPool, capacity, kCyclicTag)) {
        request.Reset();
        CPoolBuffer<UCHAR> none;
        if (setting != 0)
            SelectStreamingSetting(usb, interfaceNumber, 0, in, 0, none, pipeIndex, nullptr);
        return STATUS_INSUFFICIENT_RESOURCES;
    }
    memcpy(copy.Get(), info, capacity);
    request.Reset();

    const auto* selected = reinterpret_cast<const USBD_INTERFACE_INFORMATION*>(copy.Get());
    UCHAR found = 0;
    bool any = false;
    for (ULONG i = 0; i < selected->NumberOfPipes; ++i) {
        const USBD_PIPE_INFORMATION& pipe = selected->Pipes[i];
        if (pipe.PipeType == UsbdPipeTypeIsochronous && ((pipe.EndpointAddress & 0x80) != 0) == in) {
            found = static_cast<UCHAR>(i);
            any = true;
        }
    }
    *pipeIndex = found;
    if (rate && any) {
        UCHAR bytes[3] = {static_cast<UCHAR>(rate), static_cast<UCHAR>(rate >> 8), static_cast<UCHAR>(rate >> 16)};
        URB request = {};
        UsbBuildVendorRequest(&request, URB_FUNCTION_CLASS_ENDPOINT,
                              sizeof(struct _URB_CONTROL_VENDOR_OR_CLASS_REQUEST), USBD_TRANSFER_DIRECTION_OUT, 0,
                              kSetCur, kSamplingFrequencyControl, selected->Pipes[found].EndpointAddress, bytes,
                              nullptr, sizeof(bytes), nullptr);
        NTSTATUS result = usb->SubmitUrb(&request);
        if (rateStatus)
            *rateStatus = result;
    }
    return STATUS_SUCCESS;
}

ULONG FirstEndpointPacketSize(IUsbDevice* usb, UCHAR interfaceNumber, UCHAR setting)
{
    PUSB_CONFIGURATION_DESCRIPTOR configuration = usb ? usb->GetConfigurationDescriptor() : nullptr;
    PUSB_INTERFACE_DESCRIPTOR interface = FindStreamingInterface(configuration, interfaceNumber, setting);
    if (!interface)
        return 0;
    PUCHAR end = reinterpret_cast<PUCHAR>(configuration) + configuration->wTotalLength;
    PUCHAR position = reinterpret_cast<PUCHAR>(interface) + interface->bLength;
    while (position + 2 <= end) {
        auto* common = reinterpret_cast<PUSB_COMMON_DESCRIPTOR>(position);
        if (common->bLength < 2 || position + common->bLength > end
            || common->bDescriptorType == USB_INTERFACE_DESCRIPTOR_TYPE)
            return 0;
        if (common->bDescriptorType == USB_ENDPOINT_DESCRIPTOR_TYPE
            && common->bLength >= sizeof(USB_ENDPOINT_DESCRIPTOR))
            return reinterpret_cast<PUSB_ENDPOINT_DESCRIPTOR>(position)->wMaxPacketSize & 0x7FF;
        position += common->bLength;
    }
    return 0;
}

NTSTATUS TransferBytes(ULONG framesPerPacket, ULONG blockAlign, ULONG packets, ULONG* bytes)
{
    // Kept below 4 GB by one block, so that the ring (a transfer and a frame) fits too.
    const ULONGLONG total = static_cast<ULONGLONG>(framesPerPacket) * blockAlign * packets;
    if (total + blockAlign > 0xFFFFFFFFull)
        return STATUS_INVALID_PARAMETER;
    *bytes = static_cast<ULONG>(total);
    return STATUS_SUCCESS;
}

NTSTATUS CheckClientTiming(ULONG milliseconds, ULONG* depth)
{
    if (milliseconds == 0 || milliseconds > kUac1MaxTransferMs || *depth == 0)
        return STATUS_INVALID_PARAMETER;
    if (*depth > kMaxTransfers)
        *depth = kMaxTransfers;
    return STATUS_SUCCESS;
}

void PrepareSubmission(CyclicTransfer* transfer)
{
    PIO_STACK_LOCATION next = IoGetNextIrpStackLocation(transfer->Irp);
    next->MajorFunction = IRP_MJ_INTERNAL_DEVICE_CONTROL;
    next->Parameters.DeviceIoControl.IoControlCode = IOCTL_INTERNAL_USB_SUBMIT_URB;
    next->Parameters.Others.Argument1 = transfer->Urb;
    IoSetCompletionRoutine(transfer->Irp, TransferComplete, transfer, TRUE, TRUE, TRUE);
}

}  // namespace uac1

CUac1RenderEngine::CUac1RenderEngine(PUNKNOWN outer, ULONG interfaceNumber, ULONG terminalId)
    : CCyclicStreamEngine(outer, interfaceNumber, terminalId)
{
    KeInitializeSpinLock(&m_queueLock);
    m_transferLength = 10;
}

CUac1RenderEngine::~CUac1RenderEngine()
{
    // The worker calls this class's operations: it ends before this part of the object goes.
    EndWorkerThread();
    if (State() == StateRunning)
        Pause();
    if (State() == StateAcquired)
        Free();
}

void CUac1RenderEngine::ReleaseIo()
{
    if (!m_holdsIo)
        return;
    if (IUsbDevice* usb = UsbDevice())
        usb->DecrementIoCount();
    m_holdsIo = false;
}

NTSTATUS CUac1RenderEngine::SelectAlternateSetting(UCHAR setting, CyclicClient* client)
{
    IUsbDevice* usb = UsbDevice();
    NTSTATUS status = uac1::SelectStreamingSetting(usb, static_cast<UCHAR>(m_interfaceNumber), setting, false,
                                                   client ? client->Format.Format.nSamplesPerSec : 0, m_interfaceCopy,
                                                   &m_dataPipeIndex, nullptr);
    HoldIoForSetting(usb, setting, status);
    return status;
}

void CUac1RenderEngine::HoldIoForSetting(IUsbDevice* usb, UCHAR setting, NTSTATUS selectStatus)
{
    if (setting == 0) {
        ReleaseIo();
    } else if (NT_SUCCESS(selectStatus) && !m_holdsIo && usb) {
        usb->IncrementIoCount();
        m_holdsIo = true;
    }
}

NTSTATUS CUac1RenderEngine::AllocateTransfers(CyclicClient* client, PULONG startFrame)
{
    if (!client || !startFrame)
        return STATUS_INVALID_PARAMETER;
    m_engineMutex.Lock();
    NTSTATUS status = IsFormatSupported(&client->Format);
    UCHAR setting = 0;
    if (NT_SUCCESS(status))
        status = FindAlternateSetting(&client->Format, &setting);
    ULONG milliseconds = client->TransferLength;
    ULONG depth = client->QueueDepth;
    if (NT_SUCCESS(status))
        status = uac1::CheckClientTiming(milliseconds, &depth);
    const WAVEFORMATEX& format = client->Format.Format;
    if (NT_SUCCESS(status) && (format.nBlockAlign == 0 || format.nSamplesPerSec == 0))
        status = STATUS_INVALID_PARAMETER;
    ULONG packetsPerMs = 1;
    ULONG framesPerPacket = 0;
    ULONG dataBytes = 0;
    if (NT_SUCCESS(status)) {
        packetsPerMs = PacketsPerFrame(setting);
        if (packetsPerMs == 0)
            packetsPerMs = 1;
        status = SizeTransfers(client, setting, packetsPerMs, &depth, &framesPerPacket, &dataBytes);
    }
    if (!NT_SUCCESS(status)) {
        m_engineMutex.Unlock();
        return status;
    }
    if (InterlockedCompareExchange(&m_state, StateAcquired, StateFree) != StateFree) {
        m_engineMutex.Unlock();
        return STATUS_INSUFFICIENT_RESOURCES;
    }
    m_transferLength = milliseconds;
    m_packetsToQueue = depth;
    m_packetsPerMs = packetsPerMs;
    m_framesPerPacket = framesPerPacket;
    m_rate = format.nSamplesPerSec;
    m_accumulator = 0;
    m_ringBytes = (format.nAvgBytesPerSec / 25 + format.nBlockAlign - 1) / format.nBlockAlign * format.nBlockAlign;
    // A transfer never outgrows the ring.
    if (m_ringBytes < dataBytes + format.nBlockAlign)
        m_ringBytes = dataBytes + format.nBlockAlign;
    const ULONG packets = packetsPerMs * milliseconds;
    status = SetUpTransferPool(kMaxTransfers, GET_ISO_URB_SIZE(packets), dataBytes);
    if (NT_SUCCESS(status) && m_ringBytes && !m_ring.Allocate(NonPagedPool, m_ringBytes, m_ringTag))
        status = STATUS_INSUFFICIENT_RESOURCES;
    if (NT_SUCCESS(status))
        status = PrepareStream(client);
    if (NT_SUCCESS(status))
        status = SelectAlternateSetting(setting, client);
    if (!NT_SUCCESS(status)) {
        FreeTransfers();
        m_ring.Reset();
        InterlockedExchange(&m_state, StateFree);
        m_engineMutex.Unlock();
        return status;
    }
    m_readPosition = 0;
    m_writePosition = 0;
    InterlockedExchange(&m_outstanding, 0);
    InterlockedExchange(&m_requeueRequests, 0);
    *startFrame = GetCurrentFrame();
    m_engineMutex.Unlock();
    return STATUS_SUCCESS;
}

NTSTATUS CUac1RenderEngine::SizeTransfers(CyclicClient* client, UCHAR, ULONG packetsPerMs, ULONG*,
                                          ULONG* framesPerPacket, ULONG* dataBytes)
{
    const WAVEFORMATEX& format = client->Format.Format;
    *framesPerPacket = format.nSamplesPerSec / (packetsPerMs * 1000);
    if (*framesPerPacket == 0)
        return STATUS_INVALID_PARAMETER;
    // A packet carries at most one frame more than the whole frames per packet.
    return uac1::TransferBytes(format.nSamplesPerSec / 1000 / packetsPerMs + 1, format.nBlockAlign,
                               packetsPerMs * client->TransferLength, dataBytes);
}

NTSTATUS CUac1RenderEngine::Free()
{
    m_engineMutex.Lock();
    NTSTATUS status = CCyclicStreamEngine::Free();
    if (State() == StateFree)
        m_ring.Reset();
    m_engineMutex.Unlock();
    return status;
}

NTSTATUS CUac1RenderEngine::StartTransfers()
{
    m_accumulator = 0;
    InterlockedExchange(&m_requeueRequests, 0);
    return CCyclicStreamEngine::StartTransfers();
}

NTSTATUS CUac1RenderEngine::QueuePacket()
{
    IUsbDevice* usb = UsbDevice();
    // Sizing, fill, processing and submission are one step under m_queueLock, so that transfers reach the bus in
    // the order they were sized and filled. Not under m_transferLock: GetFreeTransfer and ReturnTransfer take that
    // one, the latter also from a completion inside CallLowerDriver.
    KIRQL irql = KeAcquireSpinLockRaiseToDpc(&m_queueLock);
    // The re-queue turn is held meanwhile, so a transfer that completes inside CallLowerDriver (a refused one
    // completes at once) records its re-queue instead of taking the lock again.
    const bool turn = InterlockedCompareExchange(&m_pendingWork, WorkMorePackets, WorkNone) == WorkNone;
    CyclicTransfer* transfer = nullptr;
    NTSTATUS status = TakeTransferToQueue(usb, &transfer);
    if (NT_SUCCESS(status)) {
        BuildTransfer(transfer);
        status = SubmitTransfer(usb, transfer);
    }
    if (turn)
        InterlockedCompareExchange(&m_pendingWork, WorkNone, WorkMorePackets);
    KeReleaseSpinLock(&m_queueLock, irql);
    if (turn)
        QueueRequestedTransfers();
    return status;
}

void CUac1RenderEngine::BuildTransfer(CyclicTransfer* transfer)
{
    BuildRenderTransfer(transfer, m_rate, 0xFFFFFFFF, true);
}

void CUac1RenderEngine::BuildRenderTransfer(CyclicTransfer* transfer, ULONG rate, ULONG maxFrames, bool clearBuffer)
{
    const ULONG blockAlign = m_currentFormat.Format.nBlockAlign;
    const ULONG packets = m_packetsPerMs * m_transferLength;
    const ULONG packetsPerSecond = m_packetsPerMs * 1000;
    struct _URB_ISOCH_TRANSFER& iso = PrepareIsoRequest(transfer, packets, USBD_TRANSFER_DIRECTION_OUT);
    ULONG offset = 0;
    for (ULONG i = 0; i < packets; ++i) {
        // The whole frames that rate has accumulated; a rate below the nominal one (feedback) gives fewer.
        m_accumulator += rate;
        const ULONG frames = m_accumulator / packetsPerSecond;
        m_accumulator %= packetsPerSecond;
        iso.IsoPacket[i].Offset = offset;
        iso.IsoPacket[i].Length = (frames < maxFrames ? frames : maxFrames) * blockAlign;
        offset += iso.IsoPacket[i].Length;
    }
    iso.TransferBufferLength = offset;

    if (clearBuffer)
        memset(transfer->Data, 0, offset);
    CyclicNotice notice = {m_runningClient, 3, reinterpret_cast<ULONG_PTR>(transfer->Data), offset};
    if (m_runningClient)
        ExNotifyCallback(m_cyclicCallbackObject, &notice, nullptr);
    if (notice.Value1 && notice.Value2)
        ProcessBuffer(reinterpret_cast<PVOID>(notice.Value1), static_cast<ULONG>(notice.Value2));
}

NTSTATUS CUac1RenderEngine::TakeTransferToQueue(IUsbDevice* usb, CyclicTransfer** transfer)
{
    *transfer = nullptr;
    if (!usb || m_deviceGone || m_state != StateRunning || !m_interfaceCopy
        || m_dataPipeIndex >= InterfaceCopy()->NumberOfPipes)
        return usb && !m_deviceGone ? STATUS_UNSUCCESSFUL : STATUS_DEVICE_NOT_CONNECTED;
    *transfer = GetFreeTransfer();
    return *transfer ? STATUS_SUCCESS : STATUS_BUFFER_TOO_SMALL;
}

struct _URB_ISOCH_TRANSFER& CUac1RenderEngine::PrepareIsoRequest(CyclicTransfer* transfer, ULONG packets,
                                                                 ULONG directionFlags)
{
    PURB urb = transfer->Urb;
    memset(urb, 0, GET_ISO_URB_SIZE(packets));
    struct _URB_ISOCH_TRANSFER& iso = urb->UrbIsochronousTransfer;
    iso.Hdr.Length = static_cast<USHORT>(GET_ISO_URB_SIZE(packets));
    iso.Hdr.Function = URB_FUNCTION_ISOCH_TRANSFER;
    iso.PipeHandle = InterfaceCopy()->Pipes[m_dataPipeIndex].PipeHandle;
    iso.TransferFlags = directionFlags | (m_startParameter == 0 ? USBD_START_ISO_TRANSFER_ASAP : 0);
    iso.TransferBuffer = transfer->Data;
    iso.NumberOfPackets = packets;
    if (m_startParameter) {
        iso.StartFrame = m_startFrame;
        m_startFrame += m_transferLength;
    }
    return iso;
}

NTSTATUS CUac1RenderEngine::SubmitTransfer(IUsbDevice* usb, CyclicTransfer* transfer)
{
    ASSERT_NONPAGED(transfer, transfer->Urb, transfer->Data);
    uac1::PrepareSubmission(transfer);
    if (InterlockedIncrement(&m_outstanding) == 1)
        KeClearEvent(&m_idleEvent);
    return usb->CallLowerDriver(transfer->Irp);
}

void CUac1RenderEngine::RequestRequeue()
{
    InterlockedIncrement(&m_requeueRequests);
    QueueRequestedTransfers();
}

void CUac1RenderEngine::QueueRequestedTransfers()
{
    while (InterlockedCompareExchange(&m_requeueRequests, 0, 0) != 0
           && InterlockedCompareExchange(&m_pendingWork, WorkMorePackets, WorkNone) == WorkNone) {
        LONG requests = InterlockedExchange(&m_requeueRequests, 0);
        for (LONG i = 0; i < requests; ++i)
            if (!NT_SUCCESS(QueuePacket()))
                break;
        InterlockedCompareExchange(&m_pendingWork, WorkNone, WorkMorePackets);
    }
}

void CUac1RenderEngine::FinishRunningTransfer(CyclicTransfer* transfer, NTSTATUS irpStatus)
{
    PURB urb = transfer->Urb;
    const ULONG packets = urb->UrbIsochronousTransfer.NumberOfPackets;
    for (ULONG i = 0; m_inspectPacketStatuses && i < packets && USBD_SUCCESS(urb->UrbHeader.Status); ++i)
        if (USBD_ERROR(urb->UrbIsochronousTransfer.IsoPacket[i].Status))
            urb->UrbHeader.Status = urb->UrbIsochronousTransfer.IsoPacket[i].Status;
    bool failed = !NT_SUCCESS(irpStatus) || !USBD_SUCCESS(urb->UrbHeader.Status);
    ReturnTransfer(transfer);
    if (failed) {
        if (InterlockedExchange(&m_pendingWork, WorkError) != WorkError)
            KeSetEvent(&m_workEvent, IO_SOUND_INCREMENT, FALSE);
    } else {
        RequestRequeue();
    }
}

NTSTATUS CUac1RenderEngine::OnTransferComplete(PDEVICE_OBJECT, PIRP irp, CyclicTransfer* transfer)
{
    ASSERT_NONPAGED(transfer, transfer->Urb, transfer->Data);
    PURB urb = transfer->Urb;
    const ULONG length = urb->UrbIsochronousTransfer.TransferBufferLength;
    CyclicNotice tick = {m_runningClient, 1, ClientBytes(length), 0};
    NTSTATUS irpStatus = irp->IoStatus.Status;
    if (m_state != StateRunning) {
        if (m_runningClient)
            ExNotifyCallback(m_cyclicCallbackObject, &tick, nullptr);
        ReturnTransfer(transfer);
    } else {
        if (irpStatus == STATUS_DEVICE_NOT_CONNECTED || irpStatus == STATUS_NO_SUCH_DEVICE)
            m_deviceGone = TRUE;
        if (m_runningClient)
            ExNotifyCallback(m_cyclicCallbackObject, &tick, nullptr);
        if (irpStatus == STATUS_CANCELLED) {
            ReturnTransfer(transfer);
        } else {
            FinishRunningTransfer(transfer, irpStatus);
        }
    }
    if (InterlockedDecrement(&m_outstanding) == 0)
        KeSetEvent(&m_idleEvent, IO_SOUND_INCREMENT, FALSE);
    return STATUS_MORE_PROCESSING_REQUIRED;
}
