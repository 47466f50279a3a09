// The audio engine's kernel-streaming requests, each sent as an IRP to the top of the device's stack.
#include "driver/host/ks/AudioEngineClient.h"

#include "driver/host/PortClass.h"

#include <algorithm>
#include <cstring>

namespace host {
namespace {

// Where an IRP's end is reported: the status goes to ioStatus and the event is set; the IRP is freed here
// unless its sender keeps it (a stream request, which may still be cancelled while the sender holds it).
struct Completion
{
    PKEVENT event;
    PIO_STATUS_BLOCK ioStatus;
    bool keep;
};

NTSTATUS CompleteClientIrp(PDEVICE_OBJECT, PIRP irp, PVOID context)
{
    auto* completion = static_cast<Completion*>(context);
    *completion->ioStatus = irp->IoStatus;
    PKEVENT event = completion->event;
    if (!completion->keep)
        IoFreeIrp(irp);
    delete completion;
    KeSetEvent(event, IO_NO_INCREMENT, FALSE);
    return STATUS_MORE_PROCESSING_REQUIRED;
}

// Sends the IRP the fill describes to the stack's top; the end is reported to event and ioStatus. With kept,
// the IRP is the caller's to free after its end.
NTSTATUS SendIrp(PDEVICE_OBJECT device, PFILE_OBJECT file, PVOID userBuffer,
                 const std::function<void(PIO_STACK_LOCATION)>& fill, PKEVENT event, PIO_STATUS_BLOCK ioStatus,
                 PIRP* kept = nullptr)
{
    PDEVICE_OBJECT top = IoGetAttachedDeviceReference(device);
    PIRP irp = IoAllocateIrp(static_cast<CCHAR>(top->StackSize + 1), FALSE);
    if (!irp) {
        ObDereferenceObject(top);
        return STATUS_INSUFFICIENT_RESOURCES;
    }
    irp->IoStatus.Status = STATUS_NOT_SUPPORTED;
    irp->UserBuffer = userBuffer;
    irp->RequestorMode = UserMode;
    irp->Tail.Overlay.OriginalFileObject = file;
    IoSetNextIrpStackLocation(irp);
    if (kept)
        *kept = irp;
    IoSetCompletionRoutine(irp, CompleteClientIrp, new Completion{event, ioStatus, kept != nullptr}, TRUE, TRUE, TRUE);
    PIO_STACK_LOCATION next = IoGetNextIrpStackLocation(irp);
    next->FileObject = file;
    fill(next);
    NTSTATUS status = IoCallDriver(top, irp);
    ObDereferenceObject(top);
    return status;
}

NTSTATUS SendAndWait(PDEVICE_OBJECT device, PFILE_OBJECT file, PVOID userBuffer,
                     const std::function<void(PIO_STACK_LOCATION)>& fill, ULONG_PTR* information = nullptr)
{
    KEVENT done;
    KeInitializeEvent(&done, NotificationEvent, FALSE);
    IO_STATUS_BLOCK ioStatus = {};
    NTSTATUS status = SendIrp(device, file, userBuffer, fill, &done, &ioStatus);
    if (status == STATUS_INSUFFICIENT_RESOURCES && !KeReadStateEvent(&done))
        return status;
    KeWaitForSingleObject(&done, Executive, KernelMode, FALSE, nullptr);
    if (information)
        *information = ioStatus.Information;
    return ioStatus.Status;
}

}  // namespace

CAudioEngineClient::CAudioEngineClient(PDEVICE_OBJECT physicalDeviceObject) : m_pdo(physicalDeviceObject) {}

CAudioEngineClient::~CAudioEngineClient()
{
    // Pins were opened after their filters: close the newest first.
    while (!m_open.empty())
        Close(m_open.back());
}

PDEVICE_OBJECT CAudioEngineClient::Top() const
{
    return IoGetAttachedDevice(m_pdo);
}

std::vector<std::u16string> CAudioEngineClient::Filters() const
{
    return PortClassSubdevices(Top());
}

NTSTATUS CAudioEngineClient::Create(PFILE_OBJECT file)
{
    NTSTATUS status =
        SendAndWait(m_pdo, file, nullptr, [](PIO_STACK_LOCATION stack) { stack->MajorFunction = IRP_MJ_CREATE; });
    if (NT_SUCCESS(status))
        m_open.push_back(file);
    else
        DeleteFileObject(file);
    return status;
}

NTSTATUS CAudioEngineClient::OpenFilter(const std::u16string& name, PFILE_OBJECT* filter)
{
    std::u16string path = u"\\" + name;
    PFILE_OBJECT file = CreateFileObject(Top(), reinterpret_cast<PCWSTR>(path.c_str()));
    if (!file)
        return STATUS_INSUFFICIENT_RESOURCES;
    NTSTATUS status = Create(file);
    *filter = NT_SUCCESS(status) ? file : nullptr;
    return status;
}

NTSTATUS CAudioEngineClient::OpenPinRaw(PFILE_OBJECT filter, const void* connectAndFormat, ULONG size,
                                        PFILE_OBJECT* pin)
{
    *pin = nullptr;
    // The name: the pin's create string, a backslash, then the records' bytes (a file name counts whole
    // characters: an odd size gets a zero byte).
    std::u16string prefix = KSSTRING_Pin;
    prefix += u'\\';
    size_t characters = prefix.size() + (size + 1) / 2;
    std::u16string placeholder(characters, u'x');
    PFILE_OBJECT file = CreateFileObject(Top(), reinterpret_cast<PCWSTR>(placeholder.c_str()));
    if (!file)
        return STATUS_INSUFFICIENT_RESOURCES;
    auto* name = reinterpret_cast<PUCHAR>(file->FileName.Buffer);
    std::memset(name, 0, characters * 2);
    std::memcpy(name, prefix.data(), prefix.size() * 2);
    if (size)
        std::memcpy(name + prefix.size() * 2, connectAndFormat, size);
    file->RelatedFileObject = filter;
    NTSTATUS status = Create(file);
    if (NT_SUCCESS(status))
        *pin = file;
    return status;
}

NTSTATUS CAudioEngineClient::OpenPin(PFILE_OBJECT filter, ULONG pinId, const KSDATAFORMAT* format, PFILE_OBJECT* pin)
{
    std::vector<UCHAR> records(sizeof(KSPIN_CONNECT) + format->FormatSize);
    KSPIN_CONNECT connect = {};
    connect.Interface.Set = KSINTERFACESETID_Standard;
    connect.Medium.Set = KSMEDIUMSETID_Standard;
    connect.PinId = pinId;
    connect.Priority.PriorityClass = KSPRIORITY_NORMAL;
    connect.Priority.PrioritySubClass = 1;
    std::memcpy(records.data(), &connect, sizeof(connect));
    std::memcpy(records.data() + sizeof(connect), format, format->FormatSize);
    return OpenPinRaw(filter, records.data(), static_cast<ULONG>(records.size()), pin);
}

NTSTATUS CAudioEngineClient::Close(PFILE_OBJECT file)
{
    auto it = std::find(m_open.begin(), m_open.end(), file);
    if (it == m_open.end())
        return STATUS_INVALID_HANDLE;
    m_open.erase(it);
    SendAndWait(m_pdo, file, nullptr, [](PIO_STACK_LOCATION stack) { stack->MajorFunction = IRP_MJ_CLEANUP; });
    NTSTATUS status =
        SendAndWait(m_pdo, file, nullptr, [](PIO_STACK_LOCATION stack) { stack->MajorFunction = IRP_MJ_CLOSE; });
    DeleteFileObject(file);
    return status;
}

NTSTATUS CAudioEngineClient::IoControl(PFILE_OBJECT file, ULONG code, const void* input, ULONG inputSize, void* output,
                                       ULONG outputSize, ULONG_PTR* information)
{
    return SendAndWait(
        m_pdo, file, output,
        [&](PIO_STACK_LOCATION stack) {
            stack->MajorFunction = IRP_MJ_DEVICE_CONTROL;
            stack->Parameters.DeviceIoControl.IoControlCode = code;
            stack->Parameters.DeviceIoControl.Type3InputBuffer = const_cast<void*>(input);
            stack->Parameters.DeviceIoControl.InputBufferLength = inputSize;
            stack->Parameters.DeviceIoControl.OutputBufferLength = outputSize;
        },
        information);
}

NTSTATUS CAudioEngineClient::Property(PFILE_OBJECT file, const void* request, ULONG requestSize, void* value,
                                      ULONG valueSize, ULONG* returned)
{
    ULONG_PTR information = 0;
    NTSTATUS status = IoControl(file, IOCTL_KS_PROPERTY, request, requestSize, value, valueSize, &information);
    if (returned)
        *returned = static_cast<ULONG>(information);
    return status;
}

NTSTATUS CAudioEngineClient::Get(PFILE_OBJECT file, const GUID& set, ULONG id, void* value, ULONG valueSize,
                                 ULONG* returned)
{
    KSPROPERTY property = {};
    property.Set = set;
    property.Id = id;
    property.Flags = KSPROPERTY_TYPE_GET;
    return Property(file, &property, sizeof(property), value, valueSize, returned);
}

NTSTATUS CAudioEngineClient::Set(PFILE_OBJECT file, const GUID& set, ULONG id, const void* value, ULONG valueSize)
{
    KSPROPERTY property = {};
    property.Set = set;
    property.Id = id;
    property.Flags = KSPROPERTY_TYPE_SET;
    return Property(file, &property, sizeof(property), const_cast<void*>(value), valueSize);
}

NTSTATUS CAudioEngineClient::GetPin(PFILE_OBJECT filter, ULONG pinId, const GUID& set, ULONG id, void* value,
                                    ULONG valueSize, ULONG* returned)
{
    KSP_PIN property = {};
    property.Property.Set = set;
    property.Property.Id = id;
    property.Property.Flags = KSPROPERTY_TYPE_GET;
    property.PinId = pinId;
    return Property(filter, &property, sizeof(property), value, valueSize, returned);
}

NTSTATUS CAudioEngineClient::GetNode(PFILE_OBJECT file, ULONG nodeId, const GUID& set, ULONG id, void* value,
                                     ULONG valueSize, ULONG* returned)
{
    KSNODEPROPERTY property = {};
    property.Property.Set = set;
    property.Property.Id = id;
    property.Property.Flags = KSPROPERTY_TYPE_GET | KSPROPERTY_TYPE_TOPOLOGY;
    property.NodeId = nodeId;
    return Property(file, &property, sizeof(property), value, valueSize, returned);
}

NTSTATUS CAudioEngineClient::SetNode(PFILE_OBJECT file, ULONG nodeId, const GUID& set, ULONG id, const void* value,
                                     ULONG valueSize)
{
    KSNODEPROPERTY property = {};
    property.Property.Set = set;
    property.Property.Id = id;
    property.Property.Flags = KSPROPERTY_TYPE_SET | KSPROPERTY_TYPE_TOPOLOGY;
    property.NodeId = nodeId;
    return Property(file, &property, sizeof(property), const_cast<void*>(value), valueSize);
}

NTSTATUS CAudioEngineClient::GetVariable(PFILE_OBJECT file, const void* request, ULONG requestSize,
                                         std::vector<UCHAR>* value)
{
    ULONG needed = 0;
    NTSTATUS status = Property(file, request, requestSize, nullptr, 0, &needed);
    if (status != STATUS_BUFFER_OVERFLOW && status != STATUS_BUFFER_TOO_SMALL)
        return NT_SUCCESS(status) ? STATUS_UNSUCCESSFUL : status;
    value->assign(needed, 0);
    ULONG returned = 0;
    status = Property(file, request, requestSize, value->data(), needed, &returned);
    value->resize(NT_SUCCESS(status) ? returned : 0);
    return status;
}

NTSTATUS CAudioEngineClient::Intersect(PFILE_OBJECT filter, ULONG pinId, const std::vector<const KSDATARANGE*>& ranges,
                                       std::vector<UCHAR>* format)
{
    // KSP_PIN, then a KSMULTIPLE_ITEM of the ranges, each padded to 8 bytes.
    std::vector<UCHAR> request(sizeof(KSP_PIN) + sizeof(KSMULTIPLE_ITEM));
    for (const KSDATARANGE* range : ranges) {
        size_t at = request.size();
        request.resize(at + ((range->FormatSize + 7) & ~7u));
        std::memcpy(request.data() + at, range, range->FormatSize);
    }
    KSP_PIN property = {};
    property.Property.Set = KSPROPSETID_Pin;
    property.Property.Id = KSPROPERTY_PIN_DATAINTERSECTION;
    property.Property.Flags = KSPROPERTY_TYPE_GET;
    property.PinId = pinId;
    KSMULTIPLE_ITEM header = {static_cast<ULONG>(request.size() - sizeof(KSP_PIN)), static_cast<ULONG>(ranges.size())};
    std::memcpy(request.data(), &property, sizeof(property));
    std::memcpy(request.data() + sizeof(property), &header, sizeof(header));
    return GetVariable(filter, request.data(), static_cast<ULONG>(request.size()), format);
}

NTSTATUS CAudioEngineClient::SetState(PFILE_OBJECT pin, KSSTATE state)
{
    return Set(pin, KSPROPSETID_Connection, KSPROPERTY_CONNECTION_STATE, &state, sizeof(state));
}

NTSTATUS CAudioEngineClient::GetState(PFILE_OBJECT pin, KSSTATE* state)
{
    return Get(pin, KSPROPSETID_Connection, KSPROPERTY_CONNECTION_STATE, state, sizeof(*state));
}

NTSTATUS CAudioEngineClient::GetPosition(PFILE_OBJECT pin, KSAUDIO_POSITION* position)
{
    return Get(pin, KSPROPSETID_Audio, KSPROPERTY_AUDIO_POSITION, position, sizeof(*position));
}

CAudioEngineClient::CStreamRequest::~CStreamRequest()
{
    // The pin completes every request by its close at the latest; a request must not outlive its IRP.
    if (m_sent)
        KeWaitForSingleObject(&m_done, Executive, KernelMode, FALSE, nullptr);
    FreeIrp();
}

void CAudioEngineClient::CStreamRequest::FreeIrp()
{
    if (m_irp)
        IoFreeIrp(m_irp);
    m_irp = nullptr;
}

bool CAudioEngineClient::CStreamRequest::Cancel()
{
    // The IRP stays allocated until the request is reused or destroyed, so a late cancel only marks it.
    return m_irp && !Done() && IoCancelIrp(m_irp);
}

bool CAudioEngineClient::CStreamRequest::Done() const
{
    return !m_sent || KeReadStateEvent(const_cast<PKEVENT>(&m_done)) != 0;
}

NTSTATUS CAudioEngineClient::CStreamRequest::Wait(LONGLONG timeoutMs)
{
    if (!m_sent)
        return m_status.Status;
    LARGE_INTEGER timeout;
    timeout.QuadPart = -timeoutMs * 10000;
    if (KeWaitForSingleObject(&m_done, Executive, KernelMode, FALSE, &timeout) == STATUS_TIMEOUT)
        return STATUS_TIMEOUT;
    return m_status.Status;
}

NTSTATUS CAudioEngineClient::Stream(PFILE_OBJECT pin, ULONG code, void* data, ULONG size, ULONG used,
                                    CStreamRequest* request)
{
    if (request->m_sent && !request->Done())
        return STATUS_DEVICE_BUSY;
    request->FreeIrp();
    request->m_header = {};
    request->m_header.Size = sizeof(KSSTREAM_HEADER);
    request->m_header.FrameExtent = size;
    request->m_header.DataUsed = used;
    request->m_header.Data = data;
    request->m_status = {};
    KeInitializeEvent(&request->m_done, NotificationEvent, FALSE);
    request->m_sent = true;
    NTSTATUS status = SendIrp(
        m_pdo, pin, &request->m_header,
        [&](PIO_STACK_LOCATION stack) {
            stack->MajorFunction = IRP_MJ_DEVICE_CONTROL;
            stack->Parameters.DeviceIoControl.IoControlCode = code;
            stack->Parameters.DeviceIoControl.OutputBufferLength = sizeof(KSSTREAM_HEADER);
        },
        &request->m_done, &request->m_status, &request->m_irp);
    if (status == STATUS_INSUFFICIENT_RESOURCES && !KeReadStateEvent(&request->m_done))
        request->m_sent = false;
    return status;
}

NTSTATUS CAudioEngineClient::Write(PFILE_OBJECT pin, const void* data, ULONG size, CStreamRequest* request)
{
    return Stream(pin, IOCTL_KS_WRITE_STREAM, const_cast<void*>(data), size, size, request);
}

NTSTATUS CAudioEngineClient::Read(PFILE_OBJECT pin, void* data, ULONG size, CStreamRequest* request)
{
    return Stream(pin, IOCTL_KS_READ_STREAM, data, size, 0, request);
}

NTSTATUS CAudioEngineClient::EnableEvent(PFILE_OBJECT file, const GUID& set, ULONG id, ULONG nodeId, PKSEVENTDATA data)
{
    KSE_NODE event = {};
    event.Event.Set = set;
    event.Event.Id = id;
    event.Event.Flags = KSEVENT_TYPE_ENABLE | (nodeId != ULONG(-1) ? KSEVENT_TYPE_TOPOLOGY : 0);
    event.NodeId = nodeId;
    ULONG size = nodeId != ULONG(-1) ? sizeof(KSE_NODE) : sizeof(KSEVENT);
    return IoControl(file, IOCTL_KS_ENABLE_EVENT, &event, size, data, sizeof(KSEVENTDATA));
}

NTSTATUS CAudioEngineClient::DisableEvent(PFILE_OBJECT file, PKSEVENTDATA data)
{
    return IoControl(file, IOCTL_KS_DISABLE_EVENT, data, sizeof(KSEVENTDATA), nullptr, 0);
}

}  // namespace host
