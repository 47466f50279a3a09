// User-mode I/O of the simulated processes.
#include "driver/host/UserIo.h"

#include "driver/host/Pool.h"
#include "driver/host/Rtl.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace host {

struct Request
{
    PIRP irp = nullptr;
    PEPROCESS process = nullptr;
    PFILE_OBJECT file = nullptr;
    PVOID output = nullptr;
    ULONG outputLength = 0;
    KEVENT done;
    bool finished = false;
    NTSTATUS status = STATUS_PENDING;
    ULONG_PTR information = 0;
};

struct UserIoAccess
{
    static Request*& Of(OverlappedIo* io) { return io->m_request; }
};

namespace {

const ULONG kSystemBufferTag = 'fBsU';
const UCHAR kPoison = 0xA5;
// A request the driver keeps this long after a cancel or a close is reported.
const LONGLONG kDrainTimeout = 5000LL * 10000;

struct OpenFileRecord
{
    PFILE_OBJECT file;
    PDEVICE_OBJECT device;  // the top of the stack, referenced
    PEPROCESS process;
};

struct UserIoState
{
    std::mutex lock;
    std::map<PIRP, Request*> requests;
    std::map<HANDLE, OpenFileRecord> files;
};

UserIoState& U()
{
    static UserIoState* state = new UserIoState;
    return *state;
}

void DestroyFile(PVOID object)
{
    DeleteFileObject(static_cast<PFILE_OBJECT>(object));
}

bool FindFile(PEPROCESS process, HANDLE handle, OpenFileRecord* record)
{
    std::lock_guard<std::mutex> hold(U().lock);
    auto it = U().files.find(handle);
    if (it == U().files.end() || it->second.process != process)
        return false;
    *record = it->second;
    return true;
}

// Runs in whatever context the driver completes in; the first stack location is the issuer's.
NTSTATUS FinishRequest(PDEVICE_OBJECT, PIRP irp, PVOID context)
{
    auto* request = static_cast<Request*>(context);
    const NTSTATUS status = irp->IoStatus.Status;
    ULONG_PTR information = irp->IoStatus.Information;
    PVOID buffer = irp->AssociatedIrp.SystemBuffer;
    if (request->outputLength && !NT_ERROR(status)) {
        if (information > request->outputLength) {
            ReportViolation("a buffered request completed with Information above its output length");
            information = request->outputLength;
        }
        if (information && buffer && request->output)
            std::memcpy(request->output, buffer, information);
    }
    if (buffer) {
        ExFreePoolWithTag(buffer, kSystemBufferTag);
        irp->AssociatedIrp.SystemBuffer = nullptr;
    }
    {
        std::lock_guard<std::mutex> hold(U().lock);
        request->status = status;
        request->information = information;
        request->finished = true;
    }
    KeSetEvent(&request->done, IO_NO_INCREMENT, FALSE);
    return STATUS_MORE_PROCESSING_REQUIRED;
}

// Builds the IRP of one request: the issuer's location with the completion, the next one for the device.
PIRP BuildIrp(Request* request, PDEVICE_OBJECT top, UCHAR major)
{
    PIRP irp = IoAllocateIrp(static_cast<CCHAR>(top->StackSize + 1), FALSE);
    if (!irp)
        return nullptr;
    KeInitializeEvent(&request->done, NotificationEvent, FALSE);
    request->irp = irp;
    irp->RequestorMode = UserMode;
    irp->IoStatus.Status = STATUS_NOT_SUPPORTED;
    irp->Tail.Overlay.OriginalFileObject = request->file;
    IoSetNextIrpStackLocation(irp);
    IoSetCompletionRoutine(irp, FinishRequest, request, TRUE, TRUE, TRUE);
    PIO_STACK_LOCATION next = IoGetNextIrpStackLocation(irp);
    next->MajorFunction = major;
    next->FileObject = request->file;
    return irp;
}

// Sends the IRP from a thread attached to the context process; the dispatch status.
NTSTATUS Send(Request* request, PDEVICE_OBJECT top, PEPROCESS context)
{
    {
        std::lock_guard<std::mutex> hold(U().lock);
        U().requests[request->irp] = request;
    }
    KAPC_STATE state;
    KeStackAttachProcess(context, &state);
    NTSTATUS status = IoCallDriver(top, request->irp);
    KeUnstackDetachProcess(&state);
    return status;
}

bool WaitRequest(Request* request, LONGLONG timeout)
{
    LARGE_INTEGER span;
    span.QuadPart = -timeout;
    return KeWaitForSingleObject(&request->done, Executive, KernelMode, FALSE, timeout < 0 ? nullptr : &span)
        == STATUS_SUCCESS;
}

// Forgets a finished request and frees its IRP.
void Retire(Request* request)
{
    {
        std::lock_guard<std::mutex> hold(U().lock);
        U().requests.erase(request->irp);
    }
    IoFreeIrp(request->irp);
    request->irp = nullptr;
}

// Sends a request without a buffer (create, clean-up, close) and waits for it.
NTSTATUS SendSimple(PEPROCESS process, PFILE_OBJECT file, PDEVICE_OBJECT top, UCHAR major, PEPROCESS context)
{
    Request request;
    request.process = process;
    request.file = file;
    if (!BuildIrp(&request, top, major))
        return STATUS_INSUFFICIENT_RESOURCES;
    Send(&request, top, context);
    WaitRequest(&request, -1);
    Retire(&request);
    return request.status;
}

// CLEANUP, then CLOSE once no request of the file is left with the driver, then the handle goes.
NTSTATUS CloseOpenFile(PEPROCESS process, HANDLE handle, PEPROCESS sender)
{
    OpenFileRecord record;
    if (!FindFile(process, handle, &record))
        return STATUS_INVALID_HANDLE;
    {
        std::lock_guard<std::mutex> hold(U().lock);
        U().files.erase(handle);
    }
    SendSimple(process, record.file, record.device, IRP_MJ_CLEANUP, sender);
    std::vector<Request*> open;
    {
        std::lock_guard<std::mutex> hold(U().lock);
        for (const auto& entry : U().requests)
            if (entry.second->file == record.file && !entry.second->finished)
                open.push_back(entry.second);
    }
    for (Request* request : open)
        if (!WaitRequest(request, kDrainTimeout))
            ReportViolation("a request still with the driver after its file's clean-up");
    NTSTATUS status = SendSimple(process, record.file, record.device, IRP_MJ_CLOSE, sender);
    KAPC_STATE state;
    KeStackAttachProcess(process, &state);
    ZwClose(handle);
    KeUnstackDetachProcess(&state);
    ObDereferenceObject(record.device);
    return status;
}

NTSTATUS StartControl(UserProcess& process, HANDLE handle, ULONG code, const void* input, ULONG inputLength,
                      PVOID output, ULONG outputLength, Request* request, NTSTATUS* dispatchStatus)
{
    OpenFileRecord record;
    if (!FindFile(process.Process(), handle, &record))
        return STATUS_INVALID_HANDLE;
    if ((code & 3) != METHOD_BUFFERED)
        return STATUS_NOT_IMPLEMENTED;
    request->process = process.Process();
    request->file = record.file;
    request->output = output;
    request->outputLength = outputLength;
    PIRP irp = BuildIrp(request, record.device, IRP_MJ_DEVICE_CONTROL);
    if (!irp)
        return STATUS_INSUFFICIENT_RESOURCES;
    const ULONG size = std::max(inputLength, outputLength);
    if (size) {
        auto* buffer = static_cast<PUCHAR>(ExAllocatePoolWithTag(NonPagedPoolNx, size, kSystemBufferTag));
        if (!buffer) {
            IoFreeIrp(irp);
            return STATUS_INSUFFICIENT_RESOURCES;
        }
        std::memset(buffer, kPoison, size);
        if (input && inputLength)
            std::memcpy(buffer, input, inputLength);
        irp->AssociatedIrp.SystemBuffer = buffer;
    }
    irp->UserBuffer = output;
    PIO_STACK_LOCATION next = IoGetNextIrpStackLocation(irp);
    next->Parameters.DeviceIoControl.IoControlCode = code;
    next->Parameters.DeviceIoControl.InputBufferLength = inputLength;
    next->Parameters.DeviceIoControl.OutputBufferLength = outputLength;
    *dispatchStatus = Send(request, record.device, process.Process());
    return STATUS_SUCCESS;
}

}  // namespace

PEPROCESS RequestorProcess(PIRP irp)
{
    std::lock_guard<std::mutex> hold(U().lock);
    auto it = U().requests.find(irp);
    return it == U().requests.end() ? nullptr : it->second->process;
}

OverlappedIo::~OverlappedIo()
{
    if (!m_request)
        return;
    if (!WaitRequest(m_request, kDrainTimeout))
        ReportViolation("an overlapped request never completed");
    else
        Retire(m_request);
    delete m_request;
}

bool OverlappedIo::Done() const
{
    std::lock_guard<std::mutex> hold(U().lock);
    return m_request && m_request->finished;
}

bool OverlappedIo::Wait(LONGLONG milliseconds)
{
    return m_request && WaitRequest(m_request, milliseconds * 10000);
}

NTSTATUS OverlappedIo::Status() const
{
    std::lock_guard<std::mutex> hold(U().lock);
    return m_request ? m_request->status : STATUS_INVALID_PARAMETER;
}

ULONG_PTR OverlappedIo::Information() const
{
    std::lock_guard<std::mutex> hold(U().lock);
    return m_request ? m_request->information : 0;
}

NTSTATUS OpenFile(UserProcess& process, const std::u16string& link, HANDLE* handle)
{
    *handle = nullptr;
    bool enabled = false;
    PDEVICE_OBJECT device = InterfaceDevice(link, &enabled);
    if (!device || !enabled)
        return STATUS_OBJECT_NAME_NOT_FOUND;
    // The name the driver sees is what follows the interface class in the link.
    const size_t brace = link.find(u'}');
    const std::u16string name = brace == std::u16string::npos ? std::u16string() : link.substr(brace + 1);
    PDEVICE_OBJECT top = IoGetAttachedDeviceReference(device);
    PFILE_OBJECT file = CreateFileObject(top, reinterpret_cast<PCWSTR>(name.c_str()));
    if (!file) {
        ObDereferenceObject(top);
        return STATUS_INSUFFICIENT_RESOURCES;
    }
    NTSTATUS status = SendSimple(process.Process(), file, top, IRP_MJ_CREATE, process.Process());
    if (!NT_SUCCESS(status)) {
        DeleteFileObject(file);
        ObDereferenceObject(top);
        return status;
    }
    RegisterObject(file, *IoFileObjectType, DestroyFile);
    *handle = CreateProcessHandle(process.Process(), file, 0x1FFFFFFF);
    std::lock_guard<std::mutex> hold(U().lock);
    U().files[*handle] = OpenFileRecord{file, top, process.Process()};
    return status;
}

NTSTATUS DeviceIoControl(UserProcess& process, HANDLE handle, ULONG code, const void* input, ULONG inputLength,
                         PVOID output, ULONG outputLength, ULONG_PTR* information)
{
    Request request;
    NTSTATUS dispatched = STATUS_SUCCESS;
    NTSTATUS status =
        StartControl(process, handle, code, input, inputLength, output, outputLength, &request, &dispatched);
    if (!NT_SUCCESS(status))
        return status;
    WaitRequest(&request, -1);
    Retire(&request);
    if (information)
        *information = request.information;
    return request.status;
}

NTSTATUS DeviceIoControlOverlapped(UserProcess& process, HANDLE handle, ULONG code, const void* input,
                                   ULONG inputLength, PVOID output, ULONG outputLength, OverlappedIo* io)
{
    Request*& slot = UserIoAccess::Of(io);
    if (slot)
        return STATUS_INVALID_PARAMETER;
    auto* request = new Request;
    NTSTATUS dispatched = STATUS_SUCCESS;
    NTSTATUS status =
        StartControl(process, handle, code, input, inputLength, output, outputLength, request, &dispatched);
    if (!NT_SUCCESS(status)) {
        delete request;
        return status;
    }
    slot = request;
    return dispatched;
}

NTSTATUS CancelIo(UserProcess& process, HANDLE handle)
{
    OpenFileRecord record;
    if (!FindFile(process.Process(), handle, &record))
        return STATUS_INVALID_HANDLE;
    std::vector<PIRP> irps;
    {
        std::lock_guard<std::mutex> hold(U().lock);
        for (const auto& entry : U().requests)
            if (entry.second->file == record.file && !entry.second->finished)
                irps.push_back(entry.first);
    }
    // The requests' owners free the IRPs only after they finished, so these stay valid.
    for (PIRP irp : irps)
        IoCancelIrp(irp);
    return STATUS_SUCCESS;
}

NTSTATUS CloseFile(UserProcess& process, HANDLE handle, PEPROCESS context)
{
    return CloseOpenFile(process.Process(), handle, context ? context : process.Process());
}

size_t OutstandingRequests(const UserProcess& process)
{
    std::lock_guard<std::mutex> hold(U().lock);
    size_t count = 0;
    for (const auto& entry : U().requests)
        if (entry.second->process == process.Process() && !entry.second->finished)
            ++count;
    return count;
}

void RunDownProcess(PEPROCESS process)
{
    std::vector<PIRP> irps;
    std::vector<Request*> open;
    std::vector<HANDLE> files;
    {
        std::lock_guard<std::mutex> hold(U().lock);
        for (const auto& entry : U().requests)
            if (entry.second->process == process && !entry.second->finished) {
                irps.push_back(entry.first);
                open.push_back(entry.second);
            }
        for (const auto& entry : U().files)
            if (entry.second.process == process)
                files.push_back(entry.first);
    }
    for (PIRP irp : irps)
        IoCancelIrp(irp);
    for (Request* request : open)
        if (!WaitRequest(request, kDrainTimeout))
            ReportViolation("a request of an ended process was never completed");
    for (HANDLE handle : files)
        CloseOpenFile(process, handle, process);
    KAPC_STATE state;
    KeStackAttachProcess(process, &state);
    for (HANDLE handle : HandlesOf(process))
        ZwClose(handle);
    KeUnstackDetachProcess(&state);
}

}  // namespace host
