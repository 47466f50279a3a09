// IUsbDevice: the one road to the USB bus for every object of the driver (HALs, stream engines, controls),
// and the identifiers the device object and its streaming HAL share.
#pragma once

#include "driver/host/Kernel.h"
#include "driver/host/usb/Usbdi.h"

inline constexpr GUID IID_IUsbDevice = {0x4E0BFAF2, 0x66CC, 0x40AC, {0x82, 0x03, 0xC3, 0xC4, 0xD0, 0x8C, 0xD4, 0xFF}};
inline constexpr GUID IID_IUsbStreamingHal = {
    0x6A1D3C52, 0x0F4B, 0x4E27, {0x9C, 0x58, 0x31, 0xB7, 0x2E, 0x64, 0xA0, 0x19}};

// USB vendor id of the audio chip maker: device quirks compare idVendor with it.
inline constexpr USHORT ChipVendorId = 0x2E1A;

class IUsbDevice : public IUnknown
{
public:
    // Borrowed: the whole first configuration descriptor, as many bytes as the device returned.
    virtual PUSB_CONFIGURATION_DESCRIPTOR GetConfigurationDescriptor() = 0;
    virtual USBD_CONFIGURATION_HANDLE GetConfigurationHandle() = 0;
    virtual UCHAR GetControlInterfaceNumber() = 0;
    virtual NTSTATUS SetDeviceReady(BOOLEAN ready) = 0;
    // Callable at DISPATCH_LEVEL.
    virtual NTSTATUS CallLowerDriver(PIRP irp) = 0;
    // Blocks at PASSIVE_LEVEL until the URB completes; one that takes longer than 500 ms is cancelled.
    virtual NTSTATUS SubmitUrb(PURB urb) = 0;
    // The current 1 ms frame number (0 when the bus cannot tell); callable at DISPATCH_LEVEL.
    virtual NTSTATUS QueryBusTime(PULONG frameNumber) = 0;
    // An IRP with one location for the device object and the rest for the stack below; DISPATCH_LEVEL.
    virtual PIRP AllocateIrp() = 0;
    virtual NTSTATUS FreeIrp(PIRP irp) = 0;
    virtual BOOLEAN IsHighSpeed() = 0;
    // Recovers the port after a failed transfer; TRUE when the device is gone. PASSIVE_LEVEL.
    virtual BOOLEAN ResetPort() = 0;
    // Makes the device leave and come back as a new device (once per object); TRUE when it is gone.
    virtual BOOLEAN CyclePort() = 0;
    virtual PDEVICE_OBJECT GetLowerDeviceObject() = 0;
    virtual LONG IncrementIoCount() = 0;
    virtual LONG DecrementIoCount() = 0;
    // Creates the streaming HAL for the device's audio class; called once from BuildDevice.
    virtual NTSTATUS CreateHal() = 0;

protected:
    ~IUsbDevice() = default;
};
typedef IUsbDevice* PUSBDEVICE;

// The streaming-interface HAL's own face; the device object hands it out for IID_IUsbStreamingHal. Its
// operations belong to the streaming-interface layer.
class IUsbStreamingHal : public IUnknown
{
public:
    // Re-installs the endpoints whose output-terminal type changed; entityId names what asked for it (most HALs
    // do not use it).
    virtual NTSTATUS ReinstallChangedEndpoints(ULONG entityId) = 0;
    // The HAL's callback object (borrowed); STATUS_UNSUCCESSFUL for a null out pointer.
    virtual NTSTATUS GetCallbackObject(PVOID* callbackObject) = 0;
    // descriptor: the AudioControl interface descriptor; length: what remains of the configuration from there.
    virtual NTSTATUS ParseControlDescriptors(PUCHAR descriptor, ULONG length) = 0;
    // descriptor: the first AudioStreaming interface descriptor.
    virtual NTSTATUS ParseStreamingInterface(PUSB_CONFIGURATION_DESCRIPTOR configuration,
                                             PUSB_INTERFACE_DESCRIPTOR descriptor, ULONG length) = 0;
    virtual NTSTATUS RestoreDeviceRegisters() = 0;

protected:
    ~IUsbStreamingHal() = default;
};
