// Waits, timers, DPCs, threads and the execution-context checks, on the virtual clock.
#include "driver/host/Dispatcher.h"
#include "driver/host/Interlocked.h"
#include "driver/host/Io.h"
#include "driver/host/testing/HostTest.h"

#include <gtest/gtest-spi.h>

#include <functional>

namespace {

const LONGLONG kMs = 10000;  // 100 ns units per millisecond

LARGE_INTEGER Relative(LONGLONG ms)
{
    LARGE_INTEGER t;
    t.QuadPart = -ms * kMs;
    return t;
}

bool HasViolation(const std::vector<std::string>& violations, const std::string& text)
{
    for (const std::string& v : violations)
        if (v.find(text) != std::string::npos)
            return true;
    return false;
}

class DispatcherTest : public host::HostTest
{};

TEST_F(DispatcherTest, WaitTimesOutInVirtualTime)
{
    KEVENT event;
    KeInitializeEvent(&event, NotificationEvent, FALSE);
    LONGLONG start = host::InterruptTime();
    LARGE_INTEGER timeout = Relative(500);
    EXPECT_EQ(KeWaitForSingleObject(&event, Executive, KernelMode, FALSE, &timeout), STATUS_TIMEOUT);
    EXPECT_EQ(host::InterruptTime() - start, 500 * kMs);

    LARGE_INTEGER zero;
    zero.QuadPart = 0;
    EXPECT_EQ(KeWaitForSingleObject(&event, Executive, KernelMode, FALSE, &zero), STATUS_TIMEOUT);
    KeSetEvent(&event, IO_NO_INCREMENT, FALSE);
    EXPECT_EQ(KeWaitForSingleObject(&event, Executive, KernelMode, FALSE, &zero), STATUS_WAIT_0);
    EXPECT_EQ(host::InterruptTime() - start, 500 * kMs);
}

struct DelayedSignal
{
    LONGLONG delayMs;
    KEVENT* event;
    LONGLONG signalledAt;
};

void SignalAfterDelay(PVOID context)
{
    auto* work = static_cast<DelayedSignal*>(context);
    LARGE_INTEGER delay = Relative(work->delayMs);
    KeDelayExecutionThread(KernelMode, FALSE, &delay);
    work->signalledAt = host::InterruptTime();
    KeSetEvent(work->event, IO_NO_INCREMENT, FALSE);
    PsTerminateSystemThread(STATUS_SUCCESS);
}

// Time must not jump past a deadline of a thread that is still running: the waiter sees the signal at 2 s,
// not its own 5 s time-out.
TEST_F(DispatcherTest, TimeMovesOnlyWhenEveryHostThreadIsBlocked)
{
    KEVENT event;
    KeInitializeEvent(&event, SynchronizationEvent, FALSE);
    DelayedSignal work{2000, &event, 0};
    LONGLONG start = host::InterruptTime();
    HANDLE handle;
    ASSERT_EQ(PsCreateSystemThread(&handle, THREAD_ALL_ACCESS, nullptr, nullptr, nullptr, SignalAfterDelay, &work),
              STATUS_SUCCESS);
    PVOID thread;
    ASSERT_EQ(ObReferenceObjectByHandle(handle, SYNCHRONIZE, *PsThreadType, KernelMode, &thread, nullptr),
              STATUS_SUCCESS);
    ZwClose(handle);

    LARGE_INTEGER timeout = Relative(5000);
    EXPECT_EQ(KeWaitForSingleObject(&event, Executive, KernelMode, FALSE, &timeout), STATUS_WAIT_0);
    EXPECT_EQ(host::InterruptTime() - start, 2000 * kMs);
    EXPECT_EQ(work.signalledAt - start, 2000 * kMs);
    // A synchronization event wakes one wait and resets.
    LARGE_INTEGER zero;
    zero.QuadPart = 0;
    EXPECT_EQ(KeWaitForSingleObject(&event, Executive, KernelMode, FALSE, &zero), STATUS_TIMEOUT);

    EXPECT_EQ(KeWaitForSingleObject(thread, Executive, KernelMode, FALSE, nullptr), STATUS_WAIT_0);
    ObDereferenceObject(thread);
}

struct TimerProbe
{
    KTIMER timer;
    KDPC dpc;
    LONG runs = 0;
    KIRQL irql = PASSIVE_LEVEL;
    LONGLONG lastRun = 0;
};

void CountTimerRun(PKDPC, PVOID context, PVOID, PVOID)
{
    auto* probe = static_cast<TimerProbe*>(context);
    probe->irql = KeGetCurrentIrql();
    probe->lastRun = host::InterruptTime();
    InterlockedIncrement(&probe->runs);
}

TEST_F(DispatcherTest, PeriodicTimerRunsItsDpcAtDispatchLevel)
{
    TimerProbe probe;
    KeInitializeTimerEx(&probe.timer, NotificationTimer);
    KeInitializeDpc(&probe.dpc, CountTimerRun, &probe);
    LONGLONG start = host::InterruptTime();
    EXPECT_FALSE(KeSetTimerEx(&probe.timer, Relative(5000), 5000, &probe.dpc));

    host::AdvanceTimeMs(4999);
    EXPECT_EQ(probe.runs, 0);
    host::AdvanceTimeMs(11001);
    EXPECT_EQ(probe.runs, 3);
    EXPECT_EQ(probe.irql, DISPATCH_LEVEL);
    EXPECT_EQ(probe.lastRun - start, 15000 * kMs);
    EXPECT_TRUE(KeReadStateTimer(&probe.timer));

    EXPECT_TRUE(KeCancelTimer(&probe.timer));
    EXPECT_FALSE(KeCancelTimer(&probe.timer));
    KeFlushQueuedDpcs();
    host::AdvanceTimeMs(20000);
    EXPECT_EQ(probe.runs, 3);
}

TEST_F(DispatcherTest, EventHandleGivesItsEventToTheRightTypeOnly)
{
    host::UserProcess client;  // a user-mode reference sees only a user process's handles
    host::ProcessScope in(client);
    HANDLE handle = host::CreateEventHandle(NotificationEvent, FALSE);
    PVOID object = nullptr;
    EXPECT_EQ(ObReferenceObjectByHandle(handle, SYNCHRONIZE, *PsThreadType, UserMode, &object, nullptr),
              STATUS_OBJECT_TYPE_MISMATCH);
    ASSERT_EQ(ObReferenceObjectByHandle(handle, SYNCHRONIZE, *ExEventObjectType, UserMode, &object, nullptr),
              STATUS_SUCCESS);
    ZwClose(handle);
    PVOID closed = nullptr;
    EXPECT_EQ(ObReferenceObjectByHandle(handle, SYNCHRONIZE, nullptr, UserMode, &closed, nullptr),
              STATUS_INVALID_HANDLE);
    KeSetEvent(static_cast<PKEVENT>(object), IO_SOUND_INCREMENT, FALSE);  // still alive through the reference
    EXPECT_EQ(KeReadStateEvent(static_cast<PKEVENT>(object)), 1);
    ObDereferenceObject(object);
}

TEST_F(DispatcherTest, TimerWithoutDpcWakesItsWaiters)
{
    KTIMER timer;
    KeInitializeTimerEx(&timer, SynchronizationTimer);
    LONGLONG start = host::InterruptTime();
    KeSetTimerEx(&timer, Relative(10), 10, nullptr);
    for (int tick = 1; tick <= 3; ++tick) {
        EXPECT_EQ(KeWaitForSingleObject(&timer, Executive, KernelMode, FALSE, nullptr), STATUS_WAIT_0);
        EXPECT_EQ(host::InterruptTime() - start, tick * 10 * kMs);
    }
    // Nothing waits on it now; a delay still ends on time.
    host::AdvanceTimeMs(25);
    EXPECT_EQ(host::InterruptTime() - start, 55 * kMs);
    EXPECT_TRUE(KeCancelTimer(&timer));
}

// Real mode, as a host program runs: time-outs and timers follow the wall clock (a few milliseconds here).
TEST_F(DispatcherTest, RealModeFollowsTheWallClock)
{
    host::SetClockMode(host::ClockMode::Real);
    KEVENT event;
    KeInitializeEvent(&event, NotificationEvent, FALSE);
    LONGLONG start = host::InterruptTime();
    LARGE_INTEGER timeout = Relative(2);
    EXPECT_EQ(KeWaitForSingleObject(&event, Executive, KernelMode, FALSE, &timeout), STATUS_TIMEOUT);
    EXPECT_GE(host::InterruptTime() - start, 2 * kMs);

    TimerProbe probe;
    KeInitializeTimerEx(&probe.timer, NotificationTimer);
    KeInitializeDpc(&probe.dpc, CountTimerRun, &probe);
    start = host::InterruptTime();
    KeSetTimer(&probe.timer, Relative(1), &probe.dpc);
    EXPECT_EQ(KeWaitForSingleObject(&probe.timer, Executive, KernelMode, FALSE, nullptr), STATUS_WAIT_0);
    EXPECT_GE(host::InterruptTime() - start, 1 * kMs);
    KeFlushQueuedDpcs();
    EXPECT_EQ(probe.runs, 1);
    host::SetClockMode(host::ClockMode::Virtual);
}

TEST_F(DispatcherTest, WaitForMultipleObjectsReportsTheSignalledIndex)
{
    KEVENT first, second;
    KeInitializeEvent(&first, NotificationEvent, FALSE);
    KeInitializeEvent(&second, NotificationEvent, TRUE);
    PVOID objects[] = {&first, &second};
    LARGE_INTEGER timeout = Relative(100);
    EXPECT_EQ(KeWaitForMultipleObjects(2, objects, WaitAny, Executive, KernelMode, FALSE, &timeout, nullptr),
              STATUS_WAIT_0 + 1);
    EXPECT_EQ(KeWaitForMultipleObjects(2, objects, WaitAll, Executive, KernelMode, FALSE, &timeout, nullptr),
              STATUS_TIMEOUT);
    KeSetEvent(&first, IO_NO_INCREMENT, FALSE);
    EXPECT_EQ(KeWaitForMultipleObjects(2, objects, WaitAll, Executive, KernelMode, FALSE, &timeout, nullptr),
              STATUS_WAIT_0);
}

void HoldMutexBriefly(PVOID context)
{
    auto* mutex = static_cast<KMUTEX*>(context);
    LARGE_INTEGER zero;
    zero.QuadPart = 0;
    // The test thread owns the mutex: a poll from here fails.
    NTSTATUS polled = KeWaitForSingleObject(mutex, Executive, KernelMode, FALSE, &zero);
    host::Notify([&] { mutex->MutantListEntry.Flink = reinterpret_cast<PLIST_ENTRY>(static_cast<intptr_t>(polled)); });
}

TEST_F(DispatcherTest, MutexIsRecursiveForItsOwnerOnly)
{
    KMUTEX mutex;
    KeInitializeMutex(&mutex, 0);
    ASSERT_EQ(KeWaitForSingleObject(&mutex, Executive, KernelMode, FALSE, nullptr), STATUS_WAIT_0);
    ASSERT_EQ(KeWaitForSingleObject(&mutex, Executive, KernelMode, FALSE, nullptr), STATUS_WAIT_0);
    mutex.MutantListEntry.Flink = nullptr;
    host::StartHostThread([&mutex] { HoldMutexBriefly(&mutex); });
    host::WaitForIdle();
    EXPECT_EQ(reinterpret_cast<intptr_t>(mutex.MutantListEntry.Flink), STATUS_TIMEOUT);
    KeReleaseMutex(&mutex, FALSE);
    KeReleaseMutex(&mutex, FALSE);
    EXPECT_EQ(KeReadStateMutex(&mutex), 1);
    KeReleaseMutex(&mutex, FALSE);
    EXPECT_TRUE(HasViolation(host::TakeViolations(), "does not own"));
}

struct ViolationCase
{
    const char* name;
    std::function<void()> act;
    const char* expected;
};

TEST_F(DispatcherTest, ContextViolationsAtDispatchLevelAreCaught)
{
    KEVENT event;
    KeInitializeEvent(&event, NotificationEvent, TRUE);
    KMUTEX mutex;
    KeInitializeMutex(&mutex, 0);
    const ViolationCase cases[] = {
        {"timed wait",
         [&] {
             LARGE_INTEGER t = Relative(10);
             KeWaitForSingleObject(&event, Executive, KernelMode, FALSE, &t);
         },
         "wait with a time-out"},
        {"mutex",
         [&] {
             LARGE_INTEGER z;
             z.QuadPart = 0;
             KeWaitForSingleObject(&mutex, Executive, KernelMode, FALSE, &z);
             KeReleaseMutex(&mutex, FALSE);
         },
         "mutex taken"},
        {"delay",
         [] {
             LARGE_INTEGER t = Relative(1);
             KeDelayExecutionThread(KernelMode, FALSE, &t);
         },
         "KeDelayExecutionThread"},
        {"paged pool", [] { ExFreePool(ExAllocatePoolWithTag(PagedPool, 8, 'tseT')); }, "paged pool"},
        {"pageable code", [] { PAGED_CODE(); }, "pageable code"},
        {"flush DPCs", [] { KeFlushQueuedDpcs(); }, "KeFlushQueuedDpcs"},
    };
    for (const ViolationCase& c : cases) {
        SCOPED_TRACE(c.name);
        KSPIN_LOCK lock;
        KeInitializeSpinLock(&lock);
        KLOCK_QUEUE_HANDLE handle;
        KeAcquireInStackQueuedSpinLock(&lock, &handle);
        EXPECT_EQ(KeGetCurrentIrql(), DISPATCH_LEVEL);
        c.act();
        KeReleaseInStackQueuedSpinLock(&handle);
        EXPECT_EQ(KeGetCurrentIrql(), PASSIVE_LEVEL);
        EXPECT_TRUE(HasViolation(host::TakeViolations(), c.expected));
    }

    // The same calls at PASSIVE_LEVEL are fine.
    ExFreePool(ExAllocatePoolWithTag(PagedPool, 8, 'tseT'));
    PAGED_CODE();
    EXPECT_TRUE(host::TakeViolations().empty());
}

// What the fixture does with a violation left at the end of a test: it fails the test.
TEST_F(DispatcherTest, PageableCodeAtDispatchLevelFailsTheTest)
{
    KIRQL old;
    KeRaiseIrql(DISPATCH_LEVEL, &old);
    PAGED_CODE();
    KeLowerIrql(old);
    EXPECT_NONFATAL_FAILURE(host::FailOnViolations(), "pageable code at IRQL 2");
    EXPECT_TRUE(host::TakeViolations().empty());
}

TEST_F(DispatcherTest, SpinLockMisuseIsCaught)
{
    KSPIN_LOCK lock;
    KeInitializeSpinLock(&lock);
    KeAcquireSpinLockAtDpcLevel(&lock);
    EXPECT_TRUE(HasViolation(host::TakeViolations(), "below DISPATCH_LEVEL"));
    KeReleaseSpinLockFromDpcLevel(&lock);
    host::TakeViolations();

    KIRQL old;
    KeAcquireSpinLock(&lock, &old);
    KIRQL inner;
    KeAcquireSpinLock(&lock, &inner);
    EXPECT_TRUE(HasViolation(host::TakeViolations(), "taken again"));
    KeLowerIrql(DISPATCH_LEVEL);
    KeReleaseSpinLock(&lock, old);
    EXPECT_EQ(lock, 0u);
}

struct WorkProbe
{
    LONG done = 0;
};

TEST_F(DispatcherTest, FlushWaitsForQueuedDpcs)
{
    WorkProbe probe;
    KDPC dpc;
    KeInitializeDpc(
        &dpc,
        [](PKDPC, PVOID context, PVOID a, PVOID) {
            auto* p = static_cast<WorkProbe*>(context);
            InterlockedExchange(&p->done, static_cast<LONG>(reinterpret_cast<ULONG_PTR>(a)));
        },
        &probe);
    EXPECT_TRUE(KeInsertQueueDpc(&dpc, reinterpret_cast<PVOID>(7), nullptr));
    KeFlushQueuedDpcs();
    EXPECT_EQ(probe.done, 7);
}

}  // namespace
