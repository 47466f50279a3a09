// CMiniportWaveCyclicStream: the stream of an open streaming pin and its software DMA channel. Audio moves
// between the cyclic buffer and the engine's transfers inside the engine's notifications; the position follows
// the completed transfers and is interpolated between them.
#pragma once

#include "driver/core/AudioHal.h"
#include "driver/core/CyclicStreamEngine.h"
#include "driver/host/PortClass.h"

class CDspInterleaveSrc;
class CMiniportWaveCyclic;

inline constexpr ULONG kWaveStreamTag = 'TSCC';  // "CCST"
inline constexpr ULONG kWaveStreamMaxBuffer = 307200;
inline constexpr ULONG kWaveStreamRingEntries = 10;

class CMiniportWaveCyclicStream : public IMiniportWaveCyclicStream,
                                  public IDmaChannel,
                                  public IDrmAudioStream,
                                  public CUnknown
{
public:
    explicit CMiniportWaveCyclicStream(PUNKNOWN outer);
    // Steps the state down to STOP, then frees the buffer and lets the miniport's teardown go on.
    ~CMiniportWaveCyclicStream() override;

    DECLARE_STD_UNKNOWN()

    // Called by CMiniportWaveCyclic::NewStream only; hal is borrowed (the miniport holds it).
    NTSTATUS Init(CMiniportWaveCyclic* miniport, ULONG pin, BOOLEAN capture, PKSDATAFORMAT dataFormat,
                  IStreamEngine* engine, PSERVICEGROUP* serviceGroup, IAudioHal* hal);

    // IMiniportWaveCyclicStream; PASSIVE_LEVEL except GetPosition and Silence (up to DISPATCH_LEVEL).
    NTSTATUS SetFormat(PKSDATAFORMAT dataFormat) override;
    ULONG SetNotificationFreq(ULONG interval, PULONG framingSize) override;
    NTSTATUS SetState(KSSTATE state) override;
    NTSTATUS GetPosition(PULONG position) override;
    NTSTATUS NormalizePhysicalPosition(PLONGLONG physicalPosition) override;
    void Silence(PVOID buffer, ULONG byteCount) override;

    // IDmaChannel; CopyTo and CopyFrom come at DISPATCH_LEVEL.
    NTSTATUS AllocateBuffer(ULONG bufferSize, PPHYSICAL_ADDRESS physicalAddressConstraint) override;
    void FreeBuffer() override;
    ULONG TransferCount() override { return m_allocatedSize; }
    ULONG MaximumBufferSize() override { return kWaveStreamMaxBuffer; }
    ULONG AllocatedBufferSize() override { return m_allocatedSize; }
    ULONG BufferSize() override { return m_bufferSize ? m_bufferSize : m_allocatedSize; }
    void SetBufferSize(ULONG bufferSize) override;
    PVOID SystemAddress() override { return m_buffer; }
    PHYSICAL_ADDRESS PhysicalAddress() override;
    PADAPTER_OBJECT GetAdapterObject() override { return nullptr; }
    void CopyTo(PVOID destination, PVOID source, ULONG byteCount) override;
    void CopyFrom(PVOID destination, PVOID source, ULONG byteCount) override;

    // IDrmAudioStream.
    NTSTATUS SetContentId(ULONG contentId, PCDRMRIGHTS drmRights) override;

    // The engine's notification routine (context: the stream; argument 1: a CyclicNotice); up to DISPATCH_LEVEL.
    static VOID EngineCallback(PVOID context, PVOID argument1, PVOID argument2);

    // For tests: the transfers the engine keeps queued for this stream, and where the next transfer is read
    // from (render) or written to (capture).
    ULONG StreamBlock() const { return m_streamBlock; }
    ULONG FillPosition() const { return m_fillPosition; }
    const WAVEFORMATEXTENSIBLE& Format() const { return m_format; }
    // The engine's record of this stream's client, null while not registered.
    const CyclicClient* EngineClient() const { return m_client; }
    // The format converter, from Init until destruction.
    const CDspInterleaveSrc* Converter() const { return m_converter; }

private:
    // Each step's body; the caller holds the state step's order.
    NTSTATUS StepState(ICyclicControl* control, KSSTATE state);
    void ClearPositions();
    void OnEngineConfigured(const CyclicClient* client, ULONG milliseconds, ULONG queued);
    void OnRenderTransfer(const CyclicClient* client, PUCHAR data, ULONG length);
    void OnCaptureTransfer(PUCHAR data, ULONG length);
    void OnTransferCompleted(const CyclicClient* client, ULONG bytes);
    void SetTransferTiming(ULONG milliseconds, ULONG queued, const WAVEFORMATEXTENSIBLE& clientFormat);
    // Engine bytes turned into the stream's bytes by whole milliseconds; 0 before the engine's rate is known.
    ULONG StreamBytesOf(ULONG engineBytes);
    bool SameRate(const CyclicClient* client) const
    {
        return client->Format.Format.nAvgBytesPerSec == m_format.Format.nAvgBytesPerSec;
    }
    // Bytes per transfer of the stream's format for that many milliseconds.
    ULONG BytesPerMilliseconds(ULONG milliseconds) const;
    // Performance counter in 10-microsecond units.
    static LONGLONG Now();
    // Copies a wave format of 18 + cbSize bytes, at most 40, into the 40-byte field.
    static void CopyWaveFormat(WAVEFORMATEXTENSIBLE* field, const WAVEFORMATEX* format);
    // A range [start, start + count) inside the buffer's first BufferSize() bytes.
    bool InsideBuffer(PVOID start, ULONG count) const;

    CMiniportWaveCyclic* m_miniport = nullptr;  // borrowed: the miniport waits for its last stream
    IStreamEngine* m_engine = nullptr;          // referenced
    KSSTATE m_state = KSSTATE_STOP;
    ULONG m_notificationInterval = 10;
    ULONG m_timing[2] = {5, 0};  // milliseconds per transfer, transfers queued
    ULONG_PTR m_clientId = 0;
    CyclicClient* m_client = nullptr;  // the engine's record, while registered
    PSERVICEGROUP m_serviceGroup = nullptr;
    CDspInterleaveSrc* m_converter = nullptr;  // owned; reset and re-formatted under the position lock
    WAVEFORMATEXTENSIBLE m_format = {};
    ULONG m_streamBlock = 3;
    PUCHAR m_buffer = nullptr;
    ULONG m_allocatedSize = 0;
    ULONG m_completedPosition = 0;
    ULONG m_bufferSize = 0;
    ULONG m_reportedPosition = 0;
    ULONG m_fillPosition = 0;
    ULONG m_inFlightBytes = 0;
    LONGLONG m_lastCompletion = 0;
    KSPIN_LOCK m_positionLock = 0;
    BOOLEAN m_capture = FALSE;
    BOOLEAN m_counted = FALSE;
    ULONG m_ring[kWaveStreamRingEntries] = {};
    ULONG m_ringRead = 0;
    ULONG m_ringWrite = 0;
    ULONG m_ringCount = 0;
    ULONG m_streamBytesPerMs = 0;
    ULONG m_streamThousandths = 0;
    ULONG m_streamCarry = 0;
    LONG m_engineRemainder = 0;
    ULONG m_engineBytesPerMs = 0;
    ULONG m_engineThousandths = 0;
    ULONG m_engineCarry = 0;
    WAVEFORMATEXTENSIBLE m_engineFormat = {};
};
