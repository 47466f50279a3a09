// Base fixture of the driver's tests.
#include "driver/host/testing/HostTest.h"

#include "driver/host/Irql.h"
#include "driver/host/Rtl.h"

namespace host {

std::string PoolLeaksSince(size_t blocksAtStart)
{
    size_t now = PoolBlockCount();
    if (now <= blocksAtStart)
        return std::string();
    return std::to_string(now - blocksAtStart) + " pool block(s) leaked:\n" + PoolReport();
}

void FailOnViolations()
{
    for (const std::string& violation : TakeViolations())
        ADD_FAILURE() << "execution-context violation: " << violation;
}

void HostTest::SetUp()
{
    PoolFailAfter(SIZE_MAX);
    SetClockMode(ClockMode::Virtual);
    TakeViolations();
    m_scope.reset(new ThreadScope);
    m_blocksAtStart = PoolBlockCount();
}

void HostTest::TearDown()
{
    PoolFailAfter(SIZE_MAX);
    size_t timers = CancelPendingTimers();
    EXPECT_EQ(timers, 0u) << "timer(s) still set at the end of the test";
    size_t dpcs = RemoveQueuedDpcs();
    EXPECT_EQ(dpcs, 0u) << "DPC(s) still queued at the end of the test";
    FailOnViolations();
    EXPECT_EQ(KeGetCurrentIrql(), PASSIVE_LEVEL) << "the test ends above PASSIVE_LEVEL";
    SetCurrentIrql(PASSIVE_LEVEL);
    m_scope.reset();
    EXPECT_TRUE(WaitForHostThreadsToEnd(5000)) << "host thread(s) still running at the end of the test";
    std::string leaks = PoolLeaksSince(m_blocksAtStart);
    EXPECT_TRUE(leaks.empty()) << leaks;
}

TestInterfaceDevice::TestInterfaceDevice(const GUID& interfaceClass, PCWSTR reference,
                                         std::function<NTSTATUS(PDEVICE_OBJECT, PIRP)> dispatch)
{
    PhysicalDeviceInfo info;
    info.dispatch = std::move(dispatch);
    m_device = CreatePhysicalDevice(info);
    UNICODE_STRING text;
    RtlInitUnicodeString(&text, reference);
    EXPECT_EQ(IoRegisterDeviceInterface(m_device, &interfaceClass, &text, &m_link), STATUS_SUCCESS);
    EXPECT_EQ(IoSetDeviceInterfaceState(&m_link, TRUE), STATUS_SUCCESS);
}

TestInterfaceDevice::~TestInterfaceDevice()
{
    IoSetDeviceInterfaceState(&m_link, FALSE);
    RtlFreeUnicodeString(&m_link);
    DeletePhysicalDevice(m_device);
}

std::u16string TestInterfaceDevice::Link() const
{
    return Text(&m_link);
}

}  // namespace host
