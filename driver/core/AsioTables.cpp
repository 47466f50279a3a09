// The request table of the private ASIO interface and its one dispatch routine.
#include "driver/core/AsioPrivate.h"

namespace {

const ULONG kTemporaryTag = 'pada';  // "adap"

struct Call
{
    PFILE_OBJECT file;
    PUCHAR buffer;
    ULONG in;
    ULONG out;
};

Call CallOf(PIRP irp)
{
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
    return {stack->FileObject, static_cast<PUCHAR>(irp->AssociatedIrp.SystemBuffer),
            stack->Parameters.DeviceIoControl.InputBufferLength, stack->Parameters.DeviceIoControl.OutputBufferLength};
}

ULONG ValueOf(const Call& call)
{
    return AsioGet32(call.buffer, 0);
}

// A 32-bit process passes a 4-byte handle, widened as the system widens them (sign extension).
HANDLE HandleOf(const Call& call, PIRP irp)
{
    if (IoIs32bitProcess(irp)) {
        LONG narrow = 0;
        RtlCopyMemory(&narrow, call.buffer, sizeof(narrow));
        return reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(narrow));
    }
    HANDLE handle = nullptr;
    RtlCopyMemory(&handle, call.buffer, sizeof(handle));
    return handle;
}

void ZeroOutput(const Call& call, ULONG bytes)
{
    if (call.buffer && call.out)
        RtlZeroMemory(call.buffer, call.out < bytes ? call.out : bytes);
}

// The handler shapes: an in/out length (the handler's is the Information), a record of the output's exact
// length, one 32-bit value in, a buffer of a written output zeroed first, a buffer in, a handle, the file only.
using LengthOperation = NTSTATUS (IAsioPrivateRequest::*)(PFILE_OBJECT, PVOID, PULONG);
using RecordOperation = NTSTATUS (IAsioPrivateRequest::*)(PFILE_OBJECT, PVOID, ULONG);
using ValueOperation = NTSTATUS (IAsioPrivateRequest::*)(PFILE_OBJECT, ULONG);
using BufferOperation = NTSTATUS (IAsioPrivateRequest::*)(PFILE_OBJECT, PVOID);
using HandleOperation = NTSTATUS (IAsioPrivateRequest::*)(PFILE_OBJECT, PHANDLE);
using FileOperation = NTSTATUS (IAsioPrivateRequest::*)(PFILE_OBJECT);

template <LengthOperation operation>
NTSTATUS LengthCall(IAsioPrivateRequest* face, PIRP irp, PULONG_PTR information)
{
    Call call = CallOf(irp);
    ZeroOutput(call, call.out);
    ULONG length = call.out;
    NTSTATUS status = (face->*operation)(call.file, call.buffer, &length);
    *information = length;
    return status;
}

template <RecordOperation operation>
NTSTATUS RecordCall(IAsioPrivateRequest* face, PIRP irp, PULONG_PTR)
{
    Call call = CallOf(irp);
    return (face->*operation)(call.file, call.buffer, call.out);
}

template <ValueOperation operation>
NTSTATUS ValueCall(IAsioPrivateRequest* face, PIRP irp, PULONG_PTR)
{
    Call call = CallOf(irp);
    return (face->*operation)(call.file, ValueOf(call));
}

template <BufferOperation operation, ULONG written>
NTSTATUS OutputCall(IAsioPrivateRequest* face, PIRP irp, PULONG_PTR)
{
    Call call = CallOf(irp);
    ZeroOutput(call, written);
    return (face->*operation)(call.file, call.buffer);
}

template <BufferOperation operation>
NTSTATUS InputCall(IAsioPrivateRequest* face, PIRP irp, PULONG_PTR)
{
    Call call = CallOf(irp);
    return (face->*operation)(call.file, call.buffer);
}

template <HandleOperation operation>
NTSTATUS HandleCall(IAsioPrivateRequest* face, PIRP irp, PULONG_PTR)
{
    Call call = CallOf(irp);
    HANDLE handle = HandleOf(call, irp);
    return (face->*operation)(call.file, &handle);
}

template <FileOperation operation>
NTSTATUS FileCall(IAsioPrivateRequest* face, PIRP irp, PULONG_PTR)
{
    return (face->*operation)(CallOf(irp).file);
}

// Goes on as GET_LATENCIES when the output holds them; otherwise its own status stands.
NTSTATUS SetLatency(IAsioPrivateRequest* face, PIRP irp, PULONG_PTR information)
{
    Call call = CallOf(irp);
    NTSTATUS status = face->SetLatency(call.file, ValueOf(call));
    if (!NT_SUCCESS(status) || !call.buffer || call.out < 2 * sizeof(ULONG))
        return status;
    status = OutputCall<&IAsioPrivateRequest::GetLatencies, 8>(face, irp, information);
    *information = NT_SUCCESS(status) ? 2 * sizeof(ULONG) : 0;
    return status;
}

// A 64-bit caller gets the 8-byte addresses over the system buffer; a 32-bit one their low halves, taken from
// a temporary buffer of twice the output.
NTSTATUS CreateBuffers(IAsioPrivateRequest* face, PIRP irp, PULONG_PTR information)
{
    Call call = CallOf(irp);
    if (!IoIs32bitProcess(irp)) {
        ULONG length = call.out;
        NTSTATUS status = face->CreateBuffers(call.file, call.buffer, call.in, call.buffer, &length);
        *information = NT_SUCCESS(status) ? (length < call.out ? length : call.out) : 0;
        return status;
    }
    const ULONGLONG wide = 2ULL * call.out;
    if (wide > 0xFFFFFFFFULL)
        return STATUS_INVALID_PARAMETER;
    PVOID temporary = wide ? ExAllocatePoolWithTag(PagedPool, static_cast<SIZE_T>(wide), kTemporaryTag) : nullptr;
    if (wide && !temporary)
        return STATUS_INSUFFICIENT_RESOURCES;
    ULONG length = static_cast<ULONG>(wide);
    NTSTATUS status = face->CreateBuffers(call.file, call.buffer, call.in, temporary, &length);
    if (NT_SUCCESS(status)) {
        const ULONG count = (length < wide ? length : static_cast<ULONG>(wide)) / 8;
        for (ULONG i = 0; i < count; ++i) {
            ULONG low = 0;
            RtlCopyMemory(&low, static_cast<PUCHAR>(temporary) + 8 * i, sizeof(low));
            RtlCopyMemory(call.buffer + 4 * i, &low, sizeof(low));
        }
        *information = count * 4;
    }
    if (temporary)
        ExFreePoolWithTag(temporary, kTemporaryTag);
    return status;
}

NTSTATUS Stop(IAsioPrivateRequest* face, PIRP irp, PULONG_PTR)
{
    return face->Stop(CallOf(irp).file, irp);
}

// The test, then the selection, whose status is the result.
NTSTATUS CanFormatType(IAsioPrivateRequest* face, PIRP irp, PULONG_PTR)
{
    Call call = CallOf(irp);
    face->CanFormatType(call.file, call.buffer);
    return face->SetFormatType(call.file, call.buffer);
}

// clang-format off
const AsioRequestRow kRows[] = {
    // code                          check                   length  Information       bytes  handler
    {IOCTL_ASIO_GET_DEVICE_NAME,    AsioCheck::None,        0,      AsioInfo::Length,  0,     LengthCall<&IAsioPrivateRequest::GetDeviceName>},
    {IOCTL_ASIO_GET_CHANNELS,       AsioCheck::None,        0,      AsioInfo::Fixed,   16,    RecordCall<&IAsioPrivateRequest::GetChannels>},
    {IOCTL_ASIO_GET_CHANNEL_INFO,   AsioCheck::InAtLeast,   8,      AsioInfo::Fixed,   52,    RecordCall<&IAsioPrivateRequest::GetChannelInfo>},
    {IOCTL_ASIO_GET_SAMPLE_RATES,   AsioCheck::None,        0,      AsioInfo::Length,  0,     LengthCall<&IAsioPrivateRequest::GetSampleRates>},
    {IOCTL_ASIO_GET_LATENCY_TABLE,  AsioCheck::None,        0,      AsioInfo::Length,  0,     LengthCall<&IAsioPrivateRequest::GetLatencyTable>},
    {IOCTL_ASIO_SET_NOTIFY_EVENT,   AsioCheck::InHandle,    0,      AsioInfo::Zero,    0,     HandleCall<&IAsioPrivateRequest::SetNotifyEvent>},
    {IOCTL_ASIO_GET_OWNER,          AsioCheck::OwnerOutput, 4,      AsioInfo::Fixed,   4,     OutputCall<&IAsioPrivateRequest::GetOwner, 4>},
    {IOCTL_ASIO_SET_BIT_DEPTH,      AsioCheck::InAtLeast,   4,      AsioInfo::Zero,    0,     ValueCall<&IAsioPrivateRequest::SetBitDepth>},
    {IOCTL_ASIO_SET_LATENCY,        AsioCheck::InAtLeast,   4,      AsioInfo::Buffers, 0,     SetLatency},
    {IOCTL_ASIO_GET_LATENCIES,      AsioCheck::OutAtLeast,  8,      AsioInfo::Fixed,   8,     OutputCall<&IAsioPrivateRequest::GetLatencies, 8>},
    {IOCTL_ASIO_GET_SAMPLE_RATE,    AsioCheck::OutAtLeast,  4,      AsioInfo::Fixed,   4,     OutputCall<&IAsioPrivateRequest::GetSampleRate, 4>},
    {IOCTL_ASIO_CAN_SAMPLE_RATE,    AsioCheck::InAtLeast,   4,      AsioInfo::Zero,    0,     InputCall<&IAsioPrivateRequest::CanSampleRate>},
    {IOCTL_ASIO_SET_SAMPLE_RATE,    AsioCheck::InAtLeast,   4,      AsioInfo::Zero,    0,     InputCall<&IAsioPrivateRequest::SetSampleRate>},
    {IOCTL_ASIO_GET_BUFFER_SIZE,    AsioCheck::OutAtLeast,  16,     AsioInfo::Fixed,   16,    OutputCall<&IAsioPrivateRequest::GetBufferSize, 16>},
    {IOCTL_ASIO_CREATE_BUFFERS,     AsioCheck::InAny,       1,      AsioInfo::Buffers, 0,     CreateBuffers},
    {IOCTL_ASIO_DISPOSE_BUFFERS,    AsioCheck::None,        0,      AsioInfo::Zero,    0,     FileCall<&IAsioPrivateRequest::DisposeBuffers>},
    {IOCTL_ASIO_START,              AsioCheck::InHandle,    0,      AsioInfo::Zero,    0,     HandleCall<&IAsioPrivateRequest::Start>},
    {IOCTL_ASIO_STOP,               AsioCheck::InNone,      0,      AsioInfo::Zero,    0,     Stop},
    {IOCTL_ASIO_CLEAR_NOTIFY_EVENT, AsioCheck::InNone,      0,      AsioInfo::Zero,    0,     FileCall<&IAsioPrivateRequest::ClearNotifyEvent>},
    {IOCTL_ASIO_CAN_FORMAT_TYPE,    AsioCheck::InAtLeast,   4,      AsioInfo::Zero,    0,     CanFormatType},
    {IOCTL_ASIO_SET_FORMAT_TYPE,    AsioCheck::InAtLeast,   4,      AsioInfo::Zero,    0,     InputCall<&IAsioPrivateRequest::SetFormatType>},
    {IOCTL_ASIO_GET_FORMAT_TYPE,    AsioCheck::OutAtLeast,  4,      AsioInfo::Fixed,   4,     OutputCall<&IAsioPrivateRequest::GetFormatType, 4>},
};
// clang-format on

// STATUS_SUCCESS when the request passes its row's check, else the status to complete with and *information.
NTSTATUS Check(const AsioRequestRow& row, PIRP irp, PULONG_PTR information)
{
    const Call call = CallOf(irp);
    const bool buffer = call.buffer != nullptr;
    switch (row.check) {
    case AsioCheck::None:
        return STATUS_SUCCESS;
    case AsioCheck::InAtLeast:
    case AsioCheck::InAny:
        return buffer && call.in >= row.length ? STATUS_SUCCESS : STATUS_INVALID_PARAMETER;
    case AsioCheck::InHandle:
        return buffer && call.in == (IoIs32bitProcess(irp) ? 4u : 8u) ? STATUS_SUCCESS : STATUS_INVALID_PARAMETER;
    case AsioCheck::InNone:
        return !buffer || call.in == 0 ? STATUS_SUCCESS : STATUS_INVALID_PARAMETER;
    case AsioCheck::OutAtLeast:
        return buffer && call.out >= row.length ? STATUS_SUCCESS : STATUS_BUFFER_TOO_SMALL;
    case AsioCheck::OwnerOutput:
        if (call.out == 0) {
            *information = row.length;  // the size a caller needs
            return STATUS_BUFFER_OVERFLOW;
        }
        return buffer && call.out >= row.length ? STATUS_SUCCESS : STATUS_BUFFER_TOO_SMALL;
    }
    return STATUS_INVALID_PARAMETER;
}

// Never more than a non-zero output holds; an error gives none, a size query (out 0) the size needed.
ULONG_PTR InformationOf(const AsioRequestRow& row, PIRP irp, NTSTATUS status, ULONG_PTR handlerLength)
{
    const ULONG out = CallOf(irp).out;
    switch (row.info) {
    case AsioInfo::Zero:
        return 0;
    case AsioInfo::Fixed:
        return NT_ERROR(status) ? 0 : row.infoBytes;
    case AsioInfo::Buffers:
        return handlerLength;
    case AsioInfo::Length:
        if (!out)
            return handlerLength;
        if (NT_ERROR(status))
            return 0;
        return handlerLength < out ? handlerLength : out;
    }
    return 0;
}

}  // namespace

const AsioRequestRow* AsioRequestRows(ULONG* count)
{
    *count = ARRAYSIZE(kRows);
    return kRows;
}

const AsioRequestRow* FindAsioRequestRow(ULONG code)
{
    for (const AsioRequestRow& row : kRows)
        if (row.code == code)
            return &row;
    return nullptr;
}

NTSTATUS DispatchAsioRequest(IAsioPrivateRequest* face, PIRP irp)
{
    PAGED_CODE();
    const AsioRequestRow* row = FindAsioRequestRow(IoGetCurrentIrpStackLocation(irp)->Parameters.DeviceIoControl.IoControlCode);
    ULONG_PTR information = 0;
    NTSTATUS status = STATUS_NOT_SUPPORTED;
    if (row) {
        status = Check(*row, irp, &information);
        if (NT_SUCCESS(status)) {
            ULONG_PTR length = 0;
            status = row->handler(face, irp, &length);
            information = InformationOf(*row, irp, status, length);
        }
    }
    // A held request may already be cancelled and completed: it is not touched again.
    if (status == STATUS_PENDING)
        return status;
    irp->IoStatus.Status = status;
    irp->IoStatus.Information = information;
    IoCompleteRequest(irp, IO_NO_INCREMENT);
    return status;
}
