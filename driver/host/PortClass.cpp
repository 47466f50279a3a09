// The adapter-side port-class pieces: registry key objects and device properties.
#include "driver/host/PortClass.h"

#include "driver/host/Rtl.h"
#include "driver/host/ks/KsPort.h"

#include <new>
#include <vector>

namespace {

const ULONG kKeyTag = 'yeKP';

class CRegistryKey : public IRegistryKey, public CUnknown
{
public:
    CRegistryKey(PUNKNOWN outer, HANDLE key) : CUnknown(outer), m_key(key) {}
    ~CRegistryKey() override
    {
        if (m_key)
            ZwClose(m_key);
    }

    DECLARE_STD_UNKNOWN()

    NTSTATUS QueryKey(KEY_INFORMATION_CLASS infoClass, PVOID information, ULONG length, PULONG resultLength) override
    {
        return ZwQueryKey(m_key, infoClass, information, length, resultLength);
    }
    NTSTATUS EnumerateKey(ULONG index, KEY_INFORMATION_CLASS infoClass, PVOID information, ULONG length,
                          PULONG resultLength) override
    {
        return ZwEnumerateKey(m_key, index, infoClass, information, length, resultLength);
    }
    NTSTATUS QueryValueKey(PUNICODE_STRING valueName, KEY_VALUE_INFORMATION_CLASS infoClass, PVOID information,
                           ULONG length, PULONG resultLength) override
    {
        return ZwQueryValueKey(m_key, valueName, infoClass, information, length, resultLength);
    }
    NTSTATUS EnumerateValueKey(ULONG index, KEY_VALUE_INFORMATION_CLASS infoClass, PVOID information, ULONG length,
                               PULONG resultLength) override
    {
        return ZwEnumerateValueKey(m_key, index, infoClass, information, length, resultLength);
    }
    NTSTATUS SetValueKey(PUNICODE_STRING valueName, ULONG type, PVOID data, ULONG dataSize) override
    {
        return ZwSetValueKey(m_key, valueName, 0, type, data, dataSize);
    }
    NTSTATUS QueryRegistryValues(PVOID, PVOID) override { return STATUS_NOT_IMPLEMENTED; }
    NTSTATUS NewSubKey(IRegistryKey** subKey, PUNKNOWN outer, ACCESS_MASK access, PUNICODE_STRING subKeyName,
                       ULONG createOptions, PULONG disposition) override
    {
        OBJECT_ATTRIBUTES attributes;
        InitializeObjectAttributes(&attributes, subKeyName, OBJ_CASE_INSENSITIVE | OBJ_KERNEL_HANDLE, m_key, nullptr);
        return PcNewRegistryKey(subKey, outer, GeneralRegistryKey, access, nullptr, nullptr, &attributes, createOptions,
                                disposition);
    }
    NTSTATUS DeleteKey() override { return ZwDeleteKey(m_key); }

private:
    HANDLE m_key;
};

NTSTATUS CRegistryKey::NonDelegatingQueryInterface(REFIID iid, PVOID* object)
{
    if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IRegistryKey))
        return AnswerQuery(static_cast<IRegistryKey*>(this), object);
    return CUnknown::NonDelegatingQueryInterface(iid, object);
}

PDEVICE_OBJECT PhysicalBelow(PVOID deviceObject)
{
    return deviceObject ? host::PhysicalDeviceOf(static_cast<PDEVICE_OBJECT>(deviceObject)) : nullptr;
}

}  // namespace

NTSTATUS PcNewRegistryKey(PREGISTRYKEY* key, PUNKNOWN outer, ULONG keyType, ACCESS_MASK access, PVOID deviceObject,
                          PVOID subDevice, POBJECT_ATTRIBUTES attributes, ULONG createOptions, PULONG disposition)
{
    (void)subDevice;
    host::CheckPageable("PcNewRegistryKey");
    if (!key)
        return STATUS_INVALID_PARAMETER;
    *key = nullptr;
    HANDLE handle = nullptr;
    NTSTATUS status;
    if (keyType == GeneralRegistryKey) {
        status = ZwCreateKey(&handle, access, attributes, 0, nullptr, createOptions, disposition);
    } else {
        PDEVICE_OBJECT physical = PhysicalBelow(deviceObject);
        if (!physical)
            return STATUS_INVALID_PARAMETER;
        ULONG type = keyType == DriverRegistryKey ? PLUGPLAY_REGKEY_DRIVER
            : keyType == HwProfileRegistryKey     ? PLUGPLAY_REGKEY_DEVICE | PLUGPLAY_REGKEY_CURRENT_HWPROFILE
                                                  : PLUGPLAY_REGKEY_DEVICE;
        status = IoOpenDeviceRegistryKey(physical, type, access, &handle);
    }
    if (!NT_SUCCESS(status))
        return status;
    auto* object = new (PagedPool, kKeyTag) CRegistryKey(outer, handle);
    if (!object) {
        ZwClose(handle);
        return STATUS_INSUFFICIENT_RESOURCES;
    }
    *key = object;
    object->AddRef();
    return STATUS_SUCCESS;
}

NTSTATUS PcGetDeviceProperty(PVOID deviceObject, DEVICE_REGISTRY_PROPERTY property, ULONG bufferLength,
                             PVOID propertyBuffer, PULONG resultLength)
{
    PDEVICE_OBJECT physical = PhysicalBelow(deviceObject);
    if (!physical)
        return STATUS_INVALID_PARAMETER;
    return IoGetDeviceProperty(physical, property, bufferLength, propertyBuffer, resultLength);
}

// ---- adapter drivers

namespace {

const ULONG kPortClassMagic = 0x53414C43;  // "CLAS"
const ULONG kServiceGroupTag = 'GvSP';

struct Subdevice
{
    std::u16string name;
    PUNKNOWN port;
};

// Port class's record of an adapter device object; the extension's first slot points to it.
struct PortClassDevice
{
    ULONG magic = kPortClassMagic;
    PDEVICE_OBJECT lower = nullptr;
    PCPFNSTARTDEVICE start = nullptr;
    ULONG maxObjects = 0;
    IAdapterPowerManagement* power = nullptr;
    DEVICE_POWER_STATE state = PowerDeviceD0;
    std::vector<Subdevice> subdevices;
    std::vector<host::PhysicalConnection> connections;
    NTSTATUS connectionFailure = STATUS_SUCCESS;
};

PortClassDevice* PortClassOf(PVOID deviceObject)
{
    auto* device = static_cast<PDEVICE_OBJECT>(deviceObject);
    if (!device || !device->DeviceExtension)
        return nullptr;
    auto* record = *static_cast<PortClassDevice**>(device->DeviceExtension);
    return record && record->magic == kPortClassMagic ? record : nullptr;
}

NTSTATUS SignalForward(PDEVICE_OBJECT, PIRP, PVOID context)
{
    KeSetEvent(static_cast<PKEVENT>(context), IO_NO_INCREMENT, FALSE);
    return STATUS_MORE_PROCESSING_REQUIRED;
}

// Sends the request down and waits for the lower drivers to finish with it.
NTSTATUS ForwardAndWait(PortClassDevice* record, PIRP irp)
{
    KEVENT done;
    KeInitializeEvent(&done, NotificationEvent, FALSE);
    IoCopyCurrentIrpStackLocationToNext(irp);
    IoSetCompletionRoutine(irp, SignalForward, &done, TRUE, TRUE, TRUE);
    if (IoCallDriver(record->lower, irp) == STATUS_PENDING)
        KeWaitForSingleObject(&done, Executive, KernelMode, FALSE, nullptr);
    return irp->IoStatus.Status;
}

NTSTATUS PassDown(PortClassDevice* record, PIRP irp)
{
    IoSkipCurrentIrpStackLocation(irp);
    return IoCallDriver(record->lower, irp);
}

void ReleaseAdapterObjects(PortClassDevice* record)
{
    for (Subdevice& subdevice : record->subdevices) {
        host::ReleasePortMiniport(subdevice.port);
        subdevice.port->Release();
    }
    record->subdevices.clear();
    record->connections.clear();
    if (record->power)
        record->power->Release();
    record->power = nullptr;
}

NTSTATUS CompleteWith(PIRP irp, NTSTATUS status)
{
    irp->IoStatus.Status = status;
    IoCompleteRequest(irp, IO_NO_INCREMENT);
    return status;
}

NTSTATUS DispatchPnp(PDEVICE_OBJECT deviceObject, PortClassDevice* record, PIRP irp)
{
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
    switch (stack->MinorFunction) {
    case IRP_MN_START_DEVICE: {
        NTSTATUS status = ForwardAndWait(record, irp);
        if (NT_SUCCESS(status))
            status = record->start(deviceObject, irp, nullptr);
        return CompleteWith(irp, status);
    }
    case IRP_MN_REMOVE_DEVICE: {
        ReleaseAdapterObjects(record);
        irp->IoStatus.Status = STATUS_SUCCESS;
        PDEVICE_OBJECT lower = record->lower;
        NTSTATUS status = PassDown(record, irp);
        IoDetachDevice(lower);
        *static_cast<PortClassDevice**>(deviceObject->DeviceExtension) = nullptr;
        record->~PortClassDevice();
        IoDeleteDevice(deviceObject);
        return status;
    }
    case IRP_MN_SURPRISE_REMOVAL:
    case IRP_MN_STOP_DEVICE:
    case IRP_MN_QUERY_REMOVE_DEVICE:
    case IRP_MN_QUERY_STOP_DEVICE:
    case IRP_MN_CANCEL_REMOVE_DEVICE:
    case IRP_MN_CANCEL_STOP_DEVICE:
        irp->IoStatus.Status = STATUS_SUCCESS;
        return PassDown(record, irp);
    default:
        return PassDown(record, irp);
    }
}

NTSTATUS DispatchPower(PortClassDevice* record, PDEVICE_OBJECT deviceObject, PIRP irp)
{
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
    if (stack->Parameters.Power.Type == DevicePowerState) {
        if (stack->MinorFunction == IRP_MN_QUERY_POWER && record->power) {
            NTSTATUS status = record->power->QueryPowerChangeState(stack->Parameters.Power.State);
            if (!NT_SUCCESS(status)) {
                PoStartNextPowerIrp(irp);
                return CompleteWith(irp, status);
            }
        } else if (stack->MinorFunction == IRP_MN_SET_POWER) {
            if (record->power)
                record->power->PowerChangeState(stack->Parameters.Power.State);
            record->state = stack->Parameters.Power.State.DeviceState;
            PoSetPowerState(deviceObject, DevicePowerState, stack->Parameters.Power.State);
        }
        irp->IoStatus.Status = STATUS_SUCCESS;
    }
    PoStartNextPowerIrp(irp);
    return PassDown(record, irp);
}

// An open of a subdevice binds the file object to the port's filter; one relative to a filter's file object
// creates a pin on it.
NTSTATUS DispatchCreate(PDEVICE_OBJECT deviceObject, PortClassDevice* record, PIRP irp)
{
    PFILE_OBJECT file = IoGetCurrentIrpStackLocation(irp)->FileObject;
    if (file && file->RelatedFileObject && host::ks::IsKsFile(file->RelatedFileObject))
        return CompleteWith(irp, host::ks::CreatePin(file));
    std::u16string name = file ? host::Text(&file->FileName) : std::u16string();
    if (!name.empty() && name[0] == u'\\')
        name.erase(0, 1);
    for (const Subdevice& subdevice : record->subdevices) {
        if (!host::EqualNoCase(subdevice.name, name))
            continue;
        // A subdevice that is no port (a test's stand-in) opens without a filter behind it.
        PPORT port = nullptr;
        if (!NT_SUCCESS(subdevice.port->QueryInterface(IID_IPort, reinterpret_cast<PVOID*>(&port))))
            return CompleteWith(irp, STATUS_SUCCESS);
        NTSTATUS status = host::ks::CreateFilter(deviceObject, port, file);
        port->Release();
        return CompleteWith(irp, status);
    }
    return CompleteWith(irp, STATUS_OBJECT_NAME_NOT_FOUND);
}

class CServiceGroup : public IServiceGroup, public CUnknown
{
public:
    explicit CServiceGroup(PUNKNOWN outer) : CUnknown(outer)
    {
        KeInitializeSpinLock(&m_lock);
        KeInitializeDpc(&m_dpc, ServiceDpc, this);
        KeInitializeTimer(&m_timer);
    }
    ~CServiceGroup() override
    {
        KeCancelTimer(&m_timer);
        KeRemoveQueueDpc(&m_dpc);
        KeFlushQueuedDpcs();
        for (PSERVICESINK sink : m_members)
            sink->Release();
    }

    DECLARE_STD_UNKNOWN()

    void RequestService() override { KeInsertQueueDpc(&m_dpc, nullptr, nullptr); }
    NTSTATUS AddMember(PSERVICESINK sink) override
    {
        if (!sink)
            return STATUS_INVALID_PARAMETER;
        sink->AddRef();
        KIRQL irql;
        KeAcquireSpinLock(&m_lock, &irql);
        m_members.push_back(sink);
        KeReleaseSpinLock(&m_lock, irql);
        return STATUS_SUCCESS;
    }
    void RemoveMember(PSERVICESINK sink) override
    {
        bool found = false;
        KIRQL irql;
        KeAcquireSpinLock(&m_lock, &irql);
        for (auto it = m_members.begin(); it != m_members.end(); ++it)
            if (*it == sink) {
                m_members.erase(it);
                found = true;
                break;
            }
        KeReleaseSpinLock(&m_lock, irql);
        if (found)
            sink->Release();
    }
    void SupportDelayedService() override {}
    void RequestDelayedService(ULONGLONG delay) override
    {
        LARGE_INTEGER due;
        due.QuadPart = static_cast<LONGLONG>(delay);
        KeSetTimer(&m_timer, due, &m_dpc);
    }
    void CancelDelayedService() override { KeCancelTimer(&m_timer); }

private:
    static void ServiceDpc(PKDPC, PVOID context, PVOID, PVOID)
    {
        auto* group = static_cast<CServiceGroup*>(context);
        KeAcquireSpinLockAtDpcLevel(&group->m_lock);
        std::vector<PSERVICESINK> members = group->m_members;
        KeReleaseSpinLockFromDpcLevel(&group->m_lock);
        for (PSERVICESINK sink : members)
            sink->RequestService();
    }

    KSPIN_LOCK m_lock;
    KDPC m_dpc;
    KTIMER m_timer;
    std::vector<PSERVICESINK> m_members;
};

NTSTATUS CServiceGroup::NonDelegatingQueryInterface(REFIID iid, PVOID* object)
{
    if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IServiceGroup) || IsEqualGUID(iid, IID_IServiceSink))
        return AnswerQuery(static_cast<IServiceGroup*>(this), object);
    return CUnknown::NonDelegatingQueryInterface(iid, object);
}

}  // namespace

NTSTATUS PcInitializeAdapterDriver(PDRIVER_OBJECT driverObject, PUNICODE_STRING registryPath,
                                   PDRIVER_ADD_DEVICE addDevice)
{
    (void)registryPath;
    if (!driverObject || !addDevice)
        return STATUS_INVALID_PARAMETER;
    driverObject->DriverExtension->AddDevice = addDevice;
    for (auto& entry : driverObject->MajorFunction)
        entry = PcDispatchIrp;
    return STATUS_SUCCESS;
}

NTSTATUS PcAddAdapterDevice(PDRIVER_OBJECT driverObject, PDEVICE_OBJECT physicalDeviceObject,
                            PCPFNSTARTDEVICE startDevice, ULONG maxObjects, ULONG deviceExtensionSize)
{
    host::CheckPageable("PcAddAdapterDevice");
    if (!driverObject || !physicalDeviceObject || !startDevice)
        return STATUS_INVALID_PARAMETER;
    ULONG size = deviceExtensionSize < PORT_CLASS_DEVICE_EXTENSION_SIZE
        ? static_cast<ULONG>(PORT_CLASS_DEVICE_EXTENSION_SIZE)
        : deviceExtensionSize;
    PDEVICE_OBJECT device;
    NTSTATUS status = IoCreateDevice(driverObject, size, nullptr, FILE_DEVICE_KS,
                                     FILE_AUTOGENERATED_DEVICE_NAME | FILE_DEVICE_SECURE_OPEN, FALSE, &device);
    if (!NT_SUCCESS(status))
        return status;
    // The record lives in port class's part of the extension, so a driver that fails its AddDevice after this
    // leaves nothing behind when it deletes the device object.
    static_assert(sizeof(PVOID) + sizeof(PortClassDevice) <= PORT_CLASS_DEVICE_EXTENSION_SIZE,
                  "port class's record fits its part of the extension");
    auto* record = new (static_cast<PUCHAR>(device->DeviceExtension) + sizeof(PVOID)) PortClassDevice;
    record->start = startDevice;
    record->maxObjects = maxObjects;
    *static_cast<PortClassDevice**>(device->DeviceExtension) = record;
    record->lower = IoAttachDeviceToDeviceStack(device, physicalDeviceObject);
    device->Flags |= DO_POWER_PAGABLE;
    device->Flags &= ~static_cast<ULONG>(DO_DEVICE_INITIALIZING);
    return STATUS_SUCCESS;
}

NTSTATUS PcDispatchIrp(PDEVICE_OBJECT deviceObject, PIRP irp)
{
    PortClassDevice* record = PortClassOf(deviceObject);
    if (!record)
        return CompleteWith(irp, STATUS_INVALID_DEVICE_REQUEST);
    switch (IoGetCurrentIrpStackLocation(irp)->MajorFunction) {
    case IRP_MJ_PNP:
        return DispatchPnp(deviceObject, record, irp);
    case IRP_MJ_POWER:
        return DispatchPower(record, deviceObject, irp);
    case IRP_MJ_CREATE:
        return DispatchCreate(deviceObject, record, irp);
    case IRP_MJ_CLOSE:
        host::ks::Close(IoGetCurrentIrpStackLocation(irp)->FileObject);
        return CompleteWith(irp, STATUS_SUCCESS);
    case IRP_MJ_CLEANUP:
        return CompleteWith(irp, STATUS_SUCCESS);
    case IRP_MJ_DEVICE_CONTROL:
        if (host::ks::IsKsFile(IoGetCurrentIrpStackLocation(irp)->FileObject))
            return host::ks::DispatchDeviceControl(irp);
        return CompleteWith(irp, STATUS_INVALID_DEVICE_REQUEST);
    default:
        return PassDown(record, irp);
    }
}

NTSTATUS PcCompleteIrp(PDEVICE_OBJECT deviceObject, PIRP irp, NTSTATUS status)
{
    (void)deviceObject;
    return CompleteWith(irp, status);
}

NTSTATUS PcRegisterAdapterPowerManagement(PUNKNOWN unknown, PVOID deviceObject)
{
    PortClassDevice* record = PortClassOf(deviceObject);
    if (!record || !unknown)
        return STATUS_INVALID_PARAMETER;
    IAdapterPowerManagement* power = nullptr;
    NTSTATUS status = unknown->QueryInterface(IID_IAdapterPowerManagement, reinterpret_cast<PVOID*>(&power));
    if (!NT_SUCCESS(status))
        return status;
    if (record->power)
        record->power->Release();
    record->power = power;
    return STATUS_SUCCESS;
}

NTSTATUS PcRegisterSubdevice(PDEVICE_OBJECT deviceObject, PCWSTR name, PUNKNOWN unknown)
{
    PortClassDevice* record = PortClassOf(deviceObject);
    if (!record || !name || !unknown)
        return STATUS_INVALID_PARAMETER;
    std::u16string text = host::Text(name);
    for (const Subdevice& subdevice : record->subdevices)
        if (host::EqualNoCase(subdevice.name, text))
            return STATUS_OBJECT_NAME_COLLISION;
    if (record->subdevices.size() >= record->maxObjects)
        return STATUS_INSUFFICIENT_RESOURCES;
    unknown->AddRef();
    record->subdevices.push_back(Subdevice{text, unknown});
    return STATUS_SUCCESS;
}

NTSTATUS PcRegisterPhysicalConnection(PDEVICE_OBJECT deviceObject, PUNKNOWN fromUnknown, ULONG fromPin,
                                      PUNKNOWN toUnknown, ULONG toPin)
{
    PortClassDevice* record = PortClassOf(deviceObject);
    if (!record || !fromUnknown || !toUnknown)
        return STATUS_INVALID_PARAMETER;
    if (!NT_SUCCESS(record->connectionFailure))
        return record->connectionFailure;
    bool fromKnown = false, toKnown = false;
    for (const Subdevice& subdevice : record->subdevices) {
        fromKnown = fromKnown || subdevice.port == fromUnknown;
        toKnown = toKnown || subdevice.port == toUnknown;
    }
    if (!fromKnown || !toKnown)
        return STATUS_INVALID_PARAMETER;
    record->connections.push_back(host::PhysicalConnection{fromUnknown, fromPin, toUnknown, toPin});
    return STATUS_SUCCESS;
}

NTSTATUS PcNewServiceGroup(PSERVICEGROUP* serviceGroup, PUNKNOWN outer)
{
    if (!serviceGroup)
        return STATUS_INVALID_PARAMETER;
    auto* group = new (NonPagedPoolNx, kServiceGroupTag) CServiceGroup(outer);
    *serviceGroup = group;
    if (!group)
        return STATUS_INSUFFICIENT_RESOURCES;
    group->AddRef();
    return STATUS_SUCCESS;
}

namespace host {

std::vector<std::u16string> PortClassSubdevices(PDEVICE_OBJECT deviceObject)
{
    std::vector<std::u16string> names;
    if (PortClassDevice* record = PortClassOf(deviceObject))
        for (const Subdevice& subdevice : record->subdevices)
            names.push_back(subdevice.name);
    return names;
}

std::vector<PhysicalConnection> PortClassConnections(PDEVICE_OBJECT deviceObject)
{
    PortClassDevice* record = PortClassOf(deviceObject);
    return record ? record->connections : std::vector<PhysicalConnection>();
}

void FailPhysicalConnections(PDEVICE_OBJECT deviceObject, NTSTATUS status)
{
    if (PortClassDevice* record = PortClassOf(deviceObject))
        record->connectionFailure = status;
}

NTSTATUS UnregisterSubdevice(PDEVICE_OBJECT deviceObject, PUNKNOWN unknown)
{
    PAGED_CODE();
    PortClassDevice* record = PortClassOf(deviceObject);
    if (!record || !unknown)
        return STATUS_INVALID_PARAMETER;
    for (auto it = record->subdevices.begin(); it != record->subdevices.end(); ++it) {
        if (it->port != unknown)
            continue;
        record->subdevices.erase(it);
        ReleasePortMiniport(unknown);
        unknown->Release();
        return STATUS_SUCCESS;
    }
    return STATUS_NOT_FOUND;
}

NTSTATUS UnregisterPhysicalConnection(PDEVICE_OBJECT deviceObject, PUNKNOWN fromUnknown, ULONG fromPin,
                                      PUNKNOWN toUnknown, ULONG toPin)
{
    PAGED_CODE();
    PortClassDevice* record = PortClassOf(deviceObject);
    if (!record || !fromUnknown || !toUnknown)
        return STATUS_INVALID_PARAMETER;
    for (auto it = record->connections.begin(); it != record->connections.end(); ++it) {
        if (it->from == fromUnknown && it->fromPin == fromPin && it->to == toUnknown && it->toPin == toPin) {
            record->connections.erase(it);
            return STATUS_SUCCESS;
        }
    }
    return STATUS_NOT_FOUND;
}

bool PortClassPhysicalConnection(PDEVICE_OBJECT deviceObject, PUNKNOWN port, ULONG pin, std::u16string* otherName,
                                 ULONG* otherPin)
{
    PortClassDevice* record = PortClassOf(deviceObject);
    if (!record)
        return false;
    for (const PhysicalConnection& connection : record->connections) {
        PUNKNOWN other;
        if (connection.from == port && connection.fromPin == pin) {
            other = connection.to;
            *otherPin = connection.toPin;
        } else if (connection.to == port && connection.toPin == pin) {
            other = connection.from;
            *otherPin = connection.fromPin;
        } else {
            continue;
        }
        for (const Subdevice& subdevice : record->subdevices)
            if (subdevice.port == other) {
                *otherName = subdevice.name;
                return true;
            }
    }
    return false;
}

DEVICE_POWER_STATE PortClassPowerState(PDEVICE_OBJECT deviceObject)
{
    PortClassDevice* record = PortClassOf(deviceObject);
    return record ? record->state : PowerDeviceUnspecified;
}

}  // namespace host
