// The driver's part of the device extension.
#include "driver/core/DeviceExtension.h"

namespace {

DriverDeviceExtension* ExtensionOf(PDEVICE_OBJECT deviceObject)
{
    return reinterpret_cast<DriverDeviceExtension*>(static_cast<PUCHAR>(deviceObject->DeviceExtension)
                                                    + PORT_CLASS_DEVICE_EXTENSION_SIZE);
}

}  // namespace

void InitializeDriverExtension(PDEVICE_OBJECT deviceObject)
{
    DriverDeviceExtension* extension = ExtensionOf(deviceObject);
    RtlZeroMemory(extension, sizeof(*extension));
    extension->Signature = kDriverExtensionSignature;
    KeInitializeMutex(&extension->ExtensionMutex, 0);
}

DriverDeviceExtension* GetDriverExtension(PDEVICE_OBJECT deviceObject)
{
    // The object's size counts its extension.
    if (!deviceObject || !deviceObject->DeviceExtension
        || deviceObject->Size < sizeof(DEVICE_OBJECT) + DriverExtensionSize())
        return nullptr;
    DriverDeviceExtension* extension = ExtensionOf(deviceObject);
    return extension->Signature == kDriverExtensionSignature ? extension : nullptr;
}

PKMUTEX GetExtensionMutex(PDEVICE_OBJECT deviceObject)
{
    DriverDeviceExtension* extension = GetDriverExtension(deviceObject);
    return extension ? &extension->ExtensionMutex : nullptr;
}
