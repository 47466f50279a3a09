// The Audio Class 2.0 render and capture engines.
#include "driver/uac2/Uac2Engines.h"

#include "driver/audioclass/UacInterfaces.h"
#include "driver/core/AudioHal.h"
#include "driver/host/usb/UsbdLib.h"

#include <cstring>

namespace {

const UCHAR kGetCur = 0x01;
const USHORT kValidAltSettingsControl = 0x0200;
const ULONG kValidAltSettingsBytes = 5;
// Feedback reports further than this from the nominal rate are ignored (Hz).
const ULONG kFeedbackWindow = 1000;

NTSTATUS FeedbackComplete(PDEVICE_OBJECT, PIRP irp, PVOID context)
{
    auto* transfer = static_cast<CyclicTransfer*>(context);
    return static_cast<CUac2RenderEngine*>(transfer->Engine)->OnFeedbackComplete(irp, transfer);
}

ULONG ReadValue(const UCHAR* bytes, ULONG width)
{
    ULONG value = 0;
    for (ULONG i = 0; i < width; ++i)
        value |= static_cast<ULONG>(bytes[i]) << (8 * i);
    return value;
}

bool IsGone(NTSTATUS status)
{
    return status == STATUS_NO_SUCH_DEVICE || status == STATUS_DEVICE_NOT_CONNECTED;
}

}  // namespace

namespace uac2 {

bool EvaluateFeedback(const UCHAR* data, ULONG dataBytes, const USBD_ISO_PACKET_DESCRIPTOR* packets, ULONG count,
                      bool highSpeed, ULONG nominal, ULONG milliseconds, ULONG* measured)
{
    const ULONG width = FeedbackValueBytes(highSpeed);
    // Values are per frame at full speed and per microframe at high speed, whatever the data endpoint's interval.
    const ULONGLONG perSecond = highSpeed ? 8000 : 1000;
    ULONGLONG sum = 0;
    ULONG kept = 0;
    for (ULONG i = 0; i < count; ++i) {
        const USBD_ISO_PACKET_DESCRIPTOR& packet = packets[i];
        if (!USBD_SUCCESS(packet.Status) || packet.Length < width || packet.Offset > dataBytes
            || dataBytes - packet.Offset < width)
            continue;
        ULONG value = ReadValue(data + packet.Offset, width);
        if (!highSpeed)
            value = (value & 0xFFFFFF) << 2;  // 10.14 -> 16.16
        for (ULONG row = 0; row < kFeedbackCorrectionCount; ++row)
            if (kFeedbackCorrections[row].HighSpeed == highSpeed && kFeedbackCorrections[row].Received == value)
                value = kFeedbackCorrections[row].Used;
        const ULONGLONG rate = (value >> 16) * perSecond + ((value & 0xFFFF) * perSecond) / 65536;
        if (rate + kFeedbackWindow < nominal || rate > nominal + static_cast<ULONGLONG>(kFeedbackWindow))
            continue;
        sum += rate;
        ++kept;
    }
    if (kept == 0)
        return false;
    ULONG average = static_cast<ULONG>(sum / kept);
    const ULONG step = milliseconds ? 500 / milliseconds : 0;
    if (step && average == nominal + step)
        average += step;
    else if (step && average + step == nominal)
        average -= step;
    *measured = average;
    return true;
}

bool SettingInBitmap(const UCHAR* reply, ULONG received, UCHAR setting)
{
    if (!reply || received < 1)
        return false;
    const ULONG controlSize = reply[0];
    const ULONG byte = 1 + setting / 8;
    return setting < 8 * controlSize && byte < received && (reply[byte] >> (setting % 8) & 1) != 0;
}

BOOLEAN CanRunSetting(IUsbDevice* usb, UCHAR interfaceNumber, UCHAR setting)
{
    if (setting == 0)
        return TRUE;
    if (!usb)
        return FALSE;
    CPoolBuffer<UCHAR> reply;
    if (!reply.AllocateZeroed(NonPagedPool, kValidAltSettingsBytes, kUac2EngineTag))
        return FALSE;
    URB request = {};
    UsbBuildVendorRequest(&request, URB_FUNCTION_CLASS_INTERFACE, sizeof(struct _URB_CONTROL_VENDOR_OR_CLASS_REQUEST),
                          USBD_TRANSFER_DIRECTION_IN | USBD_SHORT_TRANSFER_OK, 0, kGetCur, kValidAltSettingsControl,
                          interfaceNumber, reply.Get(), nullptr, kValidAltSettingsBytes, nullptr);
    if (!NT_SUCCESS(usb->SubmitUrb(&request)))
        return FALSE;
    ULONG received = request.UrbControlVendorClassRequest.TransferBufferLength;
    if (received > kValidAltSettingsBytes)
        received = kValidAltSettingsBytes;
    return SettingInBitmap(reply.Get(), received, setting) ? TRUE : FALSE;
}

NTSTATUS SetClockRate(PUNKNOWN hal, ULONG clockId, ULONG rate)
{
    CRef<IAudioHal> audioHal;
    NTSTATUS status = hal ? QueryFace(hal, IID_IAudioHal, audioHal) : STATUS_UNSUCCESSFUL;
    if (!NT_SUCCESS(status))
        return status;
    IAudioObject* clock = nullptr;
    for (ULONG i = 0; i < audioHal->GetAudioObjectCount(); ++i) {
        IAudioObject* object = nullptr;
        if (NT_SUCCESS(audioHal->GetAudioObject(i, &object)) && object && object->GetId() == clockId) {
            clock = object;
            break;
        }
    }
    if (!clock)
        return STATUS_UNSUCCESSFUL;
    CRef<IClockSource> source;
    status = QueryFace(clock, IID_IClockSource, source);
    if (!NT_SUCCESS(status))
        return status;
    return source->SetSampleRate(rate);
}

}  // namespace uac2

CUac2RenderEngine::CUac2RenderEngine(PUNKNOWN outer, ULONG interfaceNumber, ULONG terminalId, ULONG clockId)
    : CUac1RenderEngine(outer, interfaceNumber, terminalId), m_clockId(clockId)
{
    KeInitializeSpinLock(&m_feedbackLock);
    m_ringTag = kUac2EngineTag;
    // Completion looks at the IRP and URB statuses only.
    m_inspectPacketStatuses = false;
}

CUac2RenderEngine::~CUac2RenderEngine()
{
    EndWorkerThread();
    if (State() == StateRunning)
        Pause();
    if (State() == StateAcquired)
        Free();
    FreeFeedbackSlots();
}

BOOLEAN CUac2RenderEngine::CanRunSetting(UCHAR setting, ULONG)
{
    return uac2::CanRunSetting(UsbDevice(), static_cast<UCHAR>(m_interfaceNumber), setting);
}

NTSTATUS CUac2RenderEngine::SelectAlternateSetting(UCHAR setting, CyclicClient*)
{
    IUsbDevice* usb = UsbDevice();
    NTSTATUS status = uac1::SelectStreamingSetting(usb, static_cast<UCHAR>(m_interfaceNumber), setting, false, 0,
                                                   m_interfaceCopy, &m_dataPipeIndex, nullptr);
    if (NT_SUCCESS(status) && m_interfaceCopy) {
        // The feedback pipe is the setting's last IN pipe; a setting without one keeps the index.
        const USBD_INTERFACE_INFORMATION* info = InterfaceCopy();
        for (ULONG i = 0; i < info->NumberOfPipes; ++i)
            if (info->Pipes[i].PipeType == UsbdPipeTypeIsochronous && (info->Pipes[i].EndpointAddress & 0x80))
                m_feedbackPipeIndex = static_cast<UCHAR>(i);
    }
    HoldIoForSetting(usb, setting, status);
    return status;
}

bool CUac2RenderEngine::HasFeedbackPipe() const
{
    const USBD_INTERFACE_INFORMATION* info = InterfaceCopy();
    return info && info->NumberOfPipes >= 2 && m_feedbackPipeIndex < info->NumberOfPipes
        && m_feedbackPipeIndex != m_dataPipeIndex && (info->Pipes[m_feedbackPipeIndex].EndpointAddress & 0x80);
}

NTSTATUS CUac2RenderEngine::SizeTransfers(CyclicClient* client, UCHAR setting, ULONG packetsPerMs, ULONG*,
                                          ULONG* framesPerPacket, ULONG* dataBytes)
{
    const WAVEFORMATEX& format = client->Format.Format;
    *framesPerPacket = format.nSamplesPerSec / (packetsPerMs * 1000);
    if (*framesPerPacket == 0)
        return STATUS_INVALID_PARAMETER;
    // Feedback may raise the rate by up to 1000 Hz: a packet's slot holds one frame more than that rate gives,
    // and never more than the endpoint's wMaxPacketSize.
    m_maxPacketFrames = (format.nSamplesPerSec + kFeedbackWindow) / 1000 / packetsPerMs + 1;
    if (IUsbDevice* usb = UsbDevice()) {
        const ULONG endpointFrames =
            uac1::FirstEndpointPacketSize(usb, static_cast<UCHAR>(m_interfaceNumber), setting) / format.nBlockAlign;
        // A setting whose data endpoint holds no frame (or that has none) cannot stream: the bus would refuse
        // every transfer at once, and each refusal restarts the stream.
        if (endpointFrames == 0)
            return STATUS_INVALID_PARAMETER;
        if (endpointFrames < m_maxPacketFrames)
            m_maxPacketFrames = endpointFrames;
    }
    return uac1::TransferBytes(m_maxPacketFrames, format.nBlockAlign, packetsPerMs * client->TransferLength, dataBytes);
}

NTSTATUS CUac2RenderEngine::PrepareStream(CyclicClient* client)
{
    m_measuredRate = client->Format.Format.nSamplesPerSec;
    FreeFeedbackSlots();
    IUsbDevice* usb = UsbDevice();
    const ULONG packets = m_transferLength;  // one feedback value per millisecond of a data transfer
    const ULONG dataBytes = packets * uac2::FeedbackValueBytes(usb && usb->IsHighSpeed());
    for (ULONG i = 0; i < kMaxTransfers; ++i) {
        NTSTATUS status = MakeSlot(m_feedback[i].Blocks, i, GET_ISO_URB_SIZE(packets), dataBytes, kUac1UrbTag);
        if (!NT_SUCCESS(status))
            return status;
    }
    return uac2::SetClockRate(m_hal, m_clockId, client->Format.Format.nSamplesPerSec);
}

void CUac2RenderEngine::FreeFeedbackSlots()
{
    for (FeedbackSlot& slot : m_feedback) {
        ReleaseSlot(slot.Blocks);
        slot.InUse = false;
    }
}

NTSTATUS CUac2RenderEngine::FreeTransfers()
{
    FreeFeedbackSlots();
    return CUac1RenderEngine::FreeTransfers();
}

NTSTATUS CUac2RenderEngine::AbortPipe()
{
    NTSTATUS status = CUac1RenderEngine::AbortPipe();
    if (!NT_SUCCESS(status) || m_feedbackPipeIndex == 0)
        return status;
    return SubmitPipeRequest(URB_FUNCTION_ABORT_PIPE, m_feedbackPipeIndex);
}

NTSTATUS CUac2RenderEngine::ResetStream()
{
    WaitIdle();
    InterlockedExchange(&m_pendingWork, WorkNone);
    IUsbDevice* usb = UsbDevice();
    m_deviceGone = usb ? usb->ResetPort() : TRUE;
    if (m_deviceGone)
        return STATUS_DEVICE_NOT_CONNECTED;
    // Without a pause, a bus that refuses the restarted transfers at once has the worker restart without end.
    PauseBeforeRestart();
    // The setting stays selected; its pipes start over.
    NTSTATUS status = SubmitPipeRequest(URB_FUNCTION_SYNC_RESET_PIPE_AND_CLEAR_STALL, m_dataPipeIndex);
    if (NT_SUCCESS(status) && HasFeedbackPipe())
        status = SubmitPipeRequest(URB_FUNCTION_SYNC_RESET_PIPE_AND_CLEAR_STALL, m_feedbackPipeIndex);
    if (!NT_SUCCESS(status))
        return status;
    m_startFrame = GetCurrentFrame() + 2;
    for (int i = 0; i < 3; ++i) {
        status = QueuePacket();
        if (status == STATUS_BUFFER_TOO_SMALL)
            return STATUS_SUCCESS;
        if (!NT_SUCCESS(status))
            return status;
    }
    return STATUS_SUCCESS;
}

NTSTATUS CUac2RenderEngine::QueueFeedback(IUsbDevice* usb)
{
    CyclicTransfer* transfer = nullptr;
    KIRQL irql = KeAcquireSpinLockRaiseToDpc(&m_feedbackLock);
    for (FeedbackSlot& slot : m_feedback) {
        if (slot.Blocks.Record && !slot.InUse) {
            slot.InUse = true;
            transfer = slot.Blocks.Record.Get();
            break;
        }
    }
    KeReleaseSpinLock(&m_feedbackLock, irql);
    if (!transfer)
        return STATUS_SUCCESS;
    const ULONG packets = m_transferLength;
    const ULONG width = uac2::FeedbackValueBytes(usb->IsHighSpeed());
    PURB urb = transfer->Urb;
    memset(urb, 0, GET_ISO_URB_SIZE(packets));
    struct _URB_ISOCH_TRANSFER& iso = urb->UrbIsochronousTransfer;
    iso.Hdr.Length = static_cast<USHORT>(GET_ISO_URB_SIZE(packets));
    iso.Hdr.Function = URB_FUNCTION_ISOCH_TRANSFER;
    iso.PipeHandle = InterfaceCopy()->Pipes[m_feedbackPipeIndex].PipeHandle;
    iso.TransferFlags = USBD_TRANSFER_DIRECTION_IN | USBD_SHORT_TRANSFER_OK | USBD_START_ISO_TRANSFER_ASAP;
    iso.TransferBuffer = transfer->Data;
    iso.TransferBufferLength = packets * width;
    iso.NumberOfPackets = packets;
    for (ULONG i = 0; i < packets; ++i) {
        iso.IsoPacket[i].Offset = i * width;
        iso.IsoPacket[i].Length = 0;
    }
    PIO_STACK_LOCATION next = IoGetNextIrpStackLocation(transfer->Irp);
    next->MajorFunction = IRP_MJ_INTERNAL_DEVICE_CONTROL;
    next->Parameters.DeviceIoControl.IoControlCode = IOCTL_INTERNAL_USB_SUBMIT_URB;
    next->Parameters.Others.Argument1 = urb;
    IoSetCompletionRoutine(transfer->Irp, FeedbackComplete, transfer, TRUE, TRUE, TRUE);
    if (InterlockedIncrement(&m_outstanding) == 1)
        KeClearEvent(&m_idleEvent);
    return usb->CallLowerDriver(transfer->Irp);
}

NTSTATUS CUac2RenderEngine::OnFeedbackComplete(PIRP irp, CyclicTransfer* transfer)
{
    ASSERT_NONPAGED(transfer, transfer->Urb, transfer->Data);
    const NTSTATUS irpStatus = irp->IoStatus.Status;
    PURB urb = transfer->Urb;
    if (m_state == StateRunning && irpStatus != STATUS_CANCELLED) {
        if (NT_SUCCESS(irpStatus) && USBD_SUCCESS(urb->UrbHeader.Status)) {
            IUsbDevice* usb = UsbDevice();
            struct _URB_ISOCH_TRANSFER& iso = urb->UrbIsochronousTransfer;
            ULONG measured = m_measuredRate;
            if (uac2::EvaluateFeedback(static_cast<const UCHAR*>(transfer->Data),
                                       m_transferLength * uac2::FeedbackValueBytes(usb && usb->IsHighSpeed()),
                                       iso.IsoPacket, iso.NumberOfPackets, usb && usb->IsHighSpeed(),
                                       m_currentFormat.Format.nSamplesPerSec, m_transferLength, &measured))
                m_measuredRate = measured;
        } else if (InterlockedExchange(&m_pendingWork, WorkError) != WorkError) {
            KeSetEvent(&m_workEvent, IO_SOUND_INCREMENT, FALSE);
        }
    }
    KIRQL irql = KeAcquireSpinLockRaiseToDpc(&m_feedbackLock);
    IoReuseIrp(transfer->Irp, STATUS_NOT_SUPPORTED);
    m_feedback[transfer->Slot].InUse = false;
    KeReleaseSpinLock(&m_feedbackLock, irql);
    if (InterlockedDecrement(&m_outstanding) == 0)
        KeSetEvent(&m_idleEvent, IO_SOUND_INCREMENT, FALSE);
    return STATUS_MORE_PROCESSING_REQUIRED;
}

NTSTATUS CUac2RenderEngine::QueuePacket()
{
    IUsbDevice* usb = UsbDevice();
    if (usb && !m_deviceGone && m_state == StateRunning && HasFeedbackPipe()) {
        NTSTATUS status = QueueFeedback(usb);
        if (IsGone(status))
            return status;
    }
    return CUac1RenderEngine::QueuePacket();
}

void CUac2RenderEngine::BuildTransfer(CyclicTransfer* transfer)
{
    // The client writes the whole transfer: its buffer is not cleared first.
    BuildRenderTransfer(transfer, m_measuredRate, m_maxPacketFrames, false);
}

CUac2CaptureEngine::CUac2CaptureEngine(PUNKNOWN outer, ULONG interfaceNumber, ULONG terminalId, ULONG clockId)
    : CUac1CaptureEngine(outer, interfaceNumber, terminalId), m_clockId(clockId)
{
    m_ringTag = kUac2EngineTag;
}

BOOLEAN CUac2CaptureEngine::CanRunSetting(UCHAR setting, ULONG)
{
    return uac2::CanRunSetting(UsbDevice(), static_cast<UCHAR>(m_interfaceNumber), setting);
}

NTSTATUS CUac2CaptureEngine::SelectAlternateSetting(UCHAR setting, CyclicClient*)
{
    IUsbDevice* usb = UsbDevice();
    NTSTATUS status = uac1::SelectStreamingSetting(usb, static_cast<UCHAR>(m_interfaceNumber), setting, true, 0,
                                                   m_interfaceCopy, &m_dataPipeIndex, nullptr);
    HoldIoForSetting(usb, setting, status);
    return status;
}

NTSTATUS CUac2CaptureEngine::PrepareStream(CyclicClient* client)
{
    return uac2::SetClockRate(m_hal, m_clockId, client->Format.Format.nSamplesPerSec);
}

void CUac2CaptureEngine::CopyCaptureData(PURB urb, PUCHAR data)
{
    ASSERT_NONPAGED(urb, data);
    if (!m_ring || m_ringBytes == 0 || !data)
        return;
    KIRQL irql = KeAcquireSpinLockRaiseToDpc(&m_copyLock);
    const ULONG start = m_writePosition;
    // An empty packet stands for one packet interval.
    const ULONG total = CopyPacketsToRing(urb, data, m_currentFormat.Format.nSamplesPerSec / m_packetsPerMs / 1000 + 1);
    if (total)
        HandOver(start, total);
    KeReleaseSpinLock(&m_copyLock, irql);
}
