// ICyclicControl and CCyclicStreamEngine: a stream engine that runs one isochronous stream for the first of
// its clients in priority order, with a pool of at most 10 transfers and a worker thread that recovers from
// bus errors. The engine variants supply the USB work (alternate setting, one packet, transfer buffers).
#pragma once

#include "driver/core/StreamEngine.h"
#include "driver/core/UsbDevice.h"

class CDspLimiter;
class CCyclicStreamEngine;

inline constexpr GUID IID_ICyclicControl = {
    0x7C4D1930, 0x875A, 0x418C, {0xA0, 0xA4, 0x3A, 0x30, 0x45, 0x6A, 0x89, 0x96}};
inline constexpr GUID IID_IDrmContentForward = {
    0xAA68946D, 0x7D26, 0x4137, {0x9A, 0x5D, 0x71, 0xE1, 0xED, 0xB6, 0xC0, 0xCC}};

// Client kinds.
inline constexpr ULONG CyclicClientWave = 3;
inline constexpr ULONG CyclicClientAsio = 5;

// A client of the engine (non-paged, tag "USBS"). Its registration is its handle in every later call.
struct CyclicClient
{
    ULONG Kind;
    PVOID Registration;
    ULONG TransferLength;  // milliseconds per transfer
    ULONG QueueDepth;      // transfers kept queued
    WAVEFORMATEXTENSIBLE Format;
    ULONG Capture;
    BOOLEAN Attached;
};

// Notices (argument 1 of the callback): kind 2 = the client became or stays current (values: its transfer
// length, with CyclicNoticeRestarted when the stream was (re)started for it, and its queue depth); 1, 3 and 4
// are sent by the variants (period tick, data wanted, data delivered) with their data pointer and length.
struct CyclicNotice
{
    CyclicClient* Client;
    ULONG Kind;
    ULONG_PTR Value1;
    ULONG_PTR Value2;
};
inline constexpr ULONG CyclicNoticeCurrent = 2;
inline constexpr ULONG CyclicNoticeRestarted = 0x80000000;

// One transfer context, in its slot of the engine. Urb and Data are borrowed: the slot owns their blocks.
struct CyclicTransfer
{
    PIRP Irp;  // the slot's own, freed with it
    PURB Urb;
    CCyclicStreamEngine* Engine;
    PVOID Data;
    ULONG Slot;
};

class ICyclicControl : public IUnknown
{
public:
    virtual NTSTATUS OpenClient(ULONG kind, PWAVEFORMATEXTENSIBLE format, ULONG transferLength, ULONG queueDepth,
                                PCALLBACK_FUNCTION callback, PVOID context, CyclicClient** client) = 0;
    virtual NTSTATUS CloseClient(PVOID handle) = 0;
    virtual NTSTATUS AttachBuffer(PVOID handle, ULONG startFrame, PULONG transferLength, IUnknown* object) = 0;
    virtual NTSTATUS DetachBuffer(PVOID handle, IUnknown* object) = 0;
    virtual NTSTATUS AllocateClient(PVOID handle, PULONG transferLength, PULONG startFrame) = 0;
    virtual NTSTATUS ReleaseClient(PVOID handle) = 0;
    // 0 releases the bandwidth.
    virtual NTSTATUS SelectAlternateSetting(UCHAR setting, CyclicClient* client) = 0;
    virtual NTSTATUS FreeTransfers() = 0;
    virtual NTSTATUS AbortPipe() = 0;
    virtual NTSTATUS ResetStream() = 0;
    virtual NTSTATUS ResetFormat() = 0;
    virtual NTSTATUS StartTransfers() = 0;
    // One packet; STATUS_BUFFER_TOO_SMALL when no transfer is free.
    virtual NTSTATUS QueuePacket() = 0;
    virtual NTSTATUS OnTransferComplete(PDEVICE_OBJECT deviceObject, PIRP irp, CyclicTransfer* transfer) = 0;
    virtual NTSTATUS WorkerThread() = 0;
    virtual NTSTATUS AllocateTransfers(CyclicClient* client, PULONG startFrame) = 0;
    virtual NTSTATUS Free() = 0;
    virtual NTSTATUS Run(ULONG startFrame, ULONG startParameter) = 0;
    virtual NTSTATUS Pause() = 0;
    virtual BOOLEAN CanRun() = 0;

protected:
    ~ICyclicControl() = default;
};

class IDrmContentForward : public IUnknown
{
public:
    virtual NTSTATUS ForwardContent(ULONG contentId) = 0;

protected:
    ~IDrmContentForward() = default;
};

inline constexpr ULONG kCyclicTag = 'SBSU';  // "USBS"
inline constexpr ULONG kMaxTransfers = 10;

class CCyclicStreamEngine : public ICyclicControl, public IDrmContentForward, public CStreamEngine
{
public:
    enum StreamState : LONG
    {
        StateFree = 0,
        StateAcquired = 1,
        StateRunning = 2
    };
    enum PendingWork : LONG
    {
        WorkNone = 0,
        WorkMorePackets = 1,
        WorkError = 2
    };

    CCyclicStreamEngine(PUNKNOWN outer, ULONG interfaceNumber, ULONG terminalId);
    ~CCyclicStreamEngine() override;

    DECLARE_STD_UNKNOWN()

    using CStreamEngine::Init;
    // The HAL is borrowed; it answers IID_IUsbDevice and IID_IAudioHal.
    NTSTATUS Init(ULONG capture, PUNKNOWN hal);

    NTSTATUS OpenClient(ULONG kind, PWAVEFORMATEXTENSIBLE format, ULONG transferLength, ULONG queueDepth,
                        PCALLBACK_FUNCTION callback, PVOID context, CyclicClient** client) override;
    NTSTATUS CloseClient(PVOID handle) override;
    NTSTATUS AttachBuffer(PVOID handle, ULONG startFrame, PULONG transferLength, IUnknown* object) override;
    NTSTATUS DetachBuffer(PVOID handle, IUnknown* object) override;
    NTSTATUS AllocateClient(PVOID handle, PULONG transferLength, PULONG startFrame) override;
    NTSTATUS ReleaseClient(PVOID handle) override;
    NTSTATUS SelectAlternateSetting(UCHAR, CyclicClient*) override { return STATUS_NOT_IMPLEMENTED; }
    NTSTATUS FreeTransfers() override;
    NTSTATUS AbortPipe() override;
    NTSTATUS ResetStream() override;
    NTSTATUS ResetFormat() override { return SelectAlternateSetting(0, nullptr); }
    NTSTATUS StartTransfers() override;
    NTSTATUS QueuePacket() override { return STATUS_NOT_IMPLEMENTED; }
    NTSTATUS OnTransferComplete(PDEVICE_OBJECT deviceObject, PIRP irp, CyclicTransfer* transfer) override;
    NTSTATUS WorkerThread() override;
    NTSTATUS AllocateTransfers(CyclicClient*, PULONG) override { return STATUS_UNSUCCESSFUL; }
    NTSTATUS Free() override;
    NTSTATUS Run(ULONG startFrame, ULONG startParameter) override;
    NTSTATUS Pause() override;
    BOOLEAN CanRun() override { return TRUE; }

    NTSTATUS ForwardContent(ULONG contentId) override;

    // For the variants.
    // Makes the slot's transfer context (its record, request, data buffer and IRP) and lists it free.
    NTSTATUS AllocateTransferContext(ULONG slot);
    CyclicTransfer* GetFreeTransfer();
    void ReturnTransfer(CyclicTransfer* transfer);
    // Frees what the slot holds; its transfer must not be in use.
    void FreeTransfer(ULONG slot);
    // Makes slots transfer contexts with a request of urbBytes and a data buffer of dataBytes each (at most 10).
    NTSTATUS SetUpTransferPool(ULONG slots, ULONG urbBytes, ULONG dataBytes);
    ULONG PacketsPerFrame(UCHAR alternateSetting);
    // Packets per millisecond of an isochronous data endpoint: 1 at full speed, 8 >> (bInterval - 1) at high speed.
    static ULONG PacketsPerMillisecond(const USB_ENDPOINT_DESCRIPTOR* endpoint, BOOLEAN highSpeed);
    ULONG GetCurrentFrame();
    NTSTATUS FindAlternateSetting(const WAVEFORMATEXTENSIBLE* format, PUCHAR setting);
    NTSTATUS AddFormatWithAltSetting(const WAVEFORMATEXTENSIBLE* format, UCHAR setting);
    NTSTATUS FindControlById(ULONG id, IAudioObject** object);

    LONG State() const { return m_state; }
    CDspLimiter* Limiter() const { return m_limiter; }
    // A borrowed face of the HAL's device object; null without one.
    IUsbDevice* UsbDevice();

protected:
    struct AltSettingEntry
    {
        WAVEFORMATEXTENSIBLE Format;
        UCHAR Setting;
    };
    // The blocks of one transfer slot (non-paged, tag "USBS").
    struct TransferSlot
    {
        CPoolBuffer<CyclicTransfer> Record;
        CPoolBuffer<UCHAR> Urb;   // m_urbBytes
        CPoolBuffer<UCHAR> Data;  // m_dataBytes
    };

    // Allocates a transfer context's blocks (tag) and IRP into blocks, numbered slot; on a failure what was made
    // stays for ReleaseSlot.
    NTSTATUS MakeSlot(TransferSlot& blocks, ULONG slot, ULONG urbBytes, ULONG dataBytes, ULONG tag);
    // Frees the IRP and blocks of a slot not in use.
    void ReleaseSlot(TransferSlot& blocks);

    // A pipe request (abort, reset) on a pipe of the selected setting.
    NTSTATUS SubmitPipeRequest(USHORT function, UCHAR pipeIndex);
    // The 100 ms a reset stream waits before it starts again. PASSIVE_LEVEL.
    static void PauseBeforeRestart();

    // The selected setting's interface information, null while none is selected.
    PUSBD_INTERFACE_INFORMATION InterfaceCopy() const
    {
        return reinterpret_cast<PUSBD_INTERFACE_INFORMATION>(m_interfaceCopy.Get());
    }

    static void WorkerStart(PVOID context);
    // Tells the worker to end and waits until its thread has ended; nothing when there is none. PASSIVE_LEVEL.
    void EndWorkerThread();
    CyclicClient* FindClient(CObjectList* list, PVOID handle, CObjectListNode** node = nullptr);
    // Inserts in front of the first record whose kind is not greater (highest kind first), under the lock.
    bool InsertByKind(CObjectList* list, CyclicClient* client);
    void RemoveFromList(CObjectList* list, CyclicClient* client);
    CyclicClient* HeadOf(CObjectList* list);
    void Notify(CyclicClient* client, bool restarted);
    // Allocates the stream for client again and tells it so (kind 2 with bit 31: its positions start over);
    // with run, starts it 5 frames after the reported start frame. Releases the bandwidth on a failure.
    NTSTATUS Reacquire(CyclicClient* client, bool run);
    NTSTATUS QueuePackets();
    void AttachObject(CyclicClient* client, IUnknown* object);
    void DetachObject(CyclicClient* client, IUnknown* object);
    void WaitIdle();

    LONG volatile m_state = StateFree;
    PUNKNOWN m_hal = nullptr;  // borrowed: the HAL owns the engine and outlives it
    BOOLEAN m_deviceGone = FALSE;
    ULONG m_startFrame = 0;
    ULONG m_startParameter = 0;
    ULONG m_transferLength = 0;
    ULONG m_packetsToQueue = kMaxTransfers;
    ULONG m_terminalId;
    CObjectList* m_altSettings = nullptr;
    CPoolBuffer<UCHAR> m_interfaceCopy;  // USBD_INTERFACE_INFORMATION and its pipes, non-paged, tag "USBS"
    UCHAR m_dataPipeIndex = 0;
    ULONG m_packetCounters[2] = {};
    LONG volatile m_outstanding = 0;
    LONG volatile m_pendingWork = WorkNone;
    KEVENT m_idleEvent;
    KEVENT m_exitEvent;
    KEVENT m_exitedEvent;
    KEVENT m_workEvent;
    CyclicClient* m_runningClient = nullptr;
    CyclicClient* m_allocatedClient = nullptr;
    KSPIN_LOCK m_transferLock = 0;
    ULONG m_slotCount = 0;
    TransferSlot m_slots[kMaxTransfers];
    // Each slot's record is in one of the two (borrowed), under m_transferLock.
    CyclicTransfer* m_inUse[kMaxTransfers] = {};
    CyclicTransfer* m_free[kMaxTransfers] = {};
    ULONG m_urbBytes = 0;
    ULONG m_dataBytes = 0;
    PKTHREAD m_workerThread = nullptr;
    PCALLBACK_OBJECT m_cyclicCallbackObject = nullptr;
    CDspLimiter* m_limiter = nullptr;
};
