// CUac1RenderEngine: the USB side of a cyclic stream engine for an Audio Class 1.0 isochronous OUT endpoint,
// and the pieces it shares with CUac1CaptureEngine (alternate-setting selection, transfer sizing).
#pragma once

#include "driver/core/CyclicStreamEngine.h"

inline constexpr ULONG kUac1UrbTag = ' BRU';   // "URB "
inline constexpr ULONG kUac1RingTag = '01SU';  // "US10"
// Bounds of the client's transfer length (ms) and queue depth.
inline constexpr ULONG kUac1MaxTransferMs = 32;

namespace uac1 {

// Selects (interface, setting) and keeps a copy of the returned interface information (USBD_INTERFACE_INFORMATION
// and its pipes) in copy (the previous copy is freed first; non-paged, tag "USBS"). The data pipe is the last
// isochronous pipe of the direction. With rate non-zero, SET_CUR of the sampling frequency goes to the data
// endpoint; its status goes to *rateStatus.
NTSTATUS SelectStreamingSetting(IUsbDevice* usb, UCHAR interfaceNumber, UCHAR setting, bool in, ULONG rate,
                                CPoolBuffer<UCHAR>& copy, PUCHAR pipeIndex, NTSTATUS* rateStatus);

// wMaxPacketSize (bits 0-10) of the first endpoint of (interface, setting); 0 when not found.
ULONG FirstEndpointPacketSize(IUsbDevice* usb, UCHAR interfaceNumber, UCHAR setting);

// The data bytes of one transfer, packets of framesPerPacket frames; STATUS_INVALID_PARAMETER when they and one
// more frame do not fit 32 bits.
NTSTATUS TransferBytes(ULONG framesPerPacket, ULONG blockAlign, ULONG packets, ULONG* bytes);

// Validates the client's transfer length and queue depth; the depth is capped at kMaxTransfers.
NTSTATUS CheckClientTiming(ULONG milliseconds, ULONG* depth);

// The IRP of a transfer, set up for the bus with the completion routine calling OnTransferComplete.
void PrepareSubmission(CyclicTransfer* transfer);

}  // namespace uac1

class CUac1RenderEngine : public CCyclicStreamEngine
{
public:
    CUac1RenderEngine(PUNKNOWN outer, ULONG interfaceNumber, ULONG terminalId);
    ~CUac1RenderEngine() override;

    NTSTATUS SelectAlternateSetting(UCHAR setting, CyclicClient* client) override;
    NTSTATUS StartTransfers() override;
    NTSTATUS QueuePacket() override;
    NTSTATUS OnTransferComplete(PDEVICE_OBJECT deviceObject, PIRP irp, CyclicTransfer* transfer) override;
    NTSTATUS AllocateTransfers(CyclicClient* client, PULONG startFrame) override;
    NTSTATUS Free() override;

    ULONG PacketsPerMillisecond() const { return m_packetsPerMs; }
    ULONG FramesPerPacket() const { return m_framesPerPacket; }

protected:
    // Frames per packet and the data-buffer size of one transfer; may adjust the client's queue depth.
    virtual NTSTATUS SizeTransfers(CyclicClient* client, UCHAR setting, ULONG packetsPerMs, ULONG* depth,
                                   ULONG* framesPerPacket, ULONG* dataBytes);
    // One completion asks for one new transfer; whoever holds the re-queue turn (pending work 1) queues them all,
    // so no request is dropped while another completion is queueing.
    void RequestRequeue();
    // Queues the recorded re-queue requests when the turn is free; they wait for its holder otherwise.
    void QueueRequestedTransfers();
    // The request, packets and data of a taken transfer, ready for the bus. Called under m_queueLock, at
    // DISPATCH_LEVEL.
    virtual void BuildTransfer(CyclicTransfer* transfer);
    // A transfer that ended while running and was not cancelled: the first failed packet becomes the URB's
    // status, the transfer goes back to its slot, and a failure wakes the worker, else one re-queue is asked for.
    // Without m_inspectPacketStatuses only the IRP and URB statuses count.
    void FinishRunningTransfer(CyclicTransfer* transfer, NTSTATUS irpStatus);
    void ReleaseIo();
    // Holds the I/O count once while a non-zero setting is in use, releases it with setting 0.
    void HoldIoForSetting(IUsbDevice* usb, UCHAR setting, NTSTATUS selectStatus);
    // The stream bytes a completed transfer of transferBytes took from the client.
    virtual ULONG ClientBytes(ULONG transferBytes) const { return transferBytes; }
    // Called by AllocateTransfers after the buffers are made and before the setting is selected.
    virtual NTSTATUS PrepareStream(CyclicClient*) { return STATUS_SUCCESS; }
    // One render transfer's packets at rate frames per second, none above maxFrames; clearBuffer zeroes the
    // data before the client's data-wanted notice.
    void BuildRenderTransfer(CyclicTransfer* transfer, ULONG rate, ULONG maxFrames, bool clearBuffer);
    // A free transfer for the next request when one may be queued: the device is there, the stream runs and the
    // data pipe is known. Otherwise why not: the device is gone, not ready, or no slot is free.
    NTSTATUS TakeTransferToQueue(IUsbDevice* usb, CyclicTransfer** transfer);
    // Clears the transfer's request and fills all but its packets and buffer length: packets isochronous packets
    // on the data pipe in the flags' direction, at the next start frame unless the stream starts as soon as
    // possible. Called under m_queueLock.
    struct _URB_ISOCH_TRANSFER& PrepareIsoRequest(CyclicTransfer* transfer, ULONG packets, ULONG directionFlags);
    // Hands a prepared transfer to the bus driver, counted as outstanding.
    NTSTATUS SubmitTransfer(IUsbDevice* usb, CyclicTransfer* transfer);

    ULONG m_packetsPerMs = 1;
    ULONG m_framesPerPacket = 0;
    ULONG m_rate = 0;
    ULONG m_accumulator = 0;
    CPoolBuffer<UCHAR> m_ring;  // 40 ms, tag "US10"
    ULONG m_ringBytes = 0;
    ULONG m_readPosition = 0;  // capture
    ULONG m_writePosition = 0;
    LONG volatile m_requeueRequests = 0;
    bool m_holdsIo = false;
    bool m_inspectPacketStatuses = true;
    ULONG m_ringTag = kUac1RingTag;
    KSPIN_LOCK m_queueLock = 0;
};
