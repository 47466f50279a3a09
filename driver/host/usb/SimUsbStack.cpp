// CSimUsbStack: the simulated device's physical device object.
#include "driver/host/usb/SimUsbStack.h"

namespace host {

CSimUsbStack::CSimUsbStack(CSimUsbDevice& device, PhysicalDeviceInfo info) : m_device(device)
{
    info.dispatch = [this](PDEVICE_OBJECT pdo, PIRP irp) { return Dispatch(this, pdo, irp); };
    m_pdo = CreatePhysicalDevice(info);
    KeInitializeTimerEx(&m_timer, NotificationTimer);
    KeInitializeDpc(&m_dpc, FrameDpc, this);
}

CSimUsbStack::~CSimUsbStack()
{
    FollowClock(false);
    if (m_pdo)
        DeletePhysicalDevice(m_pdo);
}

void CSimUsbStack::FollowClock(bool follow)
{
    if (follow == m_following)
        return;
    m_following = follow;
    if (follow) {
        LARGE_INTEGER due;
        due.QuadPart = -10000;  // 1 ms, relative
        KeSetTimerEx(&m_timer, due, 1, &m_dpc);
    } else {
        KeCancelTimer(&m_timer);
        KeFlushQueuedDpcs();
    }
}

ULONG CSimUsbStack::RequestCount(ULONG ioControlCode) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    auto it = m_requests.find(ioControlCode);
    return it == m_requests.end() ? 0 : it->second;
}

VOID CSimUsbStack::FrameDpc(PKDPC dpc, PVOID context, PVOID argument1, PVOID argument2)
{
    (void)dpc;
    (void)argument1;
    (void)argument2;
    static_cast<CSimUsbStack*>(context)->m_device.AdvanceFrames(1);
}

NTSTATUS CSimUsbStack::Dispatch(CSimUsbStack* stack, PDEVICE_OBJECT device, PIRP irp)
{
    PIO_STACK_LOCATION location = IoGetCurrentIrpStackLocation(irp);
    if (location->MajorFunction == IRP_MJ_INTERNAL_DEVICE_CONTROL)
        return stack->InternalDeviceControl(irp);
    if (location->MajorFunction == IRP_MJ_PNP && location->MinorFunction == IRP_MN_QUERY_INTERFACE
        && location->Parameters.QueryInterface.InterfaceType
        && IsEqualGUID(*location->Parameters.QueryInterface.InterfaceType, USB_BUS_INTERFACE_USBDI_GUID)) {
        NTSTATUS status = stack->m_device.QueryBusInterface(location->Parameters.QueryInterface.Interface,
                                                            location->Parameters.QueryInterface.Size,
                                                            location->Parameters.QueryInterface.Version);
        // A bus that does not offer the interface leaves the request as the sender set it.
        if (status != STATUS_NOT_SUPPORTED)
            irp->IoStatus.Status = status;
        status = irp->IoStatus.Status;
        IoCompleteRequest(irp, IO_NO_INCREMENT);
        return status;
    }
    return CompleteByDefault(device, irp);
}

// Every request is marked pending before the device sees it, because the device may complete it on another
// thread before the call returns; the sender waits for the completion either way.
NTSTATUS CSimUsbStack::InternalDeviceControl(PIRP irp)
{
    PIO_STACK_LOCATION location = IoGetCurrentIrpStackLocation(irp);
    const ULONG code = location->Parameters.DeviceIoControl.IoControlCode;
    PVOID argument = location->Parameters.Others.Argument1;
    // The idle request carries its callback information as the input buffer.
    if (code == IOCTL_INTERNAL_USB_SUBMIT_IDLE_NOTIFICATION && location->Parameters.DeviceIoControl.Type3InputBuffer)
        argument = location->Parameters.DeviceIoControl.Type3InputBuffer;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        ++m_requests[code];
    }
    irp->Tail.Overlay.DriverContext[0] = this;
    irp->Tail.Overlay.DriverContext[1] = argument;
    IoMarkIrpPending(irp);
    IoSetCancelRoutine(irp, CancelRoutine);
    if (irp->Cancel && IoSetCancelRoutine(irp, nullptr)) {
        irp->IoStatus.Status = STATUS_CANCELLED;
        irp->IoStatus.Information = 0;
        IoCompleteRequest(irp, IO_NO_INCREMENT);
        return STATUS_PENDING;
    }
    // The bus completes requests at DISPATCH_LEVEL, whichever thread finishes them.
    m_device.InternalDeviceControl(code, argument, [irp](NTSTATUS status) {
        KIRQL oldIrql = KeGetCurrentIrql();
        if (oldIrql < DISPATCH_LEVEL)
            KeRaiseIrql(DISPATCH_LEVEL, &oldIrql);
        KIRQL cancelIrql;
        IoAcquireCancelSpinLock(&cancelIrql);
        IoSetCancelRoutine(irp, nullptr);
        IoReleaseCancelSpinLock(cancelIrql);
        irp->IoStatus.Status = status;
        irp->IoStatus.Information = 0;
        IoCompleteRequest(irp, IO_NO_INCREMENT);
        if (oldIrql < DISPATCH_LEVEL)
            KeLowerIrql(oldIrql);
    });
    return STATUS_PENDING;
}

// Runs with the cancel spin lock held; what it needs of the IRP is read before the lock goes, since the IRP
// may complete as soon as it does.
VOID CSimUsbStack::CancelRoutine(PDEVICE_OBJECT device, PIRP irp)
{
    (void)device;
    auto* stack = static_cast<CSimUsbStack*>(irp->Tail.Overlay.DriverContext[0]);
    PVOID request = irp->Tail.Overlay.DriverContext[1];
    IoReleaseCancelSpinLock(irp->CancelIrql);
    stack->m_device.Cancel(request);
}

}  // namespace host
