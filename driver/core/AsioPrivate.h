// The private ASIO interface: the request face of the device object, its I/O control codes, the records it
// shares with the user-mode driver, and the pure rules of sizes, transfer split, latencies and support.
#pragma once

#include "driver/host/Kernel.h"

inline constexpr GUID IID_IAsioPrivateRequest = {
    0xDB4D55AC, 0xCB0E, 0x4611, {0x8C, 0xEB, 0x16, 0xE3, 0x23, 0x36, 0x87, 0x6D}};

// Every handler takes the request's file object first; a file object without a client block gives
// STATUS_INVALID_PARAMETER (Close: STATUS_UNSUCCESSFUL).
class IAsioPrivateRequest : public IUnknown
{
public:
    virtual NTSTATUS Open(PFILE_OBJECT file) = 0;
    virtual NTSTATUS Unused() = 0;
    virtual NTSTATUS Close(PFILE_OBJECT file) = 0;
    virtual NTSTATUS GetDeviceName(PFILE_OBJECT file, PVOID buffer, PULONG length) = 0;
    virtual NTSTATUS GetChannels(PFILE_OBJECT file, PVOID buffer, ULONG outputLength) = 0;
    virtual NTSTATUS GetChannelInfo(PFILE_OBJECT file, PVOID buffer, ULONG outputLength) = 0;
    virtual NTSTATUS SetNotifyEvent(PFILE_OBJECT file, PHANDLE handle) = 0;
    virtual NTSTATUS ClearNotifyEvent(PFILE_OBJECT file) = 0;
    virtual NTSTATUS GetOwner(PFILE_OBJECT file, PVOID buffer) = 0;
    virtual NTSTATUS GetSampleRates(PFILE_OBJECT file, PVOID buffer, PULONG length) = 0;
    virtual NTSTATUS GetLatencyTable(PFILE_OBJECT file, PVOID buffer, PULONG length) = 0;
    virtual NTSTATUS SetBitDepth(PFILE_OBJECT file, ULONG sampleType) = 0;
    virtual NTSTATUS SetLatency(PFILE_OBJECT file, ULONG index) = 0;
    virtual NTSTATUS GetLatencies(PFILE_OBJECT file, PVOID buffer) = 0;
    virtual NTSTATUS GetSampleRate(PFILE_OBJECT file, PVOID buffer) = 0;
    virtual NTSTATUS CanSampleRate(PFILE_OBJECT file, PVOID buffer) = 0;
    virtual NTSTATUS SetSampleRate(PFILE_OBJECT file, PVOID buffer) = 0;
    virtual NTSTATUS GetBufferSize(PFILE_OBJECT file, PVOID buffer) = 0;
    virtual NTSTATUS CreateBuffers(PFILE_OBJECT file, PVOID input, ULONG inputLength, PVOID output,
                                   PULONG outputLength) = 0;
    virtual NTSTATUS DisposeBuffers(PFILE_OBJECT file) = 0;
    virtual NTSTATUS Start(PFILE_OBJECT file, PHANDLE handle) = 0;
    virtual NTSTATUS Stop(PFILE_OBJECT file, PIRP irp) = 0;
    virtual NTSTATUS CanFormatType(PFILE_OBJECT file, PVOID buffer) = 0;
    virtual NTSTATUS SetFormatType(PFILE_OBJECT file, PVOID buffer) = 0;
    virtual NTSTATUS GetFormatType(PFILE_OBJECT file, PVOID buffer) = 0;
    // The clean-up of a handle: for the owner a held STOP completes as cancelled, the streams stop and the
    // buffers go, in the caller's process.
    virtual NTSTATUS Cleanup(PFILE_OBJECT file) = 0;

protected:
    ~IAsioPrivateRequest() = default;
};

// The I/O control codes (FILE_DEVICE_SOUND, METHOD_BUFFERED).
#define ASIO_IOCTL(function, access) CTL_CODE(FILE_DEVICE_SOUND, function, METHOD_BUFFERED, access)
inline constexpr ULONG kAsioRead = FILE_READ_ACCESS;
inline constexpr ULONG kAsioWrite = FILE_WRITE_ACCESS;
inline constexpr ULONG IOCTL_ASIO_GET_DEVICE_NAME = ASIO_IOCTL(0x800, kAsioRead);
inline constexpr ULONG IOCTL_ASIO_GET_CHANNELS = ASIO_IOCTL(0x801, kAsioRead);
inline constexpr ULONG IOCTL_ASIO_GET_CHANNEL_INFO = ASIO_IOCTL(0x802, kAsioRead | kAsioWrite);
inline constexpr ULONG IOCTL_ASIO_GET_SAMPLE_RATES = ASIO_IOCTL(0x803, kAsioRead);
inline constexpr ULONG IOCTL_ASIO_GET_LATENCY_TABLE = ASIO_IOCTL(0x804, kAsioRead);
inline constexpr ULONG IOCTL_ASIO_SET_NOTIFY_EVENT = ASIO_IOCTL(0x805, kAsioWrite);
inline constexpr ULONG IOCTL_ASIO_GET_OWNER = ASIO_IOCTL(0x806, kAsioRead);
inline constexpr ULONG IOCTL_ASIO_SET_BIT_DEPTH = ASIO_IOCTL(0x807, kAsioWrite);
inline constexpr ULONG IOCTL_ASIO_SET_LATENCY = ASIO_IOCTL(0x808, kAsioWrite);
inline constexpr ULONG IOCTL_ASIO_GET_LATENCIES = ASIO_IOCTL(0x809, kAsioRead);
inline constexpr ULONG IOCTL_ASIO_GET_SAMPLE_RATE = ASIO_IOCTL(0x80A, kAsioRead);
inline constexpr ULONG IOCTL_ASIO_CAN_SAMPLE_RATE = ASIO_IOCTL(0x80B, kAsioWrite);
inline constexpr ULONG IOCTL_ASIO_SET_SAMPLE_RATE = ASIO_IOCTL(0x80C, kAsioWrite);
inline constexpr ULONG IOCTL_ASIO_GET_BUFFER_SIZE = ASIO_IOCTL(0x80D, kAsioRead);
inline constexpr ULONG IOCTL_ASIO_CREATE_BUFFERS = ASIO_IOCTL(0x80E, kAsioRead | kAsioWrite);
inline constexpr ULONG IOCTL_ASIO_DISPOSE_BUFFERS = ASIO_IOCTL(0x80F, kAsioWrite);
inline constexpr ULONG IOCTL_ASIO_START = ASIO_IOCTL(0x810, kAsioWrite);
inline constexpr ULONG IOCTL_ASIO_STOP = ASIO_IOCTL(0x811, kAsioWrite);
inline constexpr ULONG IOCTL_ASIO_CLEAR_NOTIFY_EVENT = ASIO_IOCTL(0x813, kAsioWrite);
inline constexpr ULONG IOCTL_ASIO_CAN_FORMAT_TYPE = ASIO_IOCTL(0x814, kAsioWrite);
inline constexpr ULONG IOCTL_ASIO_SET_FORMAT_TYPE = ASIO_IOCTL(0x815, kAsioWrite);
inline constexpr ULONG IOCTL_ASIO_GET_FORMAT_TYPE = ASIO_IOCTL(0x816, kAsioRead);

// Routes one device control of the ASIO interface (Information already 0): length checks, the handler, the
// Information rules; completes the IRP unless the status is STATUS_PENDING.
NTSTATUS DispatchAsioRequest(IAsioPrivateRequest* face, PIRP irp);

// One row of the request table.
enum class AsioCheck : UCHAR
{
    None,
    InAtLeast,    // in >= length, with a buffer
    InHandle,     // in = 4 from a 32-bit process, else 8
    InNone,       // in = 0 (or no buffer)
    OutAtLeast,   // out >= length, with a buffer
    OwnerOutput,  // out 0: the size answer; 1 to 3: too small
    InAny,        // in > 0
};
enum class AsioInfo : UCHAR
{
    Length,  // the length the handler left (clamped to a non-zero out)
    Fixed,   // the row's value
    Zero,
    Buffers,  // the addresses written
};
struct AsioRequestRow
{
    ULONG code;
    AsioCheck check;
    ULONG length;
    AsioInfo info;
    ULONG infoBytes;
    NTSTATUS (*handler)(IAsioPrivateRequest* face, PIRP irp, PULONG_PTR information);
};
// The rows in code order; one per code.
const AsioRequestRow* AsioRequestRows(ULONG* count);
const AsioRequestRow* FindAsioRequestRow(ULONG code);

// ---- shared records and the pure rules

// Little-endian 32-bit fields of request buffers and records, at any alignment.
inline ULONG AsioGet32(PCVOID buffer, ULONG offset)
{
    ULONG value = 0;
    RtlCopyMemory(&value, static_cast<const UCHAR*>(buffer) + offset, sizeof(value));
    return value;
}
inline void AsioPut32(PVOID buffer, ULONG offset, ULONG value)
{
    RtlCopyMemory(static_cast<PUCHAR>(buffer) + offset, &value, sizeof(value));
}

// Channel record header as the user-mode driver sees it (little-endian 32-bit fields); the ring follows.
struct AsioChannelHeader
{
    ULONG Selected;
    ULONG Input;
    ULONG Channels;
    ULONG FirstChannel;
    ULONG RingSize;
    ULONG CopyPosition;
    ULONG SecondPosition;
    ULONG Latency;
    ULONG Notify;
    ULONG Ticks;
};
static_assert(sizeof(AsioChannelHeader) == 40, "channel record header is 40 bytes");

inline constexpr ULONG kAsioFormatPcm = 0;
inline constexpr ULONG kAsioFormatDsd = 1;
inline constexpr ULONG kAsioSampleDsd = 33;
inline constexpr ULONG kAsioDsdRate = 2822400;  // the lowest one-bit rate
inline constexpr ULONG kAsioMaxRing = 16u << 20;
inline constexpr UCHAR kAsioDsdSilence = 0x69;
inline constexpr ULONG kAsioDefaultLatencyIndex = 4;
// Milliseconds by latency index.
inline constexpr ULONG kAsioLatencyTable[8] = {4, 6, 8, 10, 20, 30, 40, 50};

// Container and valid bits of a PCM sample-type code; false for a code outside the table.
bool AsioSampleBits(ULONG sampleType, PUSHORT containerBits, PUSHORT validBits);
// Bytes per sample in a ring: 2, 3 or 4; 0 for a code outside the table.
ULONG AsioBytesPerSample(ULONG sampleType);
// The code a format gives by its container and valid bits; 0 for none.
ULONG AsioSampleTypeOfFormat(const WAVEFORMATEXTENSIBLE& format);
bool AsioIsDsdFormat(const WAVEFORMATEXTENSIBLE& format);
bool AsioIsPcmFormat(const WAVEFORMATEXTENSIBLE& format);
// Whether the format carries rate r in format type t.
bool AsioFormatHasRate(const WAVEFORMATEXTENSIBLE& format, ULONG rate, ULONG formatType);
// Whether a rate fits a format type (PCM 1000 Hz up to the lowest DSD rate, DSD from there).
bool AsioRateFitsType(ULONG rate, ULONG formatType, ULONG lowestPcm);
// Ring bytes: 40 ms of whole frames of frameBytes at rate (64-bit; 0 for frameBytes 0).
ULONGLONG AsioRingBytes(ULONG rate, ULONG frameBytes);
// The transfer split of a buffer of frames: milliseconds per transfer and transfer count, from unit frames per
// millisecond (unit 0 counts as 1).
struct AsioSplit
{
    ULONG milliseconds;
    ULONG transfers;
};
AsioSplit AsioTransferSplit(ULONG bufferFrames, ULONG unit);
// What a channel reset gives a render ring: both positions and the latency in bytes.
struct AsioRenderStart
{
    ULONG position;
    ULONG latency;
};
AsioRenderStart AsioRenderReset(ULONG bufferFrames, ULONG unit, ULONG bytes, ULONG channels, ULONG ringSize);
// Input and output latency in frames.
void AsioLatencies(ULONG rate, ULONG formatType, ULONG latencyIndex, PULONG input, PULONG output);
// Minimum, maximum, preferred buffer size and granularity; STATUS_INVALID_PARAMETER for a DSD rate without
// a 44.1 or 48 kHz base.
NTSTATUS AsioBufferSizes(ULONG rate, ULONG formatType, ULONG latencyIndex, ULONG sizes[4]);
