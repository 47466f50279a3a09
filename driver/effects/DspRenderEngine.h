// CDspRenderEngine: the Audio Class 1.0 render engine of the effects interface. The client fills each transfer in
// the stream's own layout (up to 8 channels); the engine runs its processors and its limiter over the whole
// transfer, keeps channels 0 and 1 of every frame in place, and sends the 2-channel packets to the device. The
// client is told of consumed data in its own bytes.
#pragma once

#include "driver/uac1/Uac1RenderEngine.h"

class CDspRenderEngine : public CUac1RenderEngine
{
public:
    CDspRenderEngine(PUNKNOWN outer, ULONG interfaceNumber, ULONG terminalId)
        : CUac1RenderEngine(outer, interfaceNumber, terminalId)
    {}

    // Streams of other than 2, 4, 6 or 8 channels are refused: their sizes do not divide into stereo packets.
    NTSTATUS AllocateTransfers(CyclicClient* client, PULONG startFrame) override;
    // The part of a transfer's build after the processors: the engine limiter, then channels 0 and 1 of each of
    // frames frames packed from the start of data. DISPATCH_LEVEL or below.
    void LimitAndCut(PUCHAR data, ULONG frames);

protected:
    void BuildTransfer(CyclicTransfer* transfer) override;
    ULONG ClientBytes(ULONG transferBytes) const override;

private:
    // The engine limiter over the transfer in chunks of at most 512 frames; other than integer PCM passes.
    void LimitBuffer(PUCHAR data, ULONG frames);
    ULONG ChannelPairs() const { return m_currentFormat.Format.nChannels / 2u; }
};

// Keeps the first two samples of every frame, packed from the start of data; sample sizes other than 16, 24 and
// 32 bits are left as they are.
void KeepFrontPair(PUCHAR data, ULONG frames, ULONG channels, ULONG bitsPerSample, ULONG blockAlign);
