// Puts a simulated USB device into the host's device stack: a physical device object whose internal
// device-control requests go to a CSimUsbDevice and whose query-interface request hands out its USBDI bus
// interface, so that a driver attached above it talks to the device through IRPs as it would to the bus.
#pragma once

#include "driver/host/Kernel.h"
#include "driver/host/usb/SimUsbDevice.h"

#include <map>
#include <mutex>

namespace host {

class CSimUsbStack
{
public:
    // info gives the physical device's identity (hardware ids, instance path, driver key); its dispatch is
    // replaced. The device must outlive the stack.
    CSimUsbStack(CSimUsbDevice& device, PhysicalDeviceInfo info = {});
    // Everything attached must have detached and no request may still be pending.
    ~CSimUsbStack();
    CSimUsbStack(const CSimUsbStack&) = delete;
    CSimUsbStack& operator=(const CSimUsbStack&) = delete;

    PDEVICE_OBJECT PhysicalDeviceObject() const { return m_pdo; }
    CSimUsbDevice& Device() const { return m_device; }

    // Virtual mode: one bus frame per millisecond of host time, stepped by a periodic host timer, so that
    // replies scripted some frames late arrive while the driver waits. Off by default (tests step frames).
    void FollowClock(bool follow);

    // Internal device-control IRPs the device has received, by I/O control code.
    ULONG RequestCount(ULONG ioControlCode) const;

private:
    static NTSTATUS Dispatch(CSimUsbStack* stack, PDEVICE_OBJECT device, PIRP irp);
    NTSTATUS InternalDeviceControl(PIRP irp);
    static VOID CancelRoutine(PDEVICE_OBJECT device, PIRP irp);
    static VOID FrameDpc(PKDPC dpc, PVOID context, PVOID argument1, PVOID argument2);

    CSimUsbDevice& m_device;
    PDEVICE_OBJECT m_pdo = nullptr;
    KTIMER m_timer;
    KDPC m_dpc;
    bool m_following = false;
    mutable std::mutex m_lock;
    std::map<ULONG, ULONG> m_requests;
};

}  // namespace host
