// The I/O manager of the host kernel.
#include "driver/host/Io.h"

#include "driver/host/Interlocked.h"
#include "driver/host/Pool.h"
#include "driver/host/Rtl.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>

struct _KPROCESS
{
    ULONG id;
    size_t mappings;
    bool is32bit;
    ULONG_PTR nextView;  // where a 32-bit process's next view goes
};

namespace {

const ULONG kIrpTag = ' prI';
const ULONG kDeviceTag = ' veD';
const ULONG kDriverTag = ' vrD';
const ULONG kMdlTag = ' ldM';
const ULONG kWorkItemTag = 'kroW';
const ULONG kFileObjectTag = 'bOiF';
const ULONG kBufferTag = 'fuBS';
const ULONG kIrpMagic = 0x50524948;     // "HIRP"
const ULONG kDeviceMagic = 0x56454448;  // "HDEV"
const std::u16string kControlSet = u"\\Registry\\Machine\\SYSTEM\\CurrentControlSet";
const std::u16string kProfile =
    u"\\Registry\\Machine\\SYSTEM\\CurrentControlSet\\Hardware Profiles\\Current\\System\\CurrentControlSet";

// Kept in front of every IRP the host allocates.
struct alignas(16) IrpHost
{
    ULONG magic;
    bool synchronous;  // built by IoBuildDeviceIoControlRequest: completes to its event and is freed
    bool completed;
    PVOID outputBuffer;
    ULONG outputLength;
    bool bufferedOutput;
};

struct PhysicalDevice
{
    host::PhysicalDeviceInfo info;
};

// Kept in front of every device object.
struct alignas(16) DeviceHost
{
    ULONG magic;
    bool deleted;
    PDEVICE_OBJECT lower;
    PhysicalDevice* physical;
    POWER_STATE devicePower;
};

struct InterfaceRecord
{
    GUID interfaceClass;
    PDEVICE_OBJECT device;
    host::InterfaceState state;
};

struct IoState
{
    std::mutex lock;
    KSPIN_LOCK cancelLock = 0;
    std::map<std::u16string, InterfaceRecord> interfaces;  // by upper-case link
    std::string debugOutput;
    ULONG major = 10, minor = 0;
    bool ddiQuery = true;
    GUID failingInterfaceClass = {};
    NTSTATUS interfaceRegistrationFailure = STATUS_SUCCESS;
    ULONG nextProcessId = 1000;
    struct UserMapping
    {
        PEPROCESS process;
        ULONG_PTR address;  // in the process
    };
    std::map<PMDL, UserMapping> userMappings;
};

// Views in a 32-bit process lie below 4 GB, from here on.
const ULONG_PTR kFirst32bitView = 0x20000000;

IoState& S()
{
    static IoState* state = new IoState;
    return *state;
}

_KPROCESS g_systemProcess{4, 0, false, 0};
thread_local PEPROCESS t_process = &g_systemProcess;

IrpHost* HostOf(PIRP irp)
{
    auto* host = reinterpret_cast<IrpHost*>(irp) - 1;
    return host->magic == kIrpMagic ? host : nullptr;
}

DeviceHost* HostOf(PDEVICE_OBJECT device)
{
    auto* host = reinterpret_cast<DeviceHost*>(device) - 1;
    return host->magic == kDeviceMagic ? host : nullptr;
}

PIO_STACK_LOCATION FirstLocation(PIRP irp)
{
    return reinterpret_cast<PIO_STACK_LOCATION>(irp + 1);
}

void InitializeIrp(PIRP irp, CCHAR stackSize)
{
    std::memset(irp, 0, IoSizeOfIrp(stackSize));
    irp->Type = 6;
    irp->Size = IoSizeOfIrp(stackSize);
    irp->StackCount = stackSize;
    irp->CurrentLocation = static_cast<CHAR>(stackSize + 1);
    irp->Tail.Overlay.CurrentStackLocation = FirstLocation(irp) + stackSize;
    irp->Tail.Overlay.Thread = KeGetCurrentThread();
}

NTSTATUS InvalidRequest(PDEVICE_OBJECT, PIRP irp)
{
    irp->IoStatus.Status = STATUS_INVALID_DEVICE_REQUEST;
    irp->IoStatus.Information = 0;
    IoCompleteRequest(irp, IO_NO_INCREMENT);
    return STATUS_INVALID_DEVICE_REQUEST;
}

NTSTATUS DispatchPhysical(PDEVICE_OBJECT device, PIRP irp)
{
    DeviceHost* host = HostOf(device);
    if (host && host->physical && host->physical->info.dispatch)
        return host->physical->info.dispatch(device, irp);
    return host::CompleteByDefault(device, irp);
}

void DestroyDevice(PVOID object)
{
    auto* device = static_cast<PDEVICE_OBJECT>(object);
    DeviceHost* host = HostOf(device);
    delete host->physical;
    host->magic = 0;
    ExFreePoolWithTag(host, kDeviceTag);
}

std::u16string MultiText(const std::vector<std::u16string>& items)
{
    std::u16string text;
    for (const auto& item : items) {
        text += item;
        text += u'\0';
    }
    text += u'\0';
    return text;
}

PDRIVER_OBJECT PhysicalDriver()
{
    static PDRIVER_OBJECT driver = [] {
        auto* d = new DRIVER_OBJECT();
        for (auto& entry : d->MajorFunction)
            entry = DispatchPhysical;
        return d;
    }();
    return driver;
}

struct WorkItem
{
    PDEVICE_OBJECT device;
    LONG queued;
};

NTSTATUS SignalEventCompletion(PDEVICE_OBJECT, PIRP, PVOID context)
{
    KeSetEvent(static_cast<PKEVENT>(context), IO_NO_INCREMENT, FALSE);
    return STATUS_MORE_PROCESSING_REQUIRED;
}

struct PowerRequest
{
    PDEVICE_OBJECT device;
    UCHAR minor;
    POWER_STATE state;
    PREQUEST_POWER_COMPLETE completion;
    PVOID context;
};

NTSTATUS PowerRequestCompletion(PDEVICE_OBJECT, PIRP irp, PVOID context)
{
    PowerRequest request = *static_cast<PowerRequest*>(context);
    ExFreePoolWithTag(context, kBufferTag);
    if (request.completion)
        request.completion(request.device, request.minor, request.state, request.context, &irp->IoStatus);
    IoFreeIrp(irp);
    return STATUS_MORE_PROCESSING_REQUIRED;
}

}  // namespace

// ---- IRPs

USHORT IoSizeOfIrp(CCHAR stackSize)
{
    return static_cast<USHORT>(sizeof(IRP) + static_cast<size_t>(stackSize) * sizeof(IO_STACK_LOCATION));
}

PIRP IoAllocateIrp(CCHAR stackSize, BOOLEAN chargeQuota)
{
    (void)chargeQuota;
    if (stackSize < 1) {
        host::ReportViolation("IoAllocateIrp with a stack size below 1");
        return nullptr;
    }
    void* memory = ExAllocatePoolWithTag(NonPagedPoolNx, sizeof(IrpHost) + IoSizeOfIrp(stackSize), kIrpTag);
    if (!memory)
        return nullptr;
    auto* host = new (memory) IrpHost();
    host->magic = kIrpMagic;
    auto* irp = reinterpret_cast<PIRP>(host + 1);
    InitializeIrp(irp, stackSize);
    return irp;
}

void IoFreeIrp(PIRP irp)
{
    IrpHost* host = HostOf(irp);
    if (!host) {
        host::ReportViolation("IoFreeIrp of an IRP the I/O manager did not allocate");
        return;
    }
    if (irp->CancelRoutine)
        host::ReportViolation("IoFreeIrp of an IRP with a cancel routine set");
    host->magic = 0;
    ExFreePoolWithTag(host, kIrpTag);
}

void IoReuseIrp(PIRP irp, NTSTATUS status)
{
    IrpHost* host = HostOf(irp);
    if (irp->CancelRoutine)
        host::ReportViolation("IoReuseIrp of an IRP with a cancel routine set");
    CCHAR stackSize = irp->StackCount;
    InitializeIrp(irp, stackSize);
    irp->IoStatus.Status = status;
    if (host)
        host->completed = false;
}

void IoCopyCurrentIrpStackLocationToNext(PIRP irp)
{
    PIO_STACK_LOCATION current = IoGetCurrentIrpStackLocation(irp);
    PIO_STACK_LOCATION next = IoGetNextIrpStackLocation(irp);
    std::memcpy(next, current, offsetof(IO_STACK_LOCATION, CompletionRoutine));
    next->Control = 0;
}

void IoSetCompletionRoutine(PIRP irp, PIO_COMPLETION_ROUTINE routine, PVOID context, BOOLEAN onSuccess, BOOLEAN onError,
                            BOOLEAN onCancel)
{
    PIO_STACK_LOCATION next = IoGetNextIrpStackLocation(irp);
    next->CompletionRoutine = routine;
    next->Context = context;
    next->Control = 0;
    if (onSuccess)
        next->Control |= SL_INVOKE_ON_SUCCESS;
    if (onError)
        next->Control |= SL_INVOKE_ON_ERROR;
    if (onCancel)
        next->Control |= SL_INVOKE_ON_CANCEL;
}

NTSTATUS IoCallDriver(PDEVICE_OBJECT device, PIRP irp)
{
    if (KeGetCurrentIrql() > DISPATCH_LEVEL)
        host::ReportViolation("IoCallDriver above DISPATCH_LEVEL");
    DeviceHost* host = HostOf(device);
    if (!host || host->deleted)
        host::ReportViolation("IoCallDriver to a device object that was deleted");
    if (irp->CurrentLocation <= 1) {
        host::ReportViolation("IoCallDriver with no stack location left for the device");
        return STATUS_INVALID_PARAMETER;
    }
    IoSetNextIrpStackLocation(irp);
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
    stack->DeviceObject = device;
    PDRIVER_DISPATCH dispatch = device->DriverObject->MajorFunction[stack->MajorFunction];
    return dispatch(device, irp);
}

void IoCompleteRequest(PIRP irp, CCHAR priorityBoost)
{
    (void)priorityBoost;
    if (KeGetCurrentIrql() > DISPATCH_LEVEL)
        host::ReportViolation("IoCompleteRequest above DISPATCH_LEVEL");
    if (irp->CurrentLocation > irp->StackCount) {
        host::ReportViolation("IoCompleteRequest of an IRP that is not with a driver (completed twice?)");
        return;
    }
    if (irp->CancelRoutine)
        host::ReportViolation("IoCompleteRequest of an IRP with a cancel routine set");
    if (irp->IoStatus.Status == STATUS_PENDING)
        host::ReportViolation("IoCompleteRequest with STATUS_PENDING");
    while (irp->CurrentLocation <= irp->StackCount) {
        PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
        irp->PendingReturned = (stack->Control & SL_PENDING_RETURNED) != 0;
        IoSkipCurrentIrpStackLocation(irp);
        NTSTATUS status = irp->IoStatus.Status;
        bool invoke = stack->CompletionRoutine
            && ((NT_SUCCESS(status) && (stack->Control & SL_INVOKE_ON_SUCCESS))
                || (!NT_SUCCESS(status) && (stack->Control & SL_INVOKE_ON_ERROR))
                || (irp->Cancel && (stack->Control & SL_INVOKE_ON_CANCEL)));
        PIO_COMPLETION_ROUTINE routine = stack->CompletionRoutine;
        PVOID context = stack->Context;
        stack->CompletionRoutine = nullptr;
        stack->Control = 0;
        if (invoke) {
            PDEVICE_OBJECT device =
                irp->CurrentLocation > irp->StackCount ? nullptr : IoGetCurrentIrpStackLocation(irp)->DeviceObject;
            if (routine(device, irp, context) == STATUS_MORE_PROCESSING_REQUIRED)
                return;
        } else if (irp->PendingReturned && irp->CurrentLocation <= irp->StackCount) {
            IoMarkIrpPending(irp);
        }
    }
    IrpHost* host = HostOf(irp);
    if (!host) {
        host::ReportViolation("IoCompleteRequest reached the top of an IRP the I/O manager did not allocate");
        return;
    }
    host->completed = true;
    if (!host->synchronous) {
        host::ReportViolation("an IRP allocated by a driver completed to the top without a completion routine "
                              "stopping it");
        return;
    }
    if (host->bufferedOutput && irp->AssociatedIrp.SystemBuffer) {
        if (NT_SUCCESS(irp->IoStatus.Status) && host->outputBuffer)
            std::memcpy(host->outputBuffer, irp->AssociatedIrp.SystemBuffer,
                        std::min<ULONG_PTR>(irp->IoStatus.Information, host->outputLength));
        ExFreePoolWithTag(irp->AssociatedIrp.SystemBuffer, kBufferTag);
    }
    if (irp->MdlAddress) {
        MmUnlockPages(irp->MdlAddress);
        IoFreeMdl(irp->MdlAddress);
    }
    if (irp->UserIosb)
        *irp->UserIosb = irp->IoStatus;
    PKEVENT event = irp->UserEvent;
    IoFreeIrp(irp);
    if (event)
        KeSetEvent(event, IO_NO_INCREMENT, FALSE);
}

void IoAcquireCancelSpinLock(PKIRQL irql)
{
    KeAcquireSpinLock(&S().cancelLock, irql);
}

void IoReleaseCancelSpinLock(KIRQL irql)
{
    KeReleaseSpinLock(&S().cancelLock, irql);
}

BOOLEAN IoCancelIrp(PIRP irp)
{
    KIRQL irql;
    IoAcquireCancelSpinLock(&irql);
    irp->Cancel = TRUE;
    PDRIVER_CANCEL routine = IoSetCancelRoutine(irp, nullptr);
    if (!routine) {
        IoReleaseCancelSpinLock(irql);
        return FALSE;
    }
    irp->CancelIrql = irql;
    PDEVICE_OBJECT device =
        irp->CurrentLocation <= irp->StackCount ? IoGetCurrentIrpStackLocation(irp)->DeviceObject : nullptr;
    routine(device, irp);
    if (KeGetCurrentIrql() != irql)
        host::ReportViolation("a cancel routine returned without releasing the cancel spin lock");
    return TRUE;
}

PIRP IoBuildDeviceIoControlRequest(ULONG ioControlCode, PDEVICE_OBJECT device, PVOID inputBuffer, ULONG inputLength,
                                   PVOID outputBuffer, ULONG outputLength, BOOLEAN internalDeviceIoControl,
                                   PKEVENT event, PIO_STATUS_BLOCK ioStatus)
{
    PIRP irp = IoAllocateIrp(device->StackSize, FALSE);
    if (!irp)
        return nullptr;
    IrpHost* host = HostOf(irp);
    host->synchronous = true;
    irp->UserEvent = event;
    irp->UserIosb = ioStatus;
    irp->RequestorMode = KernelMode;
    PIO_STACK_LOCATION next = IoGetNextIrpStackLocation(irp);
    next->MajorFunction = internalDeviceIoControl ? IRP_MJ_INTERNAL_DEVICE_CONTROL : IRP_MJ_DEVICE_CONTROL;
    next->Parameters.DeviceIoControl.IoControlCode = ioControlCode;
    next->Parameters.DeviceIoControl.InputBufferLength = inputLength;
    next->Parameters.DeviceIoControl.OutputBufferLength = outputLength;
    switch (ioControlCode & 3) {
    case METHOD_BUFFERED: {
        ULONG size = std::max(inputLength, outputLength);
        if (size) {
            irp->AssociatedIrp.SystemBuffer = ExAllocatePoolWithTag(NonPagedPoolNx, size, kBufferTag);
            if (!irp->AssociatedIrp.SystemBuffer) {
                IoFreeIrp(irp);
                return nullptr;
            }
            std::memset(irp->AssociatedIrp.SystemBuffer, 0, size);
            if (inputBuffer && inputLength)
                std::memcpy(irp->AssociatedIrp.SystemBuffer, inputBuffer, inputLength);
        }
        host->bufferedOutput = true;
        host->outputBuffer = outputBuffer;
        host->outputLength = outputLength;
        break;
    }
    case METHOD_IN_DIRECT:
    case METHOD_OUT_DIRECT:
        irp->AssociatedIrp.SystemBuffer = inputBuffer;
        if (outputBuffer && outputLength) {
            PMDL mdl = IoAllocateMdl(outputBuffer, outputLength, FALSE, FALSE, irp);
            if (!mdl) {
                IoFreeIrp(irp);
                return nullptr;
            }
            MmProbeAndLockPages(mdl, KernelMode, IoWriteAccess);
        }
        break;
    default:
        next->Parameters.DeviceIoControl.Type3InputBuffer = inputBuffer;
        irp->UserBuffer = outputBuffer;
        break;
    }
    return irp;
}

// ---- driver and device objects

NTSTATUS IoCreateDevice(PDRIVER_OBJECT driver, ULONG extensionSize, PUNICODE_STRING name, DEVICE_TYPE type,
                        ULONG characteristics, BOOLEAN exclusive, PDEVICE_OBJECT* device)
{
    (void)name;
    host::CheckPassive("IoCreateDevice");
    *device = nullptr;
    size_t objectBytes = (sizeof(DEVICE_OBJECT) + 15) & ~static_cast<size_t>(15);
    void* memory = ExAllocatePoolWithTag(NonPagedPoolNx, sizeof(DeviceHost) + objectBytes + extensionSize, kDeviceTag);
    if (!memory)
        return STATUS_INSUFFICIENT_RESOURCES;
    std::memset(memory, 0, sizeof(DeviceHost) + objectBytes + extensionSize);
    auto* host = new (memory) DeviceHost();
    host->magic = kDeviceMagic;
    host->devicePower.DeviceState = PowerDeviceD0;
    auto* object = reinterpret_cast<PDEVICE_OBJECT>(host + 1);
    object->Type = 3;
    object->Size = static_cast<USHORT>(sizeof(DEVICE_OBJECT) + extensionSize);
    object->DriverObject = driver;
    object->DeviceType = type;
    object->Characteristics = characteristics;
    object->Flags = DO_DEVICE_INITIALIZING | (exclusive ? DO_EXCLUSIVE : 0);
    object->StackSize = 1;
    object->DeviceExtension = extensionSize ? reinterpret_cast<PUCHAR>(object) + objectBytes : nullptr;
    {
        std::lock_guard<std::mutex> hold(S().lock);
        object->NextDevice = driver->DeviceObject;
        driver->DeviceObject = object;
    }
    host::RegisterObject(object, nullptr, DestroyDevice);
    *device = object;
    return STATUS_SUCCESS;
}

void IoDeleteDevice(PDEVICE_OBJECT device)
{
    DeviceHost* host = HostOf(device);
    if (!host || host->deleted) {
        host::ReportViolation("IoDeleteDevice of a device object that is not there");
        return;
    }
    if (host->lower)
        host::ReportViolation("IoDeleteDevice of a device still attached to a lower device (IoDetachDevice first)");
    if (device->AttachedDevice)
        host::ReportViolation("IoDeleteDevice of a device that another device is attached to");
    host->deleted = true;
    // The extension goes with the device: whoever reads it afterwards finds garbage, as on Windows once the
    // last reference is gone.
    if (device->DeviceExtension && device->Size > sizeof(DEVICE_OBJECT))
        std::memset(device->DeviceExtension, 0xDD, device->Size - sizeof(DEVICE_OBJECT));
    {
        std::lock_guard<std::mutex> hold(S().lock);
        for (PDEVICE_OBJECT* link = &device->DriverObject->DeviceObject; *link; link = &(*link)->NextDevice)
            if (*link == device) {
                *link = device->NextDevice;
                break;
            }
    }
    ObDereferenceObject(device);
}

PDEVICE_OBJECT IoAttachDeviceToDeviceStack(PDEVICE_OBJECT source, PDEVICE_OBJECT target)
{
    PDEVICE_OBJECT top = IoGetAttachedDevice(target);
    std::lock_guard<std::mutex> hold(S().lock);
    top->AttachedDevice = source;
    source->StackSize = static_cast<CCHAR>(top->StackSize + 1);
    HostOf(source)->lower = top;
    return top;
}

void IoDetachDevice(PDEVICE_OBJECT lower)
{
    std::lock_guard<std::mutex> hold(S().lock);
    PDEVICE_OBJECT upper = lower->AttachedDevice;
    if (!upper) {
        host::ReportViolation("IoDetachDevice of a device that nothing is attached to");
        return;
    }
    lower->AttachedDevice = nullptr;
    HostOf(upper)->lower = nullptr;
}

PDEVICE_OBJECT IoGetAttachedDevice(PDEVICE_OBJECT device)
{
    std::lock_guard<std::mutex> hold(S().lock);
    while (device->AttachedDevice)
        device = device->AttachedDevice;
    return device;
}

PDEVICE_OBJECT IoGetAttachedDeviceReference(PDEVICE_OBJECT device)
{
    PDEVICE_OBJECT top = IoGetAttachedDevice(device);
    ObReferenceObject(top);
    return top;
}

PDEVICE_OBJECT IoGetLowerDeviceObject(PDEVICE_OBJECT device)
{
    std::lock_guard<std::mutex> hold(S().lock);
    PDEVICE_OBJECT lower = HostOf(device)->lower;
    if (lower)
        ObReferenceObject(lower);
    return lower;
}

// ---- power

POWER_STATE PoSetPowerState(PDEVICE_OBJECT device, POWER_STATE_TYPE type, POWER_STATE state)
{
    DeviceHost* host = HostOf(device);
    POWER_STATE previous = host->devicePower;
    if (type == DevicePowerState)
        host->devicePower = state;
    return previous;
}

NTSTATUS PoRequestPowerIrp(PDEVICE_OBJECT device, UCHAR minorFunction, POWER_STATE state,
                           PREQUEST_POWER_COMPLETE completion, PVOID context, PIRP* irpOut)
{
    if (irpOut)
        *irpOut = nullptr;
    if (minorFunction != IRP_MN_SET_POWER && minorFunction != IRP_MN_QUERY_POWER && minorFunction != IRP_MN_WAIT_WAKE)
        return STATUS_INVALID_PARAMETER_2;
    PDEVICE_OBJECT top = IoGetAttachedDeviceReference(device);
    auto* request = static_cast<PowerRequest*>(ExAllocatePoolWithTag(NonPagedPoolNx, sizeof(PowerRequest), kBufferTag));
    PIRP irp = request ? IoAllocateIrp(static_cast<CCHAR>(top->StackSize + 1), FALSE) : nullptr;
    if (!irp) {
        if (request)
            ExFreePoolWithTag(request, kBufferTag);
        ObDereferenceObject(top);
        return STATUS_INSUFFICIENT_RESOURCES;
    }
    *request = PowerRequest{device, minorFunction, state, completion, context};
    irp->IoStatus.Status = STATUS_NOT_SUPPORTED;
    IoSetNextIrpStackLocation(irp);  // the first location is the requester's own
    IoSetCompletionRoutine(irp, PowerRequestCompletion, request, TRUE, TRUE, TRUE);
    PIO_STACK_LOCATION next = IoGetNextIrpStackLocation(irp);
    next->MajorFunction = IRP_MJ_POWER;
    next->MinorFunction = minorFunction;
    next->Parameters.Power.Type = DevicePowerState;
    next->Parameters.Power.State = state;
    if (irpOut)
        *irpOut = irp;
    IoCallDriver(top, irp);
    ObDereferenceObject(top);
    return STATUS_PENDING;
}

// ---- properties, keys, interfaces

NTSTATUS IoGetDeviceProperty(PDEVICE_OBJECT device, DEVICE_REGISTRY_PROPERTY property, ULONG length, PVOID buffer,
                             PULONG resultLength)
{
    DeviceHost* host = HostOf(device);
    if (!host || !host->physical) {
        host::ReportViolation("IoGetDeviceProperty on a device object that is not a physical device object");
        return STATUS_INVALID_DEVICE_REQUEST;
    }
    const host::PhysicalDeviceInfo& info = host->physical->info;
    std::u16string text;
    switch (property) {
    case DevicePropertyHardwareID:
        text = MultiText(info.hardwareIds);
        break;
    case DevicePropertyCompatibleIDs:
        text = MultiText(info.compatibleIds);
        break;
    case DevicePropertyDeviceDescription:
        text = info.description + u'\0';
        break;
    case DevicePropertyFriendlyName:
        if (info.friendlyName.empty())
            return STATUS_OBJECT_NAME_NOT_FOUND;
        text = info.friendlyName + u'\0';
        break;
    case DevicePropertyManufacturer:
        text = info.manufacturer + u'\0';
        break;
    case DevicePropertyLocationInformation:
        text = info.location + u'\0';
        break;
    case DevicePropertyDriverKeyName:
        text = info.driverKey + u'\0';
        break;
    case DevicePropertyEnumeratorName:
        text = info.instancePath.substr(0, info.instancePath.find(u'\\')) + u'\0';
        break;
    case DevicePropertyPhysicalDeviceObjectName:
        text = u"\\Device\\HostPdo\0";
        break;
    default:
        return STATUS_INVALID_PARAMETER_2;
    }
    ULONG bytes = static_cast<ULONG>(text.size() * 2);
    if (resultLength)
        *resultLength = bytes;
    if (length < bytes || !buffer)
        return STATUS_BUFFER_TOO_SMALL;
    std::memcpy(buffer, text.data(), bytes);
    return STATUS_SUCCESS;
}

NTSTATUS IoOpenDeviceRegistryKey(PDEVICE_OBJECT device, ULONG keyType, ACCESS_MASK access, PHANDLE key)
{
    (void)access;
    host::CheckPassive("IoOpenDeviceRegistryKey");
    DeviceHost* host = HostOf(device);
    if (!host || !host->physical) {
        host::ReportViolation("IoOpenDeviceRegistryKey on a device object that is not a physical device object");
        return STATUS_INVALID_DEVICE_REQUEST;
    }
    const host::PhysicalDeviceInfo& info = host->physical->info;
    bool profile = (keyType & PLUGPLAY_REGKEY_CURRENT_HWPROFILE) != 0;
    const std::u16string& base = profile ? kProfile : kControlSet;
    std::u16string path;
    if (keyType & PLUGPLAY_REGKEY_DEVICE)
        path = base + u"\\Enum\\" + info.instancePath + (profile ? u"" : u"\\Device Parameters");
    else if (keyType & PLUGPLAY_REGKEY_DRIVER)
        path = base + u"\\Control\\Class\\" + info.driverKey;
    else
        return STATUS_INVALID_PARAMETER;
    return host::CreateRegistryPath(path, key);
}

NTSTATUS IoRegisterDeviceInterface(PDEVICE_OBJECT device, const GUID* interfaceClass, PUNICODE_STRING reference,
                                   PUNICODE_STRING symbolicLink)
{
    host::CheckPassive("IoRegisterDeviceInterface");
    DeviceHost* host = HostOf(device);
    if (!host || !host->physical)
        return STATUS_INVALID_DEVICE_REQUEST;
    {
        std::lock_guard<std::mutex> hold(S().lock);
        if (!NT_SUCCESS(S().interfaceRegistrationFailure) && IsEqualGUID(*interfaceClass, S().failingInterfaceClass))
            return S().interfaceRegistrationFailure;
    }
    std::u16string instance = host->physical->info.instancePath;
    std::replace(instance.begin(), instance.end(), u'\\', u'#');
    std::u16string link = u"\\??\\" + instance + u"#" + host::GuidText(*interfaceClass);
    if (reference && reference->Length)
        link += u"\\" + host::Text(reference);
    auto* buffer = static_cast<PWSTR>(ExAllocatePoolWithTag(PagedPool, (link.size() + 1) * 2, 'gnrS'));
    if (!buffer)
        return STATUS_INSUFFICIENT_RESOURCES;
    std::memcpy(buffer, link.c_str(), (link.size() + 1) * 2);
    symbolicLink->Buffer = buffer;
    symbolicLink->Length = static_cast<USHORT>(link.size() * 2);
    symbolicLink->MaximumLength = static_cast<USHORT>(link.size() * 2 + 2);
    std::lock_guard<std::mutex> hold(S().lock);
    InterfaceRecord& record = S().interfaces[host::Upcase(link)];
    record.interfaceClass = *interfaceClass;
    record.device = device;
    record.state.link = link;
    return STATUS_SUCCESS;
}

NTSTATUS IoSetDeviceInterfaceState(PUNICODE_STRING symbolicLink, BOOLEAN enable)
{
    std::lock_guard<std::mutex> hold(S().lock);
    auto it = S().interfaces.find(host::Upcase(host::Text(symbolicLink)));
    if (it == S().interfaces.end())
        return STATUS_OBJECT_NAME_NOT_FOUND;
    host::InterfaceState& state = it->second.state;
    if (enable) {
        if (state.enabled)
            return STATUS_OBJECT_NAME_EXISTS;
        state.enabled = true;
        ++state.enables;
    } else {
        if (!state.enabled)
            return STATUS_OBJECT_NAME_NOT_FOUND;
        state.enabled = false;
        ++state.disables;
    }
    return STATUS_SUCCESS;
}

// ---- work items

struct _IO_WORKITEM
{
    WorkItem item;
};

PIO_WORKITEM IoAllocateWorkItem(PDEVICE_OBJECT device)
{
    auto* item = static_cast<PIO_WORKITEM>(ExAllocatePoolWithTag(NonPagedPoolNx, sizeof(_IO_WORKITEM), kWorkItemTag));
    if (item)
        item->item = WorkItem{device, 0};
    return item;
}

void IoFreeWorkItem(PIO_WORKITEM item)
{
    if (item->item.queued)
        host::ReportViolation("IoFreeWorkItem of a work item that is still queued");
    ExFreePoolWithTag(item, kWorkItemTag);
}

void IoQueueWorkItem(PIO_WORKITEM item, PIO_WORKITEM_ROUTINE routine, WORK_QUEUE_TYPE queue, PVOID context)
{
    (void)queue;
    if (KeGetCurrentIrql() > DISPATCH_LEVEL)
        host::ReportViolation("IoQueueWorkItem above DISPATCH_LEVEL");
    if (InterlockedExchange(&item->item.queued, 1)) {
        host::ReportViolation("IoQueueWorkItem of a work item that is already queued");
        return;
    }
    PDEVICE_OBJECT device = item->item.device;
    ObReferenceObject(device);
    host::StartHostThread([item, routine, context, device] {
        InterlockedExchange(&item->item.queued, 0);
        routine(device, context);  // may free the work item
        ObDereferenceObject(device);
    });
}

// ---- MDLs and processes

PMDL IoAllocateMdl(PVOID virtualAddress, ULONG length, BOOLEAN secondaryBuffer, BOOLEAN chargeQuota, PIRP irp)
{
    (void)chargeQuota;
    auto* mdl = static_cast<PMDL>(ExAllocatePoolWithTag(NonPagedPoolNx, sizeof(MDL), kMdlTag));
    if (!mdl)
        return nullptr;
    std::memset(mdl, 0, sizeof(MDL));
    ULONG_PTR address = reinterpret_cast<ULONG_PTR>(virtualAddress);
    mdl->Size = sizeof(MDL);
    mdl->StartVa = reinterpret_cast<PVOID>(address & ~static_cast<ULONG_PTR>(PAGE_SIZE - 1));
    mdl->ByteOffset = static_cast<ULONG>(address & (PAGE_SIZE - 1));
    mdl->ByteCount = length;
    if (irp) {
        if (secondaryBuffer) {
            PMDL* tail = &irp->MdlAddress;
            while (*tail)
                tail = &(*tail)->Next;
            *tail = mdl;
        } else {
            irp->MdlAddress = mdl;
        }
    }
    return mdl;
}

void IoFreeMdl(PMDL mdl)
{
    if (mdl->MdlFlags & MDL_PAGES_LOCKED)
        host::ReportViolation("IoFreeMdl of an MDL whose pages are still locked");
    {
        std::lock_guard<std::mutex> hold(S().lock);
        if (S().userMappings.count(mdl))
            host::ReportViolation("IoFreeMdl of an MDL still mapped into a user process");
    }
    ExFreePoolWithTag(mdl, kMdlTag);
}

void MmBuildMdlForNonPagedPool(PMDL mdl)
{
    mdl->MdlFlags |= MDL_SOURCE_IS_NONPAGED_POOL;
    mdl->MappedSystemVa = MmGetMdlVirtualAddress(mdl);
}

void MmProbeAndLockPages(PMDL mdl, KPROCESSOR_MODE mode, LOCK_OPERATION operation)
{
    (void)mode;
    (void)operation;
    if (KeGetCurrentIrql() > APC_LEVEL)
        host::ReportViolation("MmProbeAndLockPages above APC_LEVEL");
    if (mdl->MdlFlags & MDL_PAGES_LOCKED)
        host::ReportViolation("MmProbeAndLockPages of pages already locked");
    mdl->MdlFlags |= MDL_PAGES_LOCKED;
    mdl->Process = PsGetCurrentProcess();
}

void MmUnlockPages(PMDL mdl)
{
    if (!(mdl->MdlFlags & MDL_PAGES_LOCKED)) {
        host::ReportViolation("MmUnlockPages of pages that are not locked");
        return;
    }
    mdl->MdlFlags &= static_cast<CSHORT>(~(MDL_PAGES_LOCKED | MDL_MAPPED_TO_SYSTEM_VA));
}

PVOID MmGetSystemAddressForMdlSafe(PMDL mdl, ULONG priority)
{
    (void)priority;
    if (mdl->MdlFlags & (MDL_MAPPED_TO_SYSTEM_VA | MDL_SOURCE_IS_NONPAGED_POOL))
        return mdl->MappedSystemVa;
    if (!(mdl->MdlFlags & MDL_PAGES_LOCKED)) {
        host::ReportViolation("MmGetSystemAddressForMdlSafe of pages that are not locked");
        return nullptr;
    }
    mdl->MappedSystemVa = MmGetMdlVirtualAddress(mdl);
    mdl->MdlFlags |= MDL_MAPPED_TO_SYSTEM_VA;
    return mdl->MappedSystemVa;
}

PVOID MmMapLockedPagesSpecifyCache(PMDL mdl, KPROCESSOR_MODE mode, MEMORY_CACHING_TYPE cache, PVOID requested,
                                   ULONG bugCheckOnFailure, ULONG priority)
{
    (void)cache;
    (void)requested;
    (void)bugCheckOnFailure;
    if (!(mdl->MdlFlags & (MDL_PAGES_LOCKED | MDL_SOURCE_IS_NONPAGED_POOL))) {
        host::ReportViolation("MmMapLockedPagesSpecifyCache of pages that are not locked");
        return nullptr;
    }
    if (mode == KernelMode)
        return MmGetSystemAddressForMdlSafe(mdl, priority);
    if (KeGetCurrentIrql() > APC_LEVEL)
        host::ReportViolation("a user-mode mapping above APC_LEVEL");
    PEPROCESS process = PsGetCurrentProcess();
    if (process == &g_systemProcess) {
        host::ReportViolation("a user-mode mapping made outside any user process");
        return nullptr;
    }
    // The process sees whole pages: a view of part of a page would show it the rest of that page.
    PVOID start = nullptr;
    SIZE_T blockBytes = 0;
    const auto first = reinterpret_cast<ULONG_PTR>(MmGetMdlVirtualAddress(mdl));
    if (mdl->ByteOffset || !mdl->ByteCount || mdl->ByteCount % PAGE_SIZE
        || !host::PoolBlockAt(MmGetMdlVirtualAddress(mdl), &start, &blockBytes)
        || first + mdl->ByteCount
            > reinterpret_cast<ULONG_PTR>(start) + ((blockBytes + PAGE_SIZE - 1) & ~(PAGE_SIZE - 1)))
        host::ReportViolation("a user-mode mapping that is not whole pages of one pool block");
    std::lock_guard<std::mutex> hold(S().lock);
    ULONG_PTR address = first;
    if (process->is32bit) {
        address = process->nextView;
        process->nextView += (mdl->ByteCount + PAGE_SIZE - 1) & ~static_cast<ULONG_PTR>(PAGE_SIZE - 1);
    }
    if (!S().userMappings.emplace(mdl, IoState::UserMapping{process, address}).second) {
        host::ReportViolation("a second user-mode mapping of one MDL");
        return nullptr;
    }
    ++process->mappings;
    return reinterpret_cast<PVOID>(address);
}

void MmUnmapLockedPages(PVOID address, PMDL mdl)
{
    if (address == mdl->MappedSystemVa && (mdl->MdlFlags & MDL_MAPPED_TO_SYSTEM_VA)) {
        mdl->MdlFlags &= static_cast<CSHORT>(~MDL_MAPPED_TO_SYSTEM_VA);
        return;
    }
    std::lock_guard<std::mutex> hold(S().lock);
    auto it = S().userMappings.find(mdl);
    if (it == S().userMappings.end() || reinterpret_cast<ULONG_PTR>(address) != it->second.address) {
        host::ReportViolation("MmUnmapLockedPages of an address that is not mapped");
        return;
    }
    if (it->second.process != t_process)
        host::ReportViolation("MmUnmapLockedPages outside the process the pages are mapped into");
    --it->second.process->mappings;
    S().userMappings.erase(it);
}

PEPROCESS PsGetCurrentProcess()
{
    return t_process;
}

HANDLE PsGetCurrentProcessId()
{
    return reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(t_process->id));
}

// ---- version, routines, debugger

BOOLEAN PsGetVersion(PULONG major, PULONG minor, PULONG build, PUNICODE_STRING csdVersion)
{
    (void)csdVersion;
    std::lock_guard<std::mutex> hold(S().lock);
    if (major)
        *major = S().major;
    if (minor)
        *minor = S().minor;
    if (build)
        *build = 19041;
    return FALSE;
}

BOOLEAN IoIsWdmVersionAvailable(UCHAR major, UCHAR minor)
{
    return major < 6 || (major == 6 && minor <= 0x30);
}

BOOLEAN RtlIsNtDdiVersionAvailable(ULONG version)
{
    std::lock_guard<std::mutex> hold(S().lock);
    return version <= (((S().major << 8) | S().minor) << 16 | 0xFFFF);
}

PVOID MmGetSystemRoutineAddress(PUNICODE_STRING name)
{
    std::u16string text = host::Text(name);
    std::lock_guard<std::mutex> hold(S().lock);
    if (text == u"RtlIsNtDdiVersionAvailable" && S().ddiQuery)
        return reinterpret_cast<PVOID>(&RtlIsNtDdiVersionAvailable);
    return nullptr;
}

ULONG DbgPrint(PCSTR format, ...)
{
    char line[512];
    va_list arguments;
    va_start(arguments, format);
    RtlStringCchVPrintfA(reinterpret_cast<PCHAR>(line), sizeof(line), format, arguments);
    va_end(arguments);
    std::lock_guard<std::mutex> hold(S().lock);
    S().debugOutput += line;
    return 0;
}

// ---- the host's own routines

namespace host {

PDEVICE_OBJECT CreatePhysicalDevice(const PhysicalDeviceInfo& info)
{
    PDEVICE_OBJECT device = nullptr;
    if (!NT_SUCCESS(IoCreateDevice(PhysicalDriver(), 0, nullptr, FILE_DEVICE_BUS_EXTENDER,
                                   FILE_AUTOGENERATED_DEVICE_NAME, FALSE, &device)))
        return nullptr;
    HostOf(device)->physical = new PhysicalDevice{info};
    device->Flags &= ~static_cast<ULONG>(DO_DEVICE_INITIALIZING);
    return device;
}

void DeletePhysicalDevice(PDEVICE_OBJECT device)
{
    {
        std::lock_guard<std::mutex> hold(S().lock);
        for (auto it = S().interfaces.begin(); it != S().interfaces.end();)
            it = it->second.device == device ? S().interfaces.erase(it) : std::next(it);
    }
    IoDeleteDevice(device);
}

NTSTATUS CompleteByDefault(PDEVICE_OBJECT device, PIRP irp)
{
    (void)device;
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
    NTSTATUS status = irp->IoStatus.Status;
    switch (stack->MajorFunction) {
    case IRP_MJ_PNP:
        switch (stack->MinorFunction) {
        case IRP_MN_QUERY_INTERFACE:
        case IRP_MN_QUERY_DEVICE_RELATIONS:
            break;  // nothing to offer: the status stays as the sender set it
        case IRP_MN_QUERY_CAPABILITIES: {
            PDEVICE_CAPABILITIES caps = stack->Parameters.DeviceCapabilities.Capabilities;
            if (caps) {
                caps->Removable = 1;
                caps->DeviceState[PowerSystemWorking] = PowerDeviceD0;
            }
            status = STATUS_SUCCESS;
            break;
        }
        default:
            status = STATUS_SUCCESS;
            break;
        }
        break;
    case IRP_MJ_POWER:
        PoStartNextPowerIrp(irp);
        if (stack->MinorFunction == IRP_MN_SET_POWER && stack->Parameters.Power.Type == DevicePowerState)
            PoSetPowerState(device, DevicePowerState, stack->Parameters.Power.State);
        status = STATUS_SUCCESS;
        break;
    case IRP_MJ_CREATE:
    case IRP_MJ_CLOSE:
    case IRP_MJ_CLEANUP:
        status = STATUS_SUCCESS;
        break;
    default:
        status = STATUS_INVALID_DEVICE_REQUEST;
        break;
    }
    irp->IoStatus.Status = status;
    IoCompleteRequest(irp, IO_NO_INCREMENT);
    return status;
}

PDEVICE_OBJECT PhysicalDeviceOf(PDEVICE_OBJECT device)
{
    std::lock_guard<std::mutex> hold(S().lock);
    while (device && !HostOf(device)->physical)
        device = HostOf(device)->lower;
    return device;
}

namespace {

struct DriverHost
{
    DRIVER_OBJECT driver;
    DRIVER_EXTENSION extension;
    UNICODE_STRING registryPath;
    WCHAR registryText[200];
    WCHAR nameText[80];
};

}  // namespace

PDRIVER_OBJECT CreateDriverObject(PCWSTR serviceName)
{
    auto* host = static_cast<DriverHost*>(ExAllocatePoolWithTag(NonPagedPoolNx, sizeof(DriverHost), kDriverTag));
    if (!host)
        return nullptr;
    std::memset(host, 0, sizeof(DriverHost));
    PDRIVER_OBJECT driver = &host->driver;
    driver->Type = 4;
    driver->Size = sizeof(DRIVER_OBJECT);
    driver->DriverExtension = &host->extension;
    host->extension.DriverObject = driver;
    for (auto& entry : driver->MajorFunction)
        entry = InvalidRequest;
    RtlStringCchPrintfW(host->registryText, ARRAYSIZE(host->registryText),
                        L"\\Registry\\Machine\\SYSTEM\\CurrentControlSet\\Services\\%s", serviceName);
    RtlInitUnicodeString(&host->registryPath, host->registryText);
    RtlStringCchPrintfW(host->nameText, ARRAYSIZE(host->nameText), L"\\Driver\\%s", serviceName);
    RtlInitUnicodeString(&driver->DriverName, host->nameText);
    HANDLE key;
    if (NT_SUCCESS(CreateRegistryPath(Text(&host->registryPath), &key)))
        ZwClose(key);
    return driver;
}

PUNICODE_STRING DriverRegistryPath(PDRIVER_OBJECT driver)
{
    return &reinterpret_cast<DriverHost*>(driver)->registryPath;
}

void DeleteDriverObject(PDRIVER_OBJECT driver)
{
    if (driver->DeviceObject)
        ReportViolation("a driver object deleted while it still has device objects");
    ExFreePoolWithTag(driver, kDriverTag);
}

PFILE_OBJECT CreateFileObject(PDEVICE_OBJECT device, PCWSTR fileName)
{
    size_t length = Length(fileName);
    auto* file = static_cast<PFILE_OBJECT>(
        ExAllocatePoolWithTag(NonPagedPoolNx, sizeof(FILE_OBJECT) + (length + 1) * 2, kFileObjectTag));
    if (!file)
        return nullptr;
    std::memset(file, 0, sizeof(FILE_OBJECT));
    file->Type = 5;
    file->Size = sizeof(FILE_OBJECT);
    file->DeviceObject = device;
    auto* text = reinterpret_cast<PWSTR>(file + 1);
    std::memcpy(text, fileName, (length + 1) * 2);
    file->FileName.Buffer = text;
    file->FileName.Length = static_cast<USHORT>(length * 2);
    file->FileName.MaximumLength = static_cast<USHORT>(length * 2 + 2);
    return file;
}

void DeleteFileObject(PFILE_OBJECT file)
{
    ExFreePoolWithTag(file, kFileObjectTag);
}

NTSTATUS SendIrpAndWait(PDEVICE_OBJECT device, const std::function<void(PIO_STACK_LOCATION)>& fill,
                        NTSTATUS initialStatus, ULONG_PTR* information, PFILE_OBJECT file)
{
    PDEVICE_OBJECT top = IoGetAttachedDeviceReference(device);
    PIRP irp = IoAllocateIrp(static_cast<CCHAR>(top->StackSize + 1), FALSE);
    if (!irp) {
        ObDereferenceObject(top);
        return STATUS_INSUFFICIENT_RESOURCES;
    }
    KEVENT done;
    KeInitializeEvent(&done, NotificationEvent, FALSE);
    irp->IoStatus.Status = initialStatus;
    irp->Tail.Overlay.OriginalFileObject = file;
    IoSetNextIrpStackLocation(irp);
    IoSetCompletionRoutine(irp, SignalEventCompletion, &done, TRUE, TRUE, TRUE);
    PIO_STACK_LOCATION next = IoGetNextIrpStackLocation(irp);
    next->FileObject = file;
    fill(next);
    IoCallDriver(top, irp);
    KeWaitForSingleObject(&done, Executive, KernelMode, FALSE, nullptr);
    NTSTATUS status = irp->IoStatus.Status;
    if (information)
        *information = irp->IoStatus.Information;
    IoFreeIrp(irp);
    ObDereferenceObject(top);
    return status;
}

PDEVICE_OBJECT InterfaceDevice(const std::u16string& link, bool* enabled)
{
    std::lock_guard<std::mutex> hold(S().lock);
    auto it = S().interfaces.find(Upcase(link));
    if (it == S().interfaces.end())
        return nullptr;
    *enabled = it->second.state.enabled;
    return it->second.device;
}

void FailDeviceInterfaceRegistration(const GUID& interfaceClass, NTSTATUS status)
{
    std::lock_guard<std::mutex> hold(S().lock);
    S().failingInterfaceClass = interfaceClass;
    S().interfaceRegistrationFailure = status;
}

std::vector<InterfaceState> DeviceInterfaces(const GUID& interfaceClass)
{
    std::lock_guard<std::mutex> hold(S().lock);
    std::vector<InterfaceState> states;
    for (const auto& entry : S().interfaces)
        if (entry.second.interfaceClass == interfaceClass)
            states.push_back(entry.second.state);
    return states;
}

std::u16string GuidText(const GUID& g)
{
    char text[40];
    std::snprintf(text, sizeof(text), "{%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}", g.Data1, g.Data2, g.Data3,
                  g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return Text(text);
}

UserProcess::UserProcess(bool is32bit) : m_process(new _KPROCESS{0, 0, is32bit, kFirst32bitView})
{
    {
        std::lock_guard<std::mutex> hold(S().lock);
        m_process->id = S().nextProcessId += 4;
    }
    // A driver may keep the process referenced past its end.
    RegisterObject(m_process, *PsProcessType, [](PVOID object) { delete static_cast<PEPROCESS>(object); });
}

UserProcess::~UserProcess()
{
    End();
}

void UserProcess::End()
{
    if (m_ended)
        return;
    m_ended = true;
    RunDownProcess(m_process);
    size_t left = 0;
    {
        std::lock_guard<std::mutex> hold(S().lock);
        left = m_process->mappings;
        for (auto it = S().userMappings.begin(); it != S().userMappings.end();)
            it = it->second.process == m_process ? S().userMappings.erase(it) : std::next(it);
        m_process->mappings = 0;
    }
    if (left)
        ReportViolation("a user process ended with " + std::to_string(left) + " driver mapping(s) left in it");
    ObDereferenceObject(m_process);
}

bool UserProcess::Is32bit() const
{
    return m_process->is32bit;
}

PVOID UserProcess::Resolve(ULONG_PTR address, size_t bytes) const
{
    std::lock_guard<std::mutex> hold(S().lock);
    for (const auto& entry : S().userMappings) {
        if (entry.second.process != m_process)
            continue;
        const ULONG_PTR start = entry.second.address;
        const ULONG_PTR length = entry.first->ByteCount;
        if (address >= start && address - start <= length && bytes <= length - (address - start))
            return static_cast<PUCHAR>(MmGetMdlVirtualAddress(entry.first)) + (address - start);
    }
    return nullptr;
}

HANDLE UserProcess::CreateEvent(EVENT_TYPE type, ACCESS_MASK granted)
{
    auto* event = static_cast<PKEVENT>(ExAllocatePoolWithTag(NonPagedPoolNx, sizeof(KEVENT), 'tnvE'));
    if (!event)
        return nullptr;
    KeInitializeEvent(event, type, FALSE);
    RegisterObject(event, *ExEventObjectType, [](PVOID object) { ExFreePoolWithTag(object, 'tnvE'); });
    return CreateProcessHandle(m_process, event, granted);
}

PVOID UserProcess::ObjectOf(HANDLE handle) const
{
    KAPC_STATE state;
    KeStackAttachProcess(m_process, &state);
    PVOID object = ObjectFromHandle(handle, nullptr);
    KeUnstackDetachProcess(&state);
    return object;
}

NTSTATUS UserProcess::CloseHandle(HANDLE handle)
{
    KAPC_STATE state;
    KeStackAttachProcess(m_process, &state);
    NTSTATUS status = ZwClose(handle);
    KeUnstackDetachProcess(&state);
    return status;
}

PEPROCESS SystemProcess()
{
    return &g_systemProcess;
}

size_t UserProcess::MappingCount() const
{
    std::lock_guard<std::mutex> hold(S().lock);
    return m_process->mappings;
}

ProcessScope::ProcessScope(const UserProcess& process) : m_previous(t_process)
{
    t_process = process.Process();
}

ProcessScope::~ProcessScope()
{
    t_process = m_previous;
}

}  // namespace host

void KeStackAttachProcess(PEPROCESS process, PKAPC_STATE state)
{
    state->Process = t_process;
    t_process = process;
}

void KeUnstackDetachProcess(PKAPC_STATE state)
{
    t_process = state->Process;
}

BOOLEAN IoIs32bitProcess(PIRP irp)
{
    PEPROCESS process = irp ? host::RequestorProcess(irp) : nullptr;
    if (!process)
        process = t_process;
    return process->is32bit ? TRUE : FALSE;
}

namespace host {

void SetSystemVersion(ULONG major, ULONG minor, bool ddiQueryAvailable)
{
    std::lock_guard<std::mutex> hold(S().lock);
    S().major = major;
    S().minor = minor;
    S().ddiQuery = ddiQueryAvailable;
}

std::string TakeDebugOutput()
{
    std::lock_guard<std::mutex> hold(S().lock);
    std::string out;
    out.swap(S().debugOutput);
    return out;
}

}  // namespace host
