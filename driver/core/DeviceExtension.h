// The driver's part of its adapter device object's extension (after port class's part), and the accessor the
// objects below the driver entry reach it through.
#pragma once

#include "driver/core/EndpointNames.h"
#include "driver/host/Kernel.h"
#include "driver/host/PortClass.h"
#include "driver/host/Rtl.h"

// Set by AddDevice when it initialises the driver's part; a device object of another driver lacks it.
inline constexpr ULONG kDriverExtensionSignature = 'XVLK';  // "KLVX"

class IAudioHal;

// A private device interface of the device: its link once registered, and whether it is enabled.
struct PrivateInterface
{
    BOOLEAN Registered;
    UNICODE_STRING Link;
    BOOLEAN Enabled;
};

struct DriverDeviceExtension
{
    ULONG Signature;
    IAudioHal* Adapter;                     // with a reference once the start succeeded; null before
    PDEVICE_OBJECT FunctionalDeviceObject;  // no reference
    PDEVICE_OBJECT LowerDeviceObject;       // referenced until removal
    PDEVICE_OBJECT PhysicalDeviceObject;
    // The next number of each endpoint type's name, zeroed only when the device is added.
    UCHAR RenderNameCounters[kEndpointNameCounters];
    UCHAR CaptureNameCounters[kEndpointNameCounters];
    PrivateInterface AsioInterface;
    PrivateInterface EnumInterface;
    KMUTEX ExtensionMutex;  // level 0; the wave miniport holds it while it tears down
};

// Initialises the driver's part of a device object created with DriverExtensionSize() bytes of extension.
void InitializeDriverExtension(PDEVICE_OBJECT deviceObject);
// The extension size the adapter's device object is created with.
constexpr ULONG DriverExtensionSize()
{
    return PORT_CLASS_DEVICE_EXTENSION_SIZE + sizeof(DriverDeviceExtension);
}
// The driver's part of deviceObject's extension; null for a null device, one without an extension, one whose
// extension is too small or not initialised by this driver.
DriverDeviceExtension* GetDriverExtension(PDEVICE_OBJECT deviceObject);
// The extension mutex, or null as GetDriverExtension.
PKMUTEX GetExtensionMutex(PDEVICE_OBJECT deviceObject);
