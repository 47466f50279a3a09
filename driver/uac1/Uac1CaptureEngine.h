// CUac1CaptureEngine: isochronous IN transfers of an Audio Class 1.0 endpoint; what arrives goes through a
// 40 ms ring to the client's data-delivered notice.
#pragma once

#include "driver/uac1/Uac1RenderEngine.h"

class CUac1CaptureEngine : public CUac1RenderEngine
{
public:
    CUac1CaptureEngine(PUNKNOWN outer, ULONG interfaceNumber, ULONG terminalId);

    NTSTATUS SelectAlternateSetting(UCHAR setting, CyclicClient* client) override;
    NTSTATUS StartTransfers() override;
    NTSTATUS OnTransferComplete(PDEVICE_OBJECT deviceObject, PIRP irp, CyclicTransfer* transfer) override;

    // Moves the packets of a completed transfer into the ring and hands whole frames to the client.
    virtual void CopyCaptureData(PURB urb, PUCHAR data);

protected:
    // Copies the packets into the ring at the write position, an empty one as silenceFrames of silence; returns
    // the bytes written. Under m_copyLock.
    ULONG CopyPacketsToRing(PURB urb, PUCHAR data, ULONG silenceFrames);
    // Hands bytes of the ring from start on to the client (split at the ring's end, each piece processed and
    // sent as a data-delivered notice), then one period tick with the total. Under m_copyLock.
    void HandOver(ULONG start, ULONG bytes);
    // IN packets in fixed slots, empty until the device fills them; no notice goes to the client.
    void BuildTransfer(CyclicTransfer* transfer) override;
    NTSTATUS SizeTransfers(CyclicClient* client, UCHAR setting, ULONG packetsPerMs, ULONG* depth,
                           ULONG* framesPerPacket, ULONG* dataBytes) override;

    KSPIN_LOCK m_copyLock = 0;
};
