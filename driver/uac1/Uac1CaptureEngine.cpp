// CUac1CaptureEngine: IN transfers of fixed packet slots; empty packets become silence.
#include "driver/uac1/Uac1CaptureEngine.h"

#include <cstring>

CUac1CaptureEngine::CUac1CaptureEngine(PUNKNOWN outer, ULONG interfaceNumber, ULONG terminalId)
    : CUac1RenderEngine(outer, interfaceNumber, terminalId)
{
    KeInitializeSpinLock(&m_copyLock);
}

NTSTATUS CUac1CaptureEngine::SelectAlternateSetting(UCHAR setting, CyclicClient* client)
{
    IUsbDevice* usb = UsbDevice();
    NTSTATUS rateStatus = STATUS_SUCCESS;
    NTSTATUS status = uac1::SelectStreamingSetting(usb, static_cast<UCHAR>(m_interfaceNumber), setting, true,
                                                   client ? client->Format.Format.nSamplesPerSec : 0, m_interfaceCopy,
                                                   &m_dataPipeIndex, &rateStatus);
    HoldIoForSetting(usb, setting, status);
    return NT_SUCCESS(status) ? rateStatus : status;
}

NTSTATUS CUac1CaptureEngine::SizeTransfers(CyclicClient* client, UCHAR setting, ULONG packetsPerMs, ULONG* depth,
                                           ULONG* framesPerPacket, ULONG* dataBytes)
{
    const WAVEFORMATEX& format = client->Format.Format;
    const ULONG milliseconds = client->TransferLength;
    // At least 10 ms in flight.
    if (milliseconds * *depth < 10) {
        *depth = (10 + milliseconds - 1) / milliseconds;
        if (*depth > kMaxTransfers)
            *depth = kMaxTransfers;
        client->QueueDepth = *depth;
    }
    IUsbDevice* usb = UsbDevice();
    if (usb)
        *framesPerPacket =
            uac1::FirstEndpointPacketSize(usb, static_cast<UCHAR>(m_interfaceNumber), setting) / format.nBlockAlign;
    else
        *framesPerPacket = format.nSamplesPerSec / (packetsPerMs * 1000) + 6;
    if (*framesPerPacket == 0)
        return STATUS_INVALID_PARAMETER;
    return uac1::TransferBytes(*framesPerPacket, format.nBlockAlign, milliseconds * packetsPerMs, dataBytes);
}

NTSTATUS CUac1CaptureEngine::StartTransfers()
{
    InterlockedExchange(&m_requeueRequests, 0);
    return CCyclicStreamEngine::StartTransfers();
}

void CUac1CaptureEngine::BuildTransfer(CyclicTransfer* transfer)
{
    const ULONG slot = m_framesPerPacket * m_currentFormat.Format.nBlockAlign;
    const ULONG packets = m_packetsPerMs * m_transferLength;
    struct _URB_ISOCH_TRANSFER& iso =
        PrepareIsoRequest(transfer, packets, USBD_TRANSFER_DIRECTION_IN | USBD_SHORT_TRANSFER_OK);
    for (ULONG i = 0; i < packets; ++i) {
        iso.IsoPacket[i].Offset = i * slot;
        iso.IsoPacket[i].Length = 0;
    }
    iso.TransferBufferLength = packets * slot;
}

ULONG CUac1CaptureEngine::CopyPacketsToRing(PURB urb, PUCHAR data, ULONG silenceFrames)
{
    const ULONG slot = m_framesPerPacket * m_currentFormat.Format.nBlockAlign;
    PUCHAR ring = m_ring.Get();
    ULONG total = 0;
    struct _URB_ISOCH_TRANSFER& iso = urb->UrbIsochronousTransfer;
    for (ULONG i = 0; i < iso.NumberOfPackets; ++i) {
        USBD_ISO_PACKET_DESCRIPTOR& packet = iso.IsoPacket[i];
        if (packet.Length == 0 && USBD_SUCCESS(packet.Status)) {
            // A packet the device left empty stands for silence, as much as its slot holds.
            ULONG silence = silenceFrames * m_currentFormat.Format.nBlockAlign;
            packet.Length = silence < slot ? silence : slot;
            memset(data + packet.Offset, 0, packet.Length);
        }
        // Never more than the packet's slot, and one transfer never overwrites its own bytes in the ring.
        ULONG length = packet.Length < slot ? packet.Length : slot;
        if (length > m_ringBytes - total)
            length = m_ringBytes - total;
        const PUCHAR source = data + packet.Offset;
        ULONG first = m_ringBytes - m_writePosition;
        if (first > length)
            first = length;
        memcpy(ring + m_writePosition, source, first);
        memcpy(ring, source + first, length - first);
        m_writePosition = (m_writePosition + length) % m_ringBytes;
        total += length;
    }
    return total;
}

void CUac1CaptureEngine::HandOver(ULONG start, ULONG bytes)
{
    PUCHAR ring = m_ring.Get();
    const ULONG tail = m_ringBytes - start;
    const ULONG pieces[2] = {bytes <= tail ? bytes : tail, bytes <= tail ? 0 : bytes - tail};
    const ULONG starts[2] = {start, 0};
    for (int part = 0; part < 2; ++part) {
        if (pieces[part] == 0)
            continue;
        ProcessBuffer(ring + starts[part], pieces[part]);
        CyclicNotice notice = {m_runningClient, 4, reinterpret_cast<ULONG_PTR>(ring + starts[part]), pieces[part]};
        if (m_runningClient)
            ExNotifyCallback(m_cyclicCallbackObject, &notice, nullptr);
    }
    CyclicNotice tick = {m_runningClient, 1, bytes, 0};
    if (m_runningClient)
        ExNotifyCallback(m_cyclicCallbackObject, &tick, nullptr);
}

void CUac1CaptureEngine::CopyCaptureData(PURB urb, PUCHAR data)
{
    ASSERT_NONPAGED(urb, data);
    if (!m_ring || m_ringBytes == 0 || !data)
        return;
    const ULONG blockAlign = m_currentFormat.Format.nBlockAlign;
    KIRQL irql = KeAcquireSpinLockRaiseToDpc(&m_copyLock);
    CopyPacketsToRing(urb, data, m_currentFormat.Format.nSamplesPerSec / 1000 + 1);
    ULONG available = (m_writePosition + m_ringBytes - m_readPosition) % m_ringBytes;
    available -= available % blockAlign;
    if (available >= blockAlign) {
        HandOver(m_readPosition, available);
        m_readPosition = (m_readPosition + available) % m_ringBytes;
    }
    KeReleaseSpinLock(&m_copyLock, irql);
}

NTSTATUS CUac1CaptureEngine::OnTransferComplete(PDEVICE_OBJECT, PIRP irp, CyclicTransfer* transfer)
{
    ASSERT_NONPAGED(transfer, transfer->Urb, transfer->Data);
    PURB urb = transfer->Urb;
    NTSTATUS irpStatus = irp->IoStatus.Status;
    if (NT_SUCCESS(irpStatus))
        CopyCaptureData(urb, static_cast<PUCHAR>(transfer->Data));
    if (m_state != StateRunning || irpStatus == STATUS_CANCELLED) {
        ReturnTransfer(transfer);
    } else {
        if (irpStatus == STATUS_DEVICE_NOT_CONNECTED || irpStatus == STATUS_NO_SUCH_DEVICE)
            m_deviceGone = TRUE;
        FinishRunningTransfer(transfer, irpStatus);
    }
    if (InterlockedDecrement(&m_outstanding) == 0)
        KeSetEvent(&m_idleEvent, IO_SOUND_INCREMENT, FALSE);
    return STATUS_MORE_PROCESSING_REQUIRED;
}
