// IRPs through a device stack, cancel and pending, device properties, keys and interfaces, work items,
// power requests and user-mode mappings.
#include "driver/host/Interlocked.h"
#include "driver/host/Io.h"
#include "driver/host/Rtl.h"
#include "driver/host/testing/HostTest.h"

#include <deque>

namespace {

bool HasViolation(const std::vector<std::string>& violations, const std::string& text)
{
    for (const std::string& v : violations)
        if (v.find(text) != std::string::npos)
            return true;
    return false;
}

// A bus device that holds every internal request until it is cancelled or answered.
struct HoldingDevice
{
    KSPIN_LOCK lock = 0;
    std::deque<PIRP> held;

    static void Cancel(PDEVICE_OBJECT, PIRP irp)
    {
        auto* self = static_cast<HoldingDevice*>(irp->Tail.Overlay.DriverContext[0]);
        IoReleaseCancelSpinLock(irp->CancelIrql);
        KIRQL irql;
        KeAcquireSpinLock(&self->lock, &irql);
        for (auto it = self->held.begin(); it != self->held.end(); ++it)
            if (*it == irp) {
                self->held.erase(it);
                break;
            }
        KeReleaseSpinLock(&self->lock, irql);
        irp->IoStatus.Status = STATUS_CANCELLED;
        IoCompleteRequest(irp, IO_NO_INCREMENT);
    }

    NTSTATUS Dispatch(PDEVICE_OBJECT device, PIRP irp)
    {
        if (IoGetCurrentIrpStackLocation(irp)->MajorFunction != IRP_MJ_INTERNAL_DEVICE_CONTROL)
            return host::CompleteByDefault(device, irp);
        irp->Tail.Overlay.DriverContext[0] = this;
        KIRQL irql;
        KeAcquireSpinLock(&lock, &irql);
        IoMarkIrpPending(irp);
        held.push_back(irp);
        IoSetCancelRoutine(irp, Cancel);
        KeReleaseSpinLock(&lock, irql);
        return STATUS_PENDING;
    }

    // Answers the oldest held request, unless its cancel routine already owns it.
    void AnswerOldest(NTSTATUS status)
    {
        KIRQL irql;
        KeAcquireSpinLock(&lock, &irql);
        PIRP irp = held.empty() ? nullptr : held.front();
        if (irp && !IoSetCancelRoutine(irp, nullptr))
            irp = nullptr;
        if (irp)
            held.pop_front();
        KeReleaseSpinLock(&lock, irql);
        if (irp) {
            irp->IoStatus.Status = status;
            IoCompleteRequest(irp, IO_NO_INCREMENT);
        }
    }
};

struct Completion
{
    KEVENT done;
    LONG calls = 0;
    NTSTATUS status = STATUS_SUCCESS;
    PDEVICE_OBJECT device = nullptr;
};

NTSTATUS CountCompletion(PDEVICE_OBJECT device, PIRP irp, PVOID context)
{
    auto* c = static_cast<Completion*>(context);
    InterlockedIncrement(&c->calls);
    c->status = irp->IoStatus.Status;
    c->device = device;
    KeSetEvent(&c->done, IO_NO_INCREMENT, FALSE);
    return STATUS_MORE_PROCESSING_REQUIRED;
}

class IoTest : public host::HostTest
{
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        host::ResetRegistry();
        host::PhysicalDeviceInfo info;
        info.instancePath = u"USB\\VID_2E1A&PID_4210\\5&1A2B&0&3";
        info.hardwareIds = {u"USB\\VID_2E1A&PID_4210&REV_0100", u"USB\\VID_2E1A&PID_4210"};
        info.dispatch = [this](PDEVICE_OBJECT d, PIRP irp) { return m_bus.Dispatch(d, irp); };
        m_pdo = host::CreatePhysicalDevice(info);
        m_driver = host::CreateDriverObject(L"KALVOR4210");
    }

    void TearDown() override
    {
        host::DeletePhysicalDevice(m_pdo);
        host::DeleteDriverObject(m_driver);
        HostTest::TearDown();
    }

    // Sends an internal request from a driver-allocated IRP, as a driver sends a request block down.
    PIRP SendInternal(Completion* completion)
    {
        KeInitializeEvent(&completion->done, NotificationEvent, FALSE);
        PIRP irp = IoAllocateIrp(m_pdo->StackSize, FALSE);
        PIO_STACK_LOCATION next = IoGetNextIrpStackLocation(irp);
        next->MajorFunction = IRP_MJ_INTERNAL_DEVICE_CONTROL;
        IoSetCompletionRoutine(irp, CountCompletion, completion, TRUE, TRUE, TRUE);
        EXPECT_EQ(IoCallDriver(m_pdo, irp), STATUS_PENDING);
        return irp;
    }

    HoldingDevice m_bus;
    PDEVICE_OBJECT m_pdo = nullptr;
    PDRIVER_OBJECT m_driver = nullptr;
};

// The request pattern of the driver: wait 500 ms, cancel, then wait for the completion without limit.
TEST_F(IoTest, UnansweredRequestIsCancelledAfterItsTimeOutAndCompletesOnce)
{
    Completion completion;
    LONGLONG start = host::InterruptTime();
    PIRP irp = SendInternal(&completion);
    LARGE_INTEGER timeout;
    timeout.QuadPart = -500 * 10000LL;
    EXPECT_EQ(KeWaitForSingleObject(&completion.done, Executive, KernelMode, FALSE, &timeout), STATUS_TIMEOUT);
    EXPECT_EQ(host::InterruptTime() - start, 500 * 10000LL);
    EXPECT_TRUE(IoCancelIrp(irp));
    KeWaitForSingleObject(&completion.done, Executive, KernelMode, FALSE, nullptr);
    EXPECT_EQ(completion.status, STATUS_CANCELLED);
    // The device's late answer finds the request owned by cancel and leaves it alone.
    m_bus.AnswerOldest(STATUS_SUCCESS);
    EXPECT_EQ(completion.calls, 1);
    EXPECT_FALSE(IoCancelIrp(irp));  // no cancel routine any more
    IoFreeIrp(irp);
}

TEST_F(IoTest, AnsweredRequestCannotBeCancelledOrCompletedAgain)
{
    Completion completion;
    PIRP irp = SendInternal(&completion);
    m_bus.AnswerOldest(STATUS_SUCCESS);
    EXPECT_EQ(completion.calls, 1);
    EXPECT_EQ(completion.status, STATUS_SUCCESS);
    EXPECT_FALSE(IoCancelIrp(irp));
    IoCompleteRequest(irp, IO_NO_INCREMENT);
    EXPECT_EQ(completion.calls, 1);
    EXPECT_TRUE(HasViolation(host::TakeViolations(), "completed twice"));
    IoFreeIrp(irp);
}

struct Filter
{
    PDEVICE_OBJECT lower;
    LONG seen;
};

NTSTATUS PassDown(PDEVICE_OBJECT device, PIRP irp)
{
    auto* filter = static_cast<Filter*>(device->DeviceExtension);
    InterlockedIncrement(&filter->seen);
    IoSkipCurrentIrpStackLocation(irp);
    return IoCallDriver(filter->lower, irp);
}

TEST_F(IoTest, DeviceStackPassesRequestsDownAndCompletesUpward)
{
    PDEVICE_OBJECT fdo;
    ASSERT_EQ(IoCreateDevice(m_driver, sizeof(Filter), nullptr, FILE_DEVICE_KS, 0, FALSE, &fdo), STATUS_SUCCESS);
    for (auto& entry : m_driver->MajorFunction)
        entry = PassDown;
    auto* filter = static_cast<Filter*>(fdo->DeviceExtension);
    filter->lower = IoAttachDeviceToDeviceStack(fdo, m_pdo);
    EXPECT_EQ(filter->lower, m_pdo);
    EXPECT_EQ(fdo->StackSize, 2);
    EXPECT_EQ(IoGetAttachedDevice(m_pdo), fdo);
    EXPECT_EQ(host::PhysicalDeviceOf(fdo), m_pdo);

    // A query the bus does not answer keeps the sender's status; capabilities are answered.
    NTSTATUS status = host::SendIrpAndWait(m_pdo, [](PIO_STACK_LOCATION s) {
        s->MajorFunction = IRP_MJ_PNP;
        s->MinorFunction = IRP_MN_QUERY_INTERFACE;
    });
    EXPECT_EQ(status, STATUS_NOT_SUPPORTED);
    DEVICE_CAPABILITIES caps = {};
    status = host::SendIrpAndWait(m_pdo, [&caps](PIO_STACK_LOCATION s) {
        s->MajorFunction = IRP_MJ_PNP;
        s->MinorFunction = IRP_MN_QUERY_CAPABILITIES;
        s->Parameters.DeviceCapabilities.Capabilities = &caps;
    });
    EXPECT_EQ(status, STATUS_SUCCESS);
    EXPECT_EQ(filter->seen, 2);

    // A synchronous device-control request through the filter to the holding bus, answered later.
    KEVENT event;
    KeInitializeEvent(&event, NotificationEvent, FALSE);
    IO_STATUS_BLOCK io = {};
    PIRP irp = IoBuildDeviceIoControlRequest(CTL_CODE(FILE_DEVICE_UNKNOWN, 1, METHOD_NEITHER, FILE_ANY_ACCESS), fdo,
                                             nullptr, 0, nullptr, 0, TRUE, &event, &io);
    ASSERT_NE(irp, nullptr);
    EXPECT_EQ(IoCallDriver(fdo, irp), STATUS_PENDING);
    m_bus.AnswerOldest(STATUS_DEVICE_NOT_CONNECTED);
    EXPECT_EQ(KeWaitForSingleObject(&event, Executive, KernelMode, FALSE, nullptr), STATUS_WAIT_0);
    EXPECT_EQ(io.Status, STATUS_DEVICE_NOT_CONNECTED);

    IoDetachDevice(filter->lower);
    IoDeleteDevice(fdo);
}

TEST_F(IoTest, PropertiesKeysAndInterfacesOfThePhysicalDevice)
{
    ULONG needed = 0;
    WCHAR small[4];
    EXPECT_EQ(IoGetDeviceProperty(m_pdo, DevicePropertyHardwareID, sizeof(small), small, &needed),
              STATUS_BUFFER_TOO_SMALL);
    std::u16string expected = u"USB\\VID_2E1A&PID_4210&REV_0100";
    expected += u'\0';
    expected += u"USB\\VID_2E1A&PID_4210";
    expected += u'\0';
    expected += u'\0';
    EXPECT_EQ(needed, expected.size() * 2);
    std::vector<WCHAR> ids(needed / 2);
    ASSERT_EQ(IoGetDeviceProperty(m_pdo, DevicePropertyHardwareID, needed, ids.data(), &needed), STATUS_SUCCESS);
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(ids.data()), ids.size()), expected);

    HANDLE key;
    ASSERT_EQ(
        IoOpenDeviceRegistryKey(m_pdo, PLUGPLAY_REGKEY_DEVICE | PLUGPLAY_REGKEY_CURRENT_HWPROFILE, KEY_READ, &key),
        STATUS_SUCCESS);
    alignas(8) UCHAR info[128];
    ASSERT_EQ(ZwQueryKey(key, KeyBasicInformation, info, sizeof(info), &needed), STATUS_SUCCESS);
    auto* basic = reinterpret_cast<PKEY_BASIC_INFORMATION>(info);
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(basic->Name), basic->NameLength / 2), u"5&1A2B&0&3");
    ZwClose(key);
    ASSERT_EQ(IoOpenDeviceRegistryKey(m_pdo, PLUGPLAY_REGKEY_DRIVER, KEY_ALL_ACCESS, &key), STATUS_SUCCESS);
    EXPECT_EQ(host::RegistryKeyPath(key),
              u"\\REGISTRY\\Machine\\SYSTEM\\CurrentControlSet\\Control\\Class\\{4d36e96c-e325-11ce-bfc1-08002be10318}"
              u"\\0000");
    ZwClose(key);

    const GUID kClass = {0x1445E567, 0x482F, 0x44AF, {0x9C, 0x3D, 0xA6, 0x12, 0x94, 0x24, 0x21, 0xA4}};
    UNICODE_STRING reference = RTL_CONSTANT_STRING(L"RSEnumPrivateInterface");
    UNICODE_STRING link;
    ASSERT_EQ(IoRegisterDeviceInterface(m_pdo, &kClass, &reference, &link), STATUS_SUCCESS);
    EXPECT_EQ(host::Text(&link),
              u"\\??\\USB#VID_2E1A&PID_4210#5&1A2B&0&3#{1445e567-482f-44af-9c3d-a612942421a4}\\RSEnumPrivateInterface");
    EXPECT_EQ(IoSetDeviceInterfaceState(&link, TRUE), STATUS_SUCCESS);
    EXPECT_EQ(IoSetDeviceInterfaceState(&link, TRUE), STATUS_OBJECT_NAME_EXISTS);
    EXPECT_EQ(IoSetDeviceInterfaceState(&link, FALSE), STATUS_SUCCESS);
    EXPECT_EQ(IoSetDeviceInterfaceState(&link, FALSE), STATUS_OBJECT_NAME_NOT_FOUND);
    auto states = host::DeviceInterfaces(kClass);
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0].enables, 1);
    EXPECT_EQ(states[0].disables, 1);
    RtlFreeUnicodeString(&link);
}

struct WorkProbe
{
    PIO_WORKITEM item;
    KEVENT done;
    KIRQL irql;
    POWER_STATE state;
    NTSTATUS status;
};

TEST_F(IoTest, WorkItemsRunAtPassiveLevelAndPowerRequestsComplete)
{
    WorkProbe probe = {};
    KeInitializeEvent(&probe.done, NotificationEvent, FALSE);
    probe.item = IoAllocateWorkItem(m_pdo);
    KSPIN_LOCK lock = 0;
    KIRQL old;
    KeAcquireSpinLock(&lock, &old);  // queued from DISPATCH_LEVEL, as a DPC queues it
    IoQueueWorkItem(
        probe.item,
        [](PDEVICE_OBJECT, PVOID context) {
            auto* p = static_cast<WorkProbe*>(context);
            p->irql = KeGetCurrentIrql();
            IoFreeWorkItem(p->item);
            KeSetEvent(&p->done, IO_NO_INCREMENT, FALSE);
        },
        DelayedWorkQueue, &probe);
    KeReleaseSpinLock(&lock, old);
    KeWaitForSingleObject(&probe.done, Executive, KernelMode, FALSE, nullptr);
    EXPECT_EQ(probe.irql, PASSIVE_LEVEL);
    host::WaitForIdle();

    KeClearEvent(&probe.done);
    POWER_STATE d3;
    d3.DeviceState = PowerDeviceD3;
    EXPECT_EQ(PoRequestPowerIrp(
                  m_pdo, IRP_MN_SET_POWER, d3,
                  [](PDEVICE_OBJECT, UCHAR, POWER_STATE state, PVOID context, PIO_STATUS_BLOCK io) {
                      auto* p = static_cast<WorkProbe*>(context);
                      p->state = state;
                      p->status = io->Status;
                      KeSetEvent(&p->done, IO_NO_INCREMENT, FALSE);
                  },
                  &probe, nullptr),
              STATUS_PENDING);
    KeWaitForSingleObject(&probe.done, Executive, KernelMode, FALSE, nullptr);
    EXPECT_EQ(probe.state.DeviceState, PowerDeviceD3);
    EXPECT_EQ(probe.status, STATUS_SUCCESS);
}

TEST_F(IoTest, UserMappingLeftInAnEndedProcessIsCaught)
{
    PVOID buffer = ExAllocatePoolWithTag(NonPagedPoolNx, 8192, 'tseT');
    PMDL mdl = IoAllocateMdl(buffer, 8192, FALSE, FALSE, nullptr);
    MmBuildMdlForNonPagedPool(mdl);
    {
        host::UserProcess client;
        host::ProcessScope in(client);
        PVOID user = MmMapLockedPagesSpecifyCache(mdl, UserMode, MmCached, nullptr, FALSE, NormalPagePriority);
        ASSERT_NE(user, nullptr);
        EXPECT_EQ(client.MappingCount(), 1u);
        MmUnmapLockedPages(user, mdl);
        EXPECT_EQ(client.MappingCount(), 0u);
        MmMapLockedPagesSpecifyCache(mdl, UserMode, MmCached, nullptr, FALSE, NormalPagePriority);
    }
    EXPECT_TRUE(HasViolation(host::TakeViolations(), "ended with 1 driver mapping"));
    // Outside any user process there is nothing to map into.
    EXPECT_EQ(MmMapLockedPagesSpecifyCache(mdl, UserMode, MmCached, nullptr, FALSE, NormalPagePriority), nullptr);
    EXPECT_TRUE(HasViolation(host::TakeViolations(), "outside any user process"));
    IoFreeMdl(mdl);
    ExFreePoolWithTag(buffer, 'tseT');
}

}  // namespace
