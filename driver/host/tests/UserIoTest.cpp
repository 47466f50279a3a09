// Simulated user processes: their handle tables, buffered device controls with their copy-back rules,
// overlapped requests and CancelIo, closing with CLEANUP and CLOSE, the rundown at process end, page-aligned
// pool and the views of a 32-bit process.
#include "driver/host/Io.h"
#include "driver/host/Rtl.h"
#include "driver/host/UserIo.h"
#include "driver/host/testing/HostTest.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

const GUID kClass = {0x1B2C3D4E, 0x1111, 0x2222, {1, 2, 3, 4, 5, 6, 7, 8}};
const ULONG kIoctl = CTL_CODE(FILE_DEVICE_SOUND, 0x900, METHOD_BUFFERED, FILE_ANY_ACCESS);
const ULONG kHold = CTL_CODE(FILE_DEVICE_SOUND, 0x901, METHOD_BUFFERED, FILE_ANY_ACCESS);

bool HasViolation(const std::vector<std::string>& violations, const std::string& text)
{
    for (const std::string& v : violations)
        if (v.find(text) != std::string::npos)
            return true;
    return false;
}

// A device that answers from a plan: records what each request saw and holds kHold requests until cancelled.
struct PlannedDevice
{
    struct Seen
    {
        UCHAR major;
        std::u16string name;
        PEPROCESS process;
        BOOLEAN is32bit;
        std::vector<UCHAR> buffer;
        KPROCESSOR_MODE mode;
    };
    NTSTATUS status = STATUS_SUCCESS;
    ULONG_PTR information = 0;
    UCHAR fill = 0x5A;  // written over the whole system buffer
    std::vector<Seen> seen;
    PIRP held = nullptr;
    // Run at clean-up in the caller's context.
    std::function<void()> onCleanup;

    static void Cancel(PDEVICE_OBJECT, PIRP irp)
    {
        IoReleaseCancelSpinLock(irp->CancelIrql);
        auto* self = static_cast<PlannedDevice*>(irp->Tail.Overlay.DriverContext[0]);
        self->held = nullptr;
        irp->IoStatus.Status = STATUS_CANCELLED;
        irp->IoStatus.Information = 0;
        IoCompleteRequest(irp, IO_NO_INCREMENT);
    }

    NTSTATUS Dispatch(PIRP irp)
    {
        PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
        Seen record{stack->MajorFunction, {}, PsGetCurrentProcess(), IoIs32bitProcess(irp), {}, irp->RequestorMode};
        if (stack->FileObject)
            record.name.assign(reinterpret_cast<const char16_t*>(stack->FileObject->FileName.Buffer),
                               stack->FileObject->FileName.Length / sizeof(WCHAR));
        NTSTATUS answer = STATUS_SUCCESS;
        ULONG_PTR info = 0;
        if (stack->MajorFunction == IRP_MJ_DEVICE_CONTROL) {
            const ULONG in = stack->Parameters.DeviceIoControl.InputBufferLength;
            const ULONG out = stack->Parameters.DeviceIoControl.OutputBufferLength;
            auto* buffer = static_cast<PUCHAR>(irp->AssociatedIrp.SystemBuffer);
            const ULONG size = in > out ? in : out;
            if (buffer) {
                record.buffer.assign(buffer, buffer + size);
                std::memset(buffer, fill, size);
            }
            if (stack->Parameters.DeviceIoControl.IoControlCode == kHold) {
                seen.push_back(record);
                irp->Tail.Overlay.DriverContext[0] = this;
                IoMarkIrpPending(irp);
                held = irp;
                IoSetCancelRoutine(irp, Cancel);
                return STATUS_PENDING;
            }
            answer = status;
            info = information;
        }
        if (stack->MajorFunction == IRP_MJ_CLEANUP && onCleanup)
            onCleanup();
        seen.push_back(record);
        irp->IoStatus.Status = answer;
        irp->IoStatus.Information = info;
        IoCompleteRequest(irp, IO_NO_INCREMENT);
        return answer;
    }
};

class UserIoTest : public host::HostTest
{
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        m_interface = std::make_unique<host::TestInterfaceDevice>(
            kClass, L"Private", [this](PDEVICE_OBJECT, PIRP irp) { return m_plan.Dispatch(irp); });
    }

    void TearDown() override
    {
        m_interface.reset();
        HostTest::TearDown();
    }

    std::u16string Link() const { return m_interface->Link(); }

    PlannedDevice m_plan;
    std::unique_ptr<host::TestInterfaceDevice> m_interface;
};

TEST_F(UserIoTest, UserModeSeesOnlyItsOwnProcessHandlesWithTheirAccess)
{
    host::UserProcess client;
    host::UserProcess other;
    HANDLE mine = client.CreateEvent(NotificationEvent);
    HANDLE readOnly = client.CreateEvent(NotificationEvent, SYNCHRONIZE | EVENT_QUERY_STATE);
    HANDLE theirs = other.CreateEvent(NotificationEvent);
    HANDLE kernel = host::CreateEventHandle(NotificationEvent, FALSE);
    struct Case
    {
        HANDLE handle;
        POBJECT_TYPE type;
        KPROCESSOR_MODE mode;
        NTSTATUS expected;
    } cases[] = {
        {mine, *ExEventObjectType, UserMode, STATUS_SUCCESS},
        {mine, *PsThreadType, UserMode, STATUS_OBJECT_TYPE_MISMATCH},
        {readOnly, *ExEventObjectType, UserMode, STATUS_ACCESS_DENIED},
        {readOnly, *ExEventObjectType, KernelMode, STATUS_SUCCESS},  // kernel mode checks no access
        {theirs, *ExEventObjectType, UserMode, STATUS_INVALID_HANDLE},
        {kernel, *ExEventObjectType, UserMode, STATUS_INVALID_HANDLE},
        {kernel, *ExEventObjectType, KernelMode, STATUS_SUCCESS},
        {nullptr, *ExEventObjectType, UserMode, STATUS_INVALID_HANDLE},
    };
    host::ProcessScope in(client);
    for (const Case& c : cases) {
        PVOID object = nullptr;
        EXPECT_EQ(ObReferenceObjectByHandle(c.handle, EVENT_MODIFY_STATE, c.type, c.mode, &object, nullptr),
                  c.expected);
        if (object)
            ObDereferenceObject(object);
    }
    ZwClose(kernel);
    // The other process's handles go with it.
    other.End();
    EXPECT_TRUE(host::HandlesOf(other.Process()).empty());
}

TEST_F(UserIoTest, BufferedControlCopiesInputPoisonsTheRestAndCopiesBackByTheRules)
{
    host::UserProcess client;
    HANDLE file = nullptr;
    ASSERT_EQ(host::OpenFile(client, Link(), &file), STATUS_SUCCESS);
    ASSERT_EQ(m_plan.seen.size(), 1u);
    EXPECT_EQ(m_plan.seen[0].major, IRP_MJ_CREATE);
    EXPECT_EQ(m_plan.seen[0].name, u"\\Private");
    EXPECT_EQ(m_plan.seen[0].process, client.Process());
    EXPECT_EQ(m_plan.seen[0].mode, UserMode);

    struct Case
    {
        NTSTATUS status;
        ULONG_PTR information;
        ULONG outLength;
        ULONG copied;  // bytes of the output that changed
    } cases[] = {
        {STATUS_SUCCESS, 4, 8, 4},
        {STATUS_BUFFER_OVERFLOW, 8, 8, 8},  // a warning copies back too
        {STATUS_INVALID_PARAMETER, 8, 8, 0},
        {STATUS_SUCCESS, 12, 0, 0},  // a size query: Information only
    };
    for (const Case& c : cases) {
        m_plan.status = c.status;
        m_plan.information = c.information;
        const UCHAR input[3] = {1, 2, 3};
        std::vector<UCHAR> output(8, 0);
        ULONG_PTR information = 0;
        EXPECT_EQ(
            host::DeviceIoControl(client, file, kIoctl, input, sizeof(input), output.data(), c.outLength, &information),
            c.status);
        EXPECT_EQ(information, c.information);
        const std::vector<UCHAR>& buffer = m_plan.seen.back().buffer;
        ASSERT_EQ(buffer.size(), std::max<size_t>(3, c.outLength));
        EXPECT_EQ(std::vector<UCHAR>(buffer.begin(), buffer.begin() + 3), std::vector<UCHAR>({1, 2, 3}));
        for (size_t i = 3; i < buffer.size(); ++i)
            EXPECT_EQ(buffer[i], 0xA5) << i;
        for (ULONG i = 0; i < 8; ++i)
            EXPECT_EQ(output[i], i < c.copied ? 0x5A : 0) << i;
    }
    // More Information than the output holds is the driver's fault.
    m_plan.status = STATUS_SUCCESS;
    m_plan.information = 9;
    std::vector<UCHAR> output(8, 0);
    host::DeviceIoControl(client, file, kIoctl, nullptr, 0, output.data(), 8);
    EXPECT_TRUE(HasViolation(host::TakeViolations(), "Information above its output length"));
    EXPECT_EQ(host::CloseFile(client, file), STATUS_SUCCESS);
}

TEST_F(UserIoTest, OverlappedRequestIsCancelledByCancelIoAndByTheProcessEnd)
{
    for (bool byEnd : {false, true}) {
        m_plan.seen.clear();
        host::UserProcess client(true);
        HANDLE file = nullptr;
        ASSERT_EQ(host::OpenFile(client, Link(), &file), STATUS_SUCCESS);
        host::OverlappedIo io;
        ULONG out = 0;
        EXPECT_EQ(host::DeviceIoControlOverlapped(client, file, kHold, nullptr, 0, &out, 4, &io), STATUS_PENDING);
        EXPECT_TRUE(m_plan.seen.back().is32bit);
        EXPECT_FALSE(io.Wait(10));
        EXPECT_EQ(host::OutstandingRequests(client), 1u);
        if (byEnd) {
            client.End();
        } else {
            EXPECT_EQ(host::CancelIo(client, file), STATUS_SUCCESS);
            EXPECT_EQ(host::CloseFile(client, file), STATUS_SUCCESS);
        }
        ASSERT_TRUE(io.Wait(10));
        EXPECT_EQ(io.Status(), STATUS_CANCELLED);
        EXPECT_EQ(host::OutstandingRequests(client), 0u);
        // The request is gone before the file's clean-up and close, in that order.
        ASSERT_EQ(m_plan.seen.size(), 4u);
        EXPECT_EQ(m_plan.seen[2].major, IRP_MJ_CLEANUP);
        EXPECT_EQ(m_plan.seen[3].major, IRP_MJ_CLOSE);
        EXPECT_TRUE(host::HandlesOf(client.Process()).empty());
    }
}

TEST_F(UserIoTest, CloseFromAnotherProcessAndMappingsAtTheEnd)
{
    host::UserProcess client;
    HANDLE file = nullptr;
    ASSERT_EQ(host::OpenFile(client, Link(), &file), STATUS_SUCCESS);
    ASSERT_EQ(host::CloseFile(client, file, host::SystemProcess()), STATUS_SUCCESS);
    EXPECT_EQ(m_plan.seen[1].major, IRP_MJ_CLEANUP);
    EXPECT_EQ(m_plan.seen[1].process, host::SystemProcess());

    // A clean-up that unmaps what the file mapped leaves the ending process clean; without it the check fires.
    for (bool unmapAtCleanup : {true, false}) {
        PVOID block = ExAllocatePoolWithTag(NonPagedPoolNx, 2 * PAGE_SIZE, 'tseT');
        PMDL mdl = IoAllocateMdl(block, 2 * PAGE_SIZE, FALSE, FALSE, nullptr);
        MmBuildMdlForNonPagedPool(mdl);
        PVOID view = nullptr;
        {
            host::UserProcess owner;
            ASSERT_EQ(host::OpenFile(owner, Link(), &file), STATUS_SUCCESS);
            host::ProcessScope in(owner);
            view = MmMapLockedPagesSpecifyCache(mdl, UserMode, MmCached, nullptr, FALSE, HighPagePriority);
            m_plan.onCleanup = [&] {
                if (unmapAtCleanup)
                    MmUnmapLockedPages(view, mdl);
            };
        }
        m_plan.onCleanup = nullptr;
        EXPECT_EQ(HasViolation(host::TakeViolations(), "driver mapping(s) left"), !unmapAtCleanup);
        IoFreeMdl(mdl);
        ExFreePoolWithTag(block, 'tseT');
    }
}

TEST_F(UserIoTest, PagesOfPoolAndTheViewsOfProcesses)
{
    // A page or more starts on a page; smaller blocks keep the 16-byte alignment.
    for (SIZE_T bytes : {SIZE_T(PAGE_SIZE), SIZE_T(15400), SIZE_T(3 * PAGE_SIZE)}) {
        PVOID block = ExAllocatePoolWithTag(NonPagedPoolNx, bytes, 'tseT');
        EXPECT_EQ(reinterpret_cast<ULONG_PTR>(block) % PAGE_SIZE, 0u) << bytes;
        ExFreePoolWithTag(block, 'tseT');
    }
    PVOID small = ExAllocatePoolWithTag(NonPagedPoolNx, 40, 'tseT');
    EXPECT_EQ(reinterpret_cast<ULONG_PTR>(small) % 16, 0u);
    ExFreePoolWithTag(small, 'tseT');

    PVOID block = ExAllocatePoolWithTag(NonPagedPoolNx, 2 * PAGE_SIZE, 'tseT');
    std::memset(block, 0, 2 * PAGE_SIZE);
    static_cast<PUCHAR>(block)[PAGE_SIZE + 4] = 0x77;
    struct Case
    {
        ULONG offset;
        ULONG length;
        bool whole;
    } cases[] = {
        {0, 2 * PAGE_SIZE, true}, {0, PAGE_SIZE + 40, false}, {16, PAGE_SIZE, false}, {0, 3 * PAGE_SIZE, false}};
    for (bool is32bit : {false, true}) {
        host::UserProcess client(is32bit);
        host::ProcessScope in(client);
        for (const Case& c : cases) {
            PMDL mdl = IoAllocateMdl(static_cast<PUCHAR>(block) + c.offset, c.length, FALSE, FALSE, nullptr);
            MmBuildMdlForNonPagedPool(mdl);
            PVOID view = MmMapLockedPagesSpecifyCache(mdl, UserMode, MmCached, nullptr, FALSE, HighPagePriority);
            EXPECT_EQ(HasViolation(host::TakeViolations(), "not whole pages of one pool block"), !c.whole);
            const auto address = reinterpret_cast<ULONG_PTR>(view);
            if (c.whole) {
                EXPECT_EQ(address < 0x100000000ULL, is32bit);
                auto* seen = static_cast<PUCHAR>(client.Resolve(address + PAGE_SIZE + 4, 1));
                ASSERT_NE(seen, nullptr);
                EXPECT_EQ(*seen, 0x77);
                EXPECT_EQ(client.Resolve(address + PAGE_SIZE, PAGE_SIZE + 1), nullptr);  // past the view
            }
            MmUnmapLockedPages(view, mdl);
            EXPECT_EQ(client.Resolve(address, 1), nullptr);
            IoFreeMdl(mdl);
        }
    }
    ExFreePoolWithTag(block, 'tseT');
}

}  // namespace
