// CDspRenderEngine: fill, processing, limiter and the channel cut of each render transfer.
#include "driver/effects/DspRenderEngine.h"

#include "driver/dsp/DspLimiter.h"
#include "driver/effects/DspControl.h"
#include "driver/host/usb/UsbdLib.h"

#include <cstring>

void KeepFrontPair(PUCHAR data, ULONG frames, ULONG channels, ULONG bitsPerSample, ULONG blockAlign)
{
    ULONG in = 0;
    ULONG out = 0;
    switch (bitsPerSample) {
    case 16:
        in = channels * 2;
        out = 4;
        break;
    case 24:
        in = blockAlign;
        out = 6;
        break;
    case 32:
        in = channels * 4;
        out = 8;
        break;
    default:
        return;
    }
    for (ULONG f = 0; f < frames; ++f)
        memmove(data + static_cast<size_t>(f) * out, data + static_cast<size_t>(f) * in, out);
}

NTSTATUS CDspRenderEngine::AllocateTransfers(CyclicClient* client, PULONG startFrame)
{
    if (client) {
        const ULONG channels = client->Format.Format.nChannels;
        if (channels == 0 || channels > 8 || channels % 2 != 0)
            return STATUS_INVALID_PARAMETER;
    }
    return CUac1RenderEngine::AllocateTransfers(client, startFrame);
}

ULONG CDspRenderEngine::ClientBytes(ULONG transferBytes) const
{
    return transferBytes * ChannelPairs();
}

void CDspRenderEngine::LimitBuffer(PUCHAR data, ULONG frames)
{
    CDspLimiter* limiter = Limiter();
    if (!limiter || !IsIntegerPcm(&m_currentFormat) || !CanConvert())
        return;
    const ULONG blockAlign = m_currentFormat.Format.nBlockAlign;
    FloatModeScope floatMode;
    KIRQL irql = KeAcquireSpinLockRaiseToDpc(&m_processingLock);
    for (ULONG done = 0; done < frames;) {
        const ULONG chunk = frames - done < kEngineChunkFrames ? frames - done : kEngineChunkFrames;
        PUCHAR pcm = data + static_cast<size_t>(done) * blockAlign;
        PcmToPlanarFloat(pcm, chunk);
        limiter->Process(m_channelBuffers.Get(), chunk);
        PlanarFloatToPcm(pcm, chunk);
        done += chunk;
    }
    KeReleaseSpinLock(&m_processingLock, irql);
}

void CDspRenderEngine::LimitAndCut(PUCHAR data, ULONG frames)
{
    const WAVEFORMATEX& format = m_currentFormat.Format;
    LimitBuffer(data, frames);
    KeepFrontPair(data, frames, format.nChannels, format.wBitsPerSample, format.nBlockAlign);
}

void CDspRenderEngine::BuildTransfer(CyclicTransfer* transfer)
{
    // Packets in the stream's block alignment, the client's fill and the processors.
    CUac1RenderEngine::BuildTransfer(transfer);
    struct _URB_ISOCH_TRANSFER& iso = transfer->Urb->UrbIsochronousTransfer;
    const WAVEFORMATEX& format = m_currentFormat.Format;
    const ULONG frames = iso.TransferBufferLength / format.nBlockAlign;
    LimitAndCut(static_cast<PUCHAR>(transfer->Data), frames);
    const ULONG pairs = ChannelPairs();
    iso.TransferBufferLength /= pairs;
    for (ULONG i = 0; i < iso.NumberOfPackets; ++i) {
        iso.IsoPacket[i].Offset /= pairs;
        iso.IsoPacket[i].Length /= pairs;
    }
}
