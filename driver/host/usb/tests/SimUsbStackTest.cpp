// The simulated device in the device stack: URBs through IRPs, completion at DISPATCH_LEVEL, cancel, the bus
// interface and frames that follow the virtual clock.
#include "driver/host/testing/HostTest.h"
#include "driver/host/usb/SimUsbStack.h"
#include "driver/host/usb/tests/SimTestSupport.h"

namespace {

using host::test::CUrbBuffer;

// What the completion routine saw.
struct Seen
{
    KEVENT done;
    int completions = 0;
    KIRQL irql = PASSIVE_LEVEL;
    NTSTATUS status = STATUS_PENDING;
};

NTSTATUS Completed(PDEVICE_OBJECT, PIRP irp, PVOID context)
{
    auto* seen = static_cast<Seen*>(context);
    ++seen->completions;
    seen->irql = KeGetCurrentIrql();
    seen->status = irp->IoStatus.Status;
    KeSetEvent(&seen->done, IO_NO_INCREMENT, FALSE);
    return STATUS_MORE_PROCESSING_REQUIRED;
}

class SimUsbStackTest : public host::HostTest
{
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        m_device = host::CreateVelmaroProHeadset();
        m_stack = std::make_unique<host::CSimUsbStack>(*m_device);
        KeInitializeEvent(&m_seen.done, NotificationEvent, FALSE);
    }

    void TearDown() override
    {
        m_stack.reset();
        m_device.reset();
        HostTest::TearDown();
    }

    // Sends a request as a driver's own IRP (one location, a completion routine that keeps the IRP).
    PIRP Send(ULONG code, PVOID argument)
    {
        PIRP irp = IoAllocateIrp(m_stack->PhysicalDeviceObject()->StackSize, FALSE);
        PIO_STACK_LOCATION next = IoGetNextIrpStackLocation(irp);
        next->MajorFunction = IRP_MJ_INTERNAL_DEVICE_CONTROL;
        next->Parameters.Others.Argument1 = argument;
        next->Parameters.DeviceIoControl.IoControlCode = code;
        IoSetCompletionRoutine(irp, Completed, &m_seen, TRUE, TRUE, TRUE);
        EXPECT_EQ(IoCallDriver(m_stack->PhysicalDeviceObject(), irp), STATUS_PENDING);
        return irp;
    }

    std::unique_ptr<host::CSimUsbDevice> m_device;
    std::unique_ptr<host::CSimUsbStack> m_stack;
    Seen m_seen;
};

TEST_F(SimUsbStackTest, AnsweredUrbCompletesOnceAtDispatchLevel)
{
    USB_DEVICE_DESCRIPTOR descriptor = {};
    CUrbBuffer urb;
    UsbBuildGetDescriptorRequest(urb.get(), sizeof(struct _URB_CONTROL_DESCRIPTOR_REQUEST), USB_DEVICE_DESCRIPTOR_TYPE,
                                 0, 0, &descriptor, nullptr, sizeof(descriptor), nullptr);
    PIRP irp = Send(IOCTL_INTERNAL_USB_SUBMIT_URB, urb.get());
    EXPECT_EQ(KeWaitForSingleObject(&m_seen.done, Executive, KernelMode, FALSE, nullptr), STATUS_SUCCESS);
    EXPECT_EQ(m_seen.completions, 1);
    EXPECT_EQ(m_seen.irql, DISPATCH_LEVEL);
    EXPECT_EQ(m_seen.status, STATUS_SUCCESS);
    EXPECT_EQ(descriptor.idProduct, 0x4210);
    EXPECT_EQ(KeGetCurrentIrql(), PASSIVE_LEVEL);
    EXPECT_EQ(m_stack->RequestCount(IOCTL_INTERNAL_USB_SUBMIT_URB), 1u);
    IoFreeIrp(irp);
}

TEST_F(SimUsbStackTest, CancelledIrpCancelsItsUrbAndCompletesOnce)
{
    m_device->Script({0xC0, 0x01, -1, -1}, host::ControlReply::NoAnswer());
    UCHAR byte = 0;
    CUrbBuffer urb;
    host::test::BuildClassOrVendor(urb.get(), URB_FUNCTION_VENDOR_DEVICE, true, 0x01, 0, 0, &byte, 1);
    PIRP irp = Send(IOCTL_INTERNAL_USB_SUBMIT_URB, urb.get());
    EXPECT_EQ(m_seen.completions, 0);
    EXPECT_EQ(m_device->PendingRequests(), 1u);

    EXPECT_TRUE(IoCancelIrp(irp));
    EXPECT_EQ(m_seen.completions, 1);
    EXPECT_EQ(m_seen.status, STATUS_CANCELLED);
    EXPECT_EQ(m_device->PendingRequests(), 0u);
    // Cancelling again finds no cancel routine and completes nothing.
    EXPECT_FALSE(IoCancelIrp(irp));
    EXPECT_EQ(m_seen.completions, 1);
    IoFreeIrp(irp);
}

TEST_F(SimUsbStackTest, PortRequestsReachTheDevice)
{
    ULONG portStatus = 0;
    PIRP irp = Send(IOCTL_INTERNAL_USB_GET_PORT_STATUS, &portStatus);
    EXPECT_EQ(m_seen.status, STATUS_SUCCESS);
    EXPECT_EQ(portStatus, ULONG(USBD_PORT_ENABLED | USBD_PORT_CONNECTED));
    IoFreeIrp(irp);
    KeClearEvent(&m_seen.done);
    irp = Send(IOCTL_INTERNAL_USB_RESET_PORT, nullptr);
    EXPECT_EQ(m_seen.status, STATUS_SUCCESS);
    EXPECT_EQ(m_device->ResetPortCount(), 1u);
    IoFreeIrp(irp);
}

TEST_F(SimUsbStackTest, QueryInterfaceHandsOutTheBusInterface)
{
    USB_BUS_INTERFACE_USBDI_V1 bus = {};
    auto query = [&](PIO_STACK_LOCATION stack) {
        stack->MajorFunction = IRP_MJ_PNP;
        stack->MinorFunction = IRP_MN_QUERY_INTERFACE;
        stack->Parameters.QueryInterface.InterfaceType = &USB_BUS_INTERFACE_USBDI_GUID;
        stack->Parameters.QueryInterface.Size = sizeof(bus);
        stack->Parameters.QueryInterface.Version = USB_BUSIF_USBDI_VERSION_1;
        stack->Parameters.QueryInterface.Interface = reinterpret_cast<PINTERFACE>(&bus);
    };
    EXPECT_EQ(host::SendIrpAndWait(m_stack->PhysicalDeviceObject(), query), STATUS_SUCCESS);
    ASSERT_NE(bus.BusContext, nullptr);
    EXPECT_EQ(m_device->BusInterfaceReferences(), 1);
    ULONG frame = 0;
    EXPECT_EQ(bus.QueryBusTime(bus.BusContext, &frame), STATUS_SUCCESS);
    EXPECT_EQ(frame, m_device->CurrentFrame());
    bus.InterfaceDereference(bus.BusContext);

    // A bus without the interface leaves the request as the sender set it.
    m_device->SetBusInterfaceAvailable(false);
    bus = {};
    EXPECT_EQ(host::SendIrpAndWait(m_stack->PhysicalDeviceObject(), query), STATUS_NOT_SUPPORTED);
    EXPECT_EQ(bus.BusContext, nullptr);
}

TEST_F(SimUsbStackTest, FramesFollowTheVirtualClock)
{
    m_device->Script({0xC0, 0x02, -1, -1}, host::ControlReply::Value({0x5A}, 20));
    m_stack->FollowClock(true);
    const ULONG firstFrame = m_device->CurrentFrame();
    const LONGLONG start = host::InterruptTime();
    UCHAR byte = 0;
    CUrbBuffer urb;
    host::test::BuildClassOrVendor(urb.get(), URB_FUNCTION_VENDOR_DEVICE, true, 0x02, 0, 0, &byte, 1);
    PIRP irp = Send(IOCTL_INTERNAL_USB_SUBMIT_URB, urb.get());
    EXPECT_EQ(KeWaitForSingleObject(&m_seen.done, Executive, KernelMode, FALSE, nullptr), STATUS_SUCCESS);
    const LONGLONG elapsedMs = (host::InterruptTime() - start) / 10000;
    m_stack->FollowClock(false);
    EXPECT_EQ(m_seen.status, STATUS_SUCCESS);
    EXPECT_EQ(byte, 0x5A);
    EXPECT_GE(elapsedMs, 19);
    EXPECT_LE(elapsedMs, 22);
    EXPECT_GE(m_device->CurrentFrame() - firstFrame, 20u);
    IoFreeIrp(irp);
}

}  // namespace
