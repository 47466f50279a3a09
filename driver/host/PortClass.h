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

// GeneralRegistryKey opens attributes' key; the others open the device's key of that kind (the device object
// is the adapter's functional device object; its physical device object is found below it).
NTSTATUS PcNewRegistryKey(PREGISTRYKEY* key, PUNKNOWN outer, ULONG keyType, ACCESS_MASK access, PVOID deviceObject,
                          PVOID subDevice, POBJECT_ATTRIBUTES attributes, ULONG createOptions, PULONG disposition);
// IoGetDeviceProperty on the physical device object below the adapter's device object.
NTSTATUS PcGetDeviceProperty(PVOID deviceObject, DEVICE_REGISTRY_PROPERTY property, ULONG bufferLength,
                             PVOID propertyBuffer, PULONG resultLength);
