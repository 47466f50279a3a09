// The plug-and-play manager's part for one driver: loads it (DriverEntry), adds a device for a physical device
// object and sends it the start, surprise-removal and removal requests, each an IRP through the device stack.
#pragma once

#include "driver/host/Io.h"
#include "driver/host/usb/SimUsbStack.h"

namespace host {

class CPnpManager
{
public:
    // driverEntry is the driver's entry point (host/ links nothing above it, so the caller hands it in).
    explicit CPnpManager(PDRIVER_INITIALIZE driverEntry, PCWSTR serviceName = L"KALVOR4210");
    // Removes a device still added and unloads the driver.
    ~CPnpManager();
    CPnpManager(const CPnpManager&) = delete;
    CPnpManager& operator=(const CPnpManager&) = delete;

    // DriverEntry with the driver object and its service key's path.
    NTSTATUS Load();
    // The driver's AddDevice on the physical device object; the device stack above it is the driver's.
    NTSTATUS AddDevice(PDEVICE_OBJECT physicalDeviceObject);
    NTSTATUS AddDevice(CSimUsbStack& stack) { return AddDevice(stack.PhysicalDeviceObject()); }
    NTSTATUS Start();
    NTSTATUS SurpriseRemove();
    // IRP_MN_REMOVE_DEVICE; the driver's device objects are gone afterwards.
    NTSTATUS Remove();
    // DriverUnload when the driver set one; the driver object goes.
    void Unload();

    PDRIVER_OBJECT Driver() const { return m_driver; }
    PDEVICE_OBJECT PhysicalDeviceObject() const { return m_pdo; }
    // The top of the device stack (the driver's device object once added); null before AddDevice.
    PDEVICE_OBJECT Top() const;

private:
    NTSTATUS SendPnp(UCHAR minorFunction);

    PDRIVER_INITIALIZE m_entry;
    PDRIVER_OBJECT m_driver = nullptr;
    PDEVICE_OBJECT m_pdo = nullptr;
    bool m_loaded = false;
    bool m_added = false;
};

}  // namespace host
