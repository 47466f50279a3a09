// The port-class library's adapter-side pieces: the power-management interface, registry keys and device
// properties of an adapter's device object.
#pragma once

#include "driver/host/Io.h"
#include "driver/host/Registry.h"
#include "driver/host/Unknown.h"

inline constexpr GUID IID_IAdapterPowerManagement = {0x793417D0, 0x35FE, 0x11D1, {0xAD, 0x08, 0x00, 0xA0, 0xC9, 0x0A, 0xB1, 0xB0}};
inline constexpr GUID IID_IRegistryKey = {0xE8DA4302, 0xF304, 0x11D0, {0x95, 0x8B, 0x00, 0xC0, 0x4F, 0xB9, 0x25, 0xD3}};

// The adapter's power callbacks; port class calls them at PASSIVE_LEVEL.
class IAdapterPowerManagement : public IUnknown
{
public:
    virtual void PowerChangeState(POWER_STATE newState) = 0;
    virtual NTSTATUS QueryPowerChangeState(POWER_STATE newStateQuery) = 0;
    virtual NTSTATUS QueryDeviceCapabilities(PDEVICE_CAPABILITIES capabilities) = 0;

protected:
    ~IAdapterPowerManagement() = default;
};
typedef IAdapterPowerManagement* PADAPTERPOWERMANAGEMENT;

// The adapter's resources; the driver passes the list on without reading it.
class IResourceList;
typedef IResourceList* PRESOURCELIST;

typedef enum {
    GeneralRegistryKey,
    DeviceRegistryKey,
    DriverRegistryKey,
    HwProfileRegistryKey,
    DeviceInterfaceRegistryKey
} REGISTRY_KEY_TYPE;

class IRegistryKey : public IUnknown
{
public:
    virtual NTSTATUS QueryKey(KEY_INFORMATION_CLASS infoClass, PVOID information, ULONG length, PULONG resultLength) = 0;
    virtual NTSTATUS EnumerateKey(ULONG index, KEY_INFORMATION_CLASS infoClass, PVOID information, ULONG length,
                                  PULONG resultLength) = 0;
    virtual NTSTATUS QueryValueKey(PUNICODE_STRING valueName, KEY_VALUE_INFORMATION_CLASS infoClass, PVOID information,
                                   ULONG length, PULONG resultLength) = 0;
    virtual NTSTATUS EnumerateValueKey(ULONG index, KEY_VALUE_INFORMATION_CLASS infoClass, PVOID information,
                                       ULONG length, PULONG resultLength) = 0;
    virtual NTSTATUS SetValueKey(PUNICODE_STRING valueName, ULONG type, PVOID data, ULONG dataSize) = 0;
    // Not served by the host (STATUS_NOT_IMPLEMENTED); the driver reads values one by one.
    virtual NTSTATUS QueryRegistryValues(PVOID queryTable, PVOID context) = 0;
    virtual NTSTATUS NewSubKey(IRegistryKey** subKey, PUNKNOWN outer, ACCESS_MASK access, PUNICODE_STRING subKeyName,
                               ULONG createOptions, PULONG disposition) = 0;
    virtual NTSTATUS DeleteKey() = 0;

protected:
    ~IRegistryKey() = default;
};
typedef IRegistryKey* PREGISTRYKEY;

// ---- adapter drivers

// The first bytes of an adapter device object's extension belong to port class.
#define PORT_CLASS_DEVICE_EXTENSION_SIZE (64 * sizeof(ULONG_PTR))

typedef NTSTATUS (*PCPFNSTARTDEVICE)(PDEVICE_OBJECT DeviceObject, PIRP Irp, PRESOURCELIST ResourceList);

// Makes port class the driver's dispatcher for every major function and keeps the AddDevice routine.
NTSTATUS PcInitializeAdapterDriver(PDRIVER_OBJECT driverObject, PUNICODE_STRING registryPath,
                                   PDRIVER_ADD_DEVICE addDevice);
// Creates the adapter's device object (extension of at least PORT_CLASS_DEVICE_EXTENSION_SIZE bytes, zeroed)
// and attaches it to the physical device's stack; startDevice runs when the start request comes.
NTSTATUS PcAddAdapterDevice(PDRIVER_OBJECT driverObject, PDEVICE_OBJECT physicalDeviceObject,
                            PCPFNSTARTDEVICE startDevice, ULONG maxObjects, ULONG deviceExtensionSize);
// Port class's handling of every request: PnP start, stop and removal, power through the registered adapter
// power interface, opens of registered subdevices; the rest goes down the stack.
NTSTATUS PcDispatchIrp(PDEVICE_OBJECT deviceObject, PIRP irp);
NTSTATUS PcCompleteIrp(PDEVICE_OBJECT deviceObject, PIRP irp, NTSTATUS status);
// Keeps a reference on the adapter's IAdapterPowerManagement face until the device is removed.
NTSTATUS PcRegisterAdapterPowerManagement(PUNKNOWN unknown, PVOID deviceObject);
// Names a port as a subdevice (a reference is held until removal); at most maxObjects of them.
NTSTATUS PcRegisterSubdevice(PDEVICE_OBJECT deviceObject, PCWSTR name, PUNKNOWN unknown);
NTSTATUS PcRegisterPhysicalConnection(PDEVICE_OBJECT deviceObject, PUNKNOWN fromUnknown, ULONG fromPin,
                                      PUNKNOWN toUnknown, ULONG toPin);

// ---- service groups

inline constexpr GUID IID_IServiceSink = {0x22C6AC64, 0x851B, 0x11D0, {0x9A, 0x7F, 0x00, 0xAA, 0x00, 0x38, 0xAC, 0xFE}};
inline constexpr GUID IID_IServiceGroup = {0x22C6AC65, 0x851B, 0x11D0, {0x9A, 0x7F, 0x00, 0xAA, 0x00, 0x38, 0xAC, 0xFE}};

class IServiceSink : public IUnknown
{
public:
    // Called at DISPATCH_LEVEL from the group's DPC.
    virtual void RequestService() = 0;

protected:
    ~IServiceSink() = default;
};
typedef IServiceSink* PSERVICESINK;

// A set of sinks served together; requesting service on the group serves every member from a DPC.
class IServiceGroup : public IServiceSink
{
public:
    virtual NTSTATUS AddMember(PSERVICESINK sink) = 0;
    virtual void RemoveMember(PSERVICESINK sink) = 0;
    virtual void SupportDelayedService() = 0;
    // A negative time is relative (100 ns units), as for timers.
    virtual void RequestDelayedService(ULONGLONG delay) = 0;
    virtual void CancelDelayedService() = 0;

protected:
    ~IServiceGroup() = default;
};
typedef IServiceGroup* PSERVICEGROUP;

NTSTATUS PcNewServiceGroup(PSERVICEGROUP* serviceGroup, PUNKNOWN outer);

namespace host {

struct PhysicalConnection
{
    PUNKNOWN from;
    ULONG fromPin;
    PUNKNOWN to;
    ULONG toPin;
};

// What port class keeps for an adapter device object (tests look at it).
std::vector<std::u16string> PortClassSubdevices(PDEVICE_OBJECT deviceObject);
std::vector<PhysicalConnection> PortClassConnections(PDEVICE_OBJECT deviceObject);
DEVICE_POWER_STATE PortClassPowerState(PDEVICE_OBJECT deviceObject);

}  // namespace host

// GeneralRegistryKey opens attributes' key; the others open the device's key of that kind (the device object
// is the adapter's functional device object; its physical device object is found below it).
NTSTATUS PcNewRegistryKey(PREGISTRYKEY* key, PUNKNOWN outer, ULONG keyType, ACCESS_MASK access, PVOID deviceObject,
                          PVOID subDevice, POBJECT_ATTRIBUTES attributes, ULONG createOptions, PULONG disposition);
// IoGetDeviceProperty on the physical device object below the adapter's device object.
NTSTATUS PcGetDeviceProperty(PVOID deviceObject, DEVICE_REGISTRY_PROPERTY property, ULONG bufferLength,
                             PVOID propertyBuffer, PULONG resultLength);
