// The adapter-side port-class pieces: registry key objects and device properties.
#include "driver/host/PortClass.h"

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
        ULONG type = keyType == DriverRegistryKey     ? PLUGPLAY_REGKEY_DRIVER
                     : keyType == HwProfileRegistryKey ? PLUGPLAY_REGKEY_DEVICE | PLUGPLAY_REGKEY_CURRENT_HWPROFILE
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
