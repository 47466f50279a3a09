// The dispatcher: one lock over every waitable object's state, waiters satisfied by whoever signals, and the
// clock that advances virtual time when every host thread is blocked.
#include "driver/host/Dispatcher.h"

#include "driver/host/Pool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

struct _KTHREAD
{
    DISPATCHER_HEADER Header;  // signalled when the thread has ended
    KPRIORITY priority;
    BOOLEAN system;
    PKSTART_ROUTINE routine;
    PVOID context;
};

namespace {

enum ObjectType : UCHAR
{
    EventNotificationObject = 0,
    EventSynchronizationObject = 1,
    MutantObject = 2,
    SemaphoreObject = 5,
    ThreadObject = 6,
    TimerNotificationObject = 8,
    TimerSynchronizationObject = 9,
};

// System time of interrupt time 0: 2026-01-01 00:00 UTC, in 100 ns units since 1601.
const LONGLONG kSystemTimeEpoch = 134116992000000000LL;
const ULONG kClockIncrement = 156250;  // 15.625 ms, in 100 ns units
const ULONG kFinestResolution = 5000;

struct ThreadExit
{};

struct ThreadRecord
{
    int scopes = 0;
    bool hostThread = false;  // counted in Dispatcher::registered
    PKTHREAD object = nullptr;
    std::unique_ptr<KTHREAD> ownObject;  // for threads the host did not create
};
thread_local ThreadRecord t_thread;

struct Waiter
{
    PKTHREAD thread = nullptr;
    bool registered = false;
    DISPATCHER_HEADER** objects = nullptr;
    ULONG count = 0;
    WAIT_TYPE type = WaitAny;
    const std::function<bool()>* predicate = nullptr;
    LONGLONG deadline = -1;
    bool done = false;
    NTSTATUS status = STATUS_SUCCESS;
};

struct Dispatcher
{
    std::mutex lock;
    std::condition_variable wake;
    host::ClockMode mode = host::ClockMode::Virtual;
    LONGLONG virtualNow = 0;
    LONGLONG realBase = 0;
    std::chrono::steady_clock::time_point steadyBase;
    size_t registered = 0;
    std::list<Waiter*> waiters;
    std::vector<PKTIMER> timers;
    std::deque<PKDPC> dpcs;
    bool dpcRunning = false;
    bool dpcThreadStarted = false;
    LONG resolutionRequests = 0;
};

Dispatcher& D()
{
    static Dispatcher* dispatcher = new Dispatcher;  // outlives every host thread
    return *dispatcher;
}

LONGLONG NowLocked(Dispatcher& d)
{
    if (d.mode == host::ClockMode::Virtual)
        return d.virtualNow;
    auto elapsed = std::chrono::steady_clock::now() - d.steadyBase;
    return d.realBase + std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count() / 100;
}

PKTHREAD CurrentThread()
{
    if (!t_thread.object) {
        t_thread.ownObject.reset(new KTHREAD());
        t_thread.ownObject->Header.Type = ThreadObject;
        t_thread.ownObject->priority = 8;
        t_thread.object = t_thread.ownObject.get();
    }
    return t_thread.object;
}

bool IsSignalled(const DISPATCHER_HEADER* header, PKTHREAD thread)
{
    if (header->Type == MutantObject)
        return header->SignalState > 0 || reinterpret_cast<const KMUTANT*>(header)->OwnerThread == thread;
    return header->SignalState > 0;
}

void Acquire(DISPATCHER_HEADER* header, PKTHREAD thread)
{
    switch (header->Type) {
    case EventSynchronizationObject:
    case TimerSynchronizationObject:
        header->SignalState = 0;
        break;
    case SemaphoreObject:
        --header->SignalState;
        break;
    case MutantObject:
        --header->SignalState;
        reinterpret_cast<KMUTANT*>(header)->OwnerThread = thread;
        break;
    default:
        break;
    }
}

bool TrySatisfy(Waiter& w)
{
    if (w.done)
        return false;
    if (w.predicate) {
        if (!(*w.predicate)())
            return false;
    } else if (w.count == 0) {
        return false;  // a pure delay ends only by its time-out
    } else if (w.type == WaitAny) {
        ULONG i = 0;
        while (i < w.count && !IsSignalled(w.objects[i], w.thread))
            ++i;
        if (i == w.count)
            return false;
        Acquire(w.objects[i], w.thread);
        w.status = STATUS_WAIT_0 + static_cast<NTSTATUS>(i);
    } else {
        for (ULONG i = 0; i < w.count; ++i)
            if (!IsSignalled(w.objects[i], w.thread))
                return false;
        for (ULONG i = 0; i < w.count; ++i)
            Acquire(w.objects[i], w.thread);
        w.status = STATUS_WAIT_0;
    }
    w.done = true;
    return true;
}

void SatisfyWaiters(Dispatcher& d)
{
    bool any = false;
    for (Waiter* w : d.waiters)
        any = TrySatisfy(*w) || any;
    if (any)
        d.wake.notify_all();
}

bool AnyRunnable(Dispatcher& d)
{
    size_t blockedRegistered = 0;
    for (Waiter* w : d.waiters) {
        if (w->done)
            return true;
        if (w->registered)
            ++blockedRegistered;
    }
    return d.registered > blockedRegistered;
}

// A timer moves time on only when its expiry can wake something: it has a DPC or a thread waits for it.
// (A periodic timer that nothing looks at would otherwise run virtual time on for ever.)
bool Matters(Dispatcher& d, PKTIMER timer)
{
    if (timer->Dpc)
        return true;
    for (Waiter* w : d.waiters)
        for (ULONG i = 0; i < w->count; ++i)
            if (w->objects[i] == &timer->Header)
                return true;
    return false;
}

bool EarliestDeadline(Dispatcher& d, LONGLONG* earliest)
{
    bool found = false;
    for (Waiter* w : d.waiters)
        if (!w->done && w->deadline >= 0 && (!found || w->deadline < *earliest)) {
            *earliest = w->deadline;
            found = true;
        }
    for (PKTIMER timer : d.timers) {
        if (!Matters(d, timer))
            continue;
        LONGLONG due = static_cast<LONGLONG>(timer->DueTime.QuadPart);
        if (!found || due < *earliest) {
            *earliest = due;
            found = true;
        }
    }
    return found;
}

void DpcThreadMain();

void StartDpcThreadLocked(Dispatcher& d)
{
    if (d.dpcThreadStarted)
        return;
    d.dpcThreadStarted = true;
    ++d.registered;
    std::thread(DpcThreadMain).detach();
}

bool QueueDpcLocked(Dispatcher& d, PKDPC dpc, PVOID argument1, PVOID argument2)
{
    if (dpc->DpcData)
        return false;
    dpc->DpcData = dpc;
    dpc->SystemArgument1 = argument1;
    dpc->SystemArgument2 = argument2;
    d.dpcs.push_back(dpc);
    StartDpcThreadLocked(d);
    SatisfyWaiters(d);
    return true;
}

void ExpireDue(Dispatcher& d, LONGLONG now)
{
    std::vector<PKTIMER> expired;
    for (PKTIMER timer : d.timers)
        if (static_cast<LONGLONG>(timer->DueTime.QuadPart) <= now)
            expired.push_back(timer);
    for (PKTIMER timer : expired) {
        d.timers.erase(std::find(d.timers.begin(), d.timers.end(), timer));
        timer->Header.Inserted = FALSE;
        timer->Header.SignalState = 1;
        if (timer->Period > 0) {
            timer->DueTime.QuadPart += static_cast<ULONGLONG>(timer->Period) * 10000;
            if (static_cast<LONGLONG>(timer->DueTime.QuadPart) <= now)
                timer->DueTime.QuadPart = static_cast<ULONGLONG>(now) + static_cast<ULONGLONG>(timer->Period) * 10000;
            timer->Header.Inserted = TRUE;
            d.timers.push_back(timer);
        }
        if (timer->Dpc) {
            LARGE_INTEGER at;
            at.QuadPart = kSystemTimeEpoch + now;
            QueueDpcLocked(d, timer->Dpc, reinterpret_cast<PVOID>(static_cast<ULONG_PTR>(at.u.LowPart)),
                           reinterpret_cast<PVOID>(static_cast<ULONG_PTR>(static_cast<ULONG>(at.u.HighPart))));
        }
    }
    SatisfyWaiters(d);
    for (Waiter* w : d.waiters)
        if (!w->done && w->deadline >= 0 && w->deadline <= now) {
            w->done = true;
            w->status = STATUS_TIMEOUT;
        }
    d.wake.notify_all();
}

// Virtual mode: while nothing can run, jump to the next deadline.
void Advance(Dispatcher& d)
{
    if (d.mode != host::ClockMode::Virtual)
        return;
    for (;;) {
        SatisfyWaiters(d);
        if (AnyRunnable(d))
            return;
        LONGLONG next;
        if (!EarliestDeadline(d, &next))
            return;
        d.virtualNow = std::max(d.virtualNow, next);
        ExpireDue(d, d.virtualNow);
    }
}

// Every host thread blocked without a time-out and nothing changed for this long: a deadlock. A test would
// otherwise hang until its time limit; it stops here with what was waiting.
const std::chrono::seconds kStallLimit(30);

[[noreturn]] void ReportStall(Dispatcher& d)
{
    std::fprintf(stderr,
                 "host: every host thread is blocked with nothing to wake it (%zu host threads, %zu waits, "
                 "%zu timers); stopping\n",
                 d.registered, d.waiters.size(), d.timers.size());
    std::abort();
}

void Block(Dispatcher& d, std::unique_lock<std::mutex>& hold, Waiter& w)
{
    w.registered = t_thread.hostThread;
    if (!w.thread)
        w.thread = CurrentThread();
    if (TrySatisfy(w))
        return;
    if (w.deadline >= 0 && w.deadline <= NowLocked(d)) {
        w.done = true;
        w.status = STATUS_TIMEOUT;
        return;
    }
    d.waiters.push_back(&w);
    SatisfyWaiters(d);
    while (!w.done) {
        if (d.mode == host::ClockMode::Virtual) {
            Advance(d);
            if (w.done)
                break;
            if (d.wake.wait_for(hold, kStallLimit) == std::cv_status::timeout && !w.done) {
                LONGLONG next;
                if (!AnyRunnable(d) && !EarliestDeadline(d, &next))
                    ReportStall(d);
            }
        } else {
            LONGLONG next;
            if (EarliestDeadline(d, &next))
                d.wake.wait_until(hold, d.steadyBase + std::chrono::nanoseconds((next - d.realBase) * 100));
            else
                d.wake.wait(hold);
            if (d.mode == host::ClockMode::Real)
                ExpireDue(d, NowLocked(d));
        }
    }
    d.waiters.remove(&w);
}

LONGLONG DeadlineOf(Dispatcher& d, const LARGE_INTEGER* timeout)
{
    if (!timeout)
        return -1;
    LONGLONG now = NowLocked(d);
    if (timeout->QuadPart < 0)
        return now - timeout->QuadPart;
    if (timeout->QuadPart == 0)
        return now;
    return std::max<LONGLONG>(0, timeout->QuadPart - kSystemTimeEpoch);
}

void EndHostThreadLocked(Dispatcher& d)
{
    if (t_thread.hostThread) {
        t_thread.hostThread = false;
        --d.registered;
    }
    SatisfyWaiters(d);
    Advance(d);
}

void DpcThreadMain()
{
    Dispatcher& d = D();
    t_thread.hostThread = true;
    CurrentThread()->system = TRUE;
    const std::function<bool()> queued = [&d] { return !d.dpcs.empty(); };
    for (;;) {
        KDPC copy;
        {
            std::unique_lock<std::mutex> hold(d.lock);
            d.dpcRunning = false;
            Waiter w;
            w.predicate = &queued;
            Block(d, hold, w);
            PKDPC dpc = d.dpcs.front();
            d.dpcs.pop_front();
            dpc->DpcData = nullptr;
            copy = *dpc;
            copy.DpcData = dpc;
            d.dpcRunning = true;
        }
        host::SetCurrentIrql(DISPATCH_LEVEL);
        copy.DeferredRoutine(static_cast<PKDPC>(copy.DpcData), copy.DeferredContext, copy.SystemArgument1,
                             copy.SystemArgument2);
        if (KeGetCurrentIrql() != DISPATCH_LEVEL)
            host::ReportViolation("a DPC returned at IRQL " + std::to_string(KeGetCurrentIrql()));
        host::SetCurrentIrql(PASSIVE_LEVEL);
    }
}

NTSTATUS WaitObjects(ULONG count, PVOID objects[], WAIT_TYPE type, PLARGE_INTEGER timeout)
{
    if (KeGetCurrentIrql() >= DISPATCH_LEVEL) {
        if (!timeout || timeout->QuadPart != 0)
            host::ReportViolation("a wait with a time-out at IRQL " + std::to_string(KeGetCurrentIrql()));
        for (ULONG i = 0; i < count; ++i)
            if (static_cast<DISPATCHER_HEADER*>(objects[i])->Type == MutantObject)
                host::ReportViolation("a mutex taken at IRQL " + std::to_string(KeGetCurrentIrql()));
    }
    if (count == 0 || count > MAXIMUM_WAIT_OBJECTS) {
        host::ReportViolation("a wait for " + std::to_string(count) + " objects");
        return STATUS_INVALID_PARAMETER;
    }
    Dispatcher& d = D();
    std::unique_lock<std::mutex> hold(d.lock);
    Waiter w;
    w.objects = reinterpret_cast<DISPATCHER_HEADER**>(objects);
    w.count = count;
    w.type = type;
    w.deadline = DeadlineOf(d, timeout);
    Block(d, hold, w);
    return w.status;
}

// Threads the host started whose main has not yet returned; the fixture waits for them before its leak check,
// since a thread drops its own references after the waiters it wakes may have gone on.
std::atomic<int> g_threadsFinishing{0};

void SystemThreadMain(PKTHREAD thread)
{
    t_thread.hostThread = true;
    t_thread.object = thread;
    host::SetCurrentIrql(PASSIVE_LEVEL);
    try {
        thread->routine(thread->context);
    } catch (const ThreadExit&) {}
    if (KeGetCurrentIrql() != PASSIVE_LEVEL)
        host::ReportViolation("a system thread ended at IRQL " + std::to_string(KeGetCurrentIrql()));
    {
        Dispatcher& d = D();
        std::lock_guard<std::mutex> hold(d.lock);
        thread->Header.SignalState = 1;
        EndHostThreadLocked(d);
    }
    t_thread.object = nullptr;
    ObDereferenceObject(thread);
    g_threadsFinishing.fetch_sub(1);
}

void DestroyThreadObject(PVOID object)
{
    ExFreePoolWithTag(object, 'erhT');
}

// The signal state of an event, mutex or semaphore, read under the dispatcher lock.
LONG ReadSignalState(const DISPATCHER_HEADER& header)
{
    Dispatcher& d = D();
    std::lock_guard<std::mutex> hold(d.lock);
    return header.SignalState;
}

// Runs change(previous) on an object under the dispatcher lock and returns the state it had before; change returns
// whether the waiters are to be looked at again.
template <class Change>
LONG ChangeSignalState(DISPATCHER_HEADER& header, Change change)
{
    Dispatcher& d = D();
    std::lock_guard<std::mutex> hold(d.lock);
    const LONG previous = header.SignalState;
    if (change(previous))
        SatisfyWaiters(d);
    return previous;
}

}  // namespace

// ---- events, mutexes, semaphores, fast mutexes

void KeInitializeEvent(PRKEVENT event, EVENT_TYPE type, BOOLEAN state)
{
    event->Header = DISPATCHER_HEADER();
    event->Header.Type = type == NotificationEvent ? EventNotificationObject : EventSynchronizationObject;
    event->Header.SignalState = state ? 1 : 0;
}

LONG KeSetEvent(PRKEVENT event, KPRIORITY increment, BOOLEAN wait)
{
    (void)increment;
    (void)wait;
    return ChangeSignalState(event->Header, [&](LONG) {
        event->Header.SignalState = 1;
        return true;
    });
}

LONG KeResetEvent(PRKEVENT event)
{
    return ChangeSignalState(event->Header, [&](LONG) {
        event->Header.SignalState = 0;
        return false;
    });
}

void KeClearEvent(PRKEVENT event)
{
    KeResetEvent(event);
}

LONG KeReadStateEvent(PRKEVENT event)
{
    return ReadSignalState(event->Header);
}

void KeInitializeMutex(PRKMUTEX mutex, ULONG level)
{
    (void)level;
    *mutex = KMUTEX();
    mutex->Header.Type = MutantObject;
    mutex->Header.SignalState = 1;
}

LONG KeReleaseMutex(PRKMUTEX mutex, BOOLEAN wait)
{
    (void)wait;
    return ChangeSignalState(mutex->Header, [&](LONG previous) {
        if (mutex->OwnerThread != CurrentThread() || previous > 0) {
            host::ReportViolation("KeReleaseMutex by a thread that does not own the mutex");
            return false;
        }
        if (++mutex->Header.SignalState == 1)
            mutex->OwnerThread = nullptr;
        return true;
    });
}

LONG KeReadStateMutex(PRKMUTEX mutex)
{
    return ReadSignalState(mutex->Header);
}

void KeInitializeSemaphore(PRKSEMAPHORE semaphore, LONG count, LONG limit)
{
    *semaphore = KSEMAPHORE();
    semaphore->Header.Type = SemaphoreObject;
    semaphore->Header.SignalState = count;
    semaphore->Limit = limit;
}

LONG KeReleaseSemaphore(PRKSEMAPHORE semaphore, KPRIORITY increment, LONG adjustment, BOOLEAN wait)
{
    (void)increment;
    (void)wait;
    return ChangeSignalState(semaphore->Header, [&](LONG previous) {
        if (adjustment <= 0 || previous > semaphore->Limit - adjustment) {
            host::ReportViolation("KeReleaseSemaphore beyond the semaphore's limit");
            return false;
        }
        semaphore->Header.SignalState += adjustment;
        return true;
    });
}

LONG KeReadStateSemaphore(PRKSEMAPHORE semaphore)
{
    return ReadSignalState(semaphore->Header);
}

void ExInitializeFastMutex(PFAST_MUTEX mutex)
{
    *mutex = FAST_MUTEX();
    mutex->Count = 1;
    KeInitializeEvent(&mutex->Event, SynchronizationEvent, TRUE);
}

void ExAcquireFastMutex(PFAST_MUTEX mutex)
{
    if (KeGetCurrentIrql() > APC_LEVEL)
        host::ReportViolation("ExAcquireFastMutex at IRQL " + std::to_string(KeGetCurrentIrql()));
    if (mutex->Owner == CurrentThread())
        host::ReportViolation("ExAcquireFastMutex by the thread that holds it");
    KIRQL old = KeGetCurrentIrql();
    PVOID object = &mutex->Event;
    WaitObjects(1, &object, WaitAny, nullptr);
    host::SetCurrentIrql(std::max<KIRQL>(old, APC_LEVEL));
    mutex->Owner = CurrentThread();
    mutex->Count = 0;
    mutex->OldIrql = old;
}

BOOLEAN ExTryToAcquireFastMutex(PFAST_MUTEX mutex)
{
    KIRQL old = KeGetCurrentIrql();
    LARGE_INTEGER zero;
    zero.QuadPart = 0;
    PVOID object = &mutex->Event;
    if (WaitObjects(1, &object, WaitAny, &zero) != STATUS_WAIT_0)
        return FALSE;
    host::SetCurrentIrql(std::max<KIRQL>(old, APC_LEVEL));
    mutex->Owner = CurrentThread();
    mutex->Count = 0;
    mutex->OldIrql = old;
    return TRUE;
}

void ExReleaseFastMutex(PFAST_MUTEX mutex)
{
    if (mutex->Owner != CurrentThread()) {
        host::ReportViolation("ExReleaseFastMutex by a thread that does not hold it");
        return;
    }
    KIRQL old = static_cast<KIRQL>(mutex->OldIrql);
    mutex->Owner = nullptr;
    mutex->Count = 1;
    KeSetEvent(&mutex->Event, 0, FALSE);
    KeLowerIrql(old);
}

// ---- waits and time

NTSTATUS KeWaitForSingleObject(PVOID object, KWAIT_REASON reason, KPROCESSOR_MODE mode, BOOLEAN alertable,
                               PLARGE_INTEGER timeout)
{
    (void)reason;
    (void)mode;
    (void)alertable;
    return WaitObjects(1, &object, WaitAny, timeout);
}

NTSTATUS KeWaitForMultipleObjects(ULONG count, PVOID objects[], WAIT_TYPE type, KWAIT_REASON reason,
                                  KPROCESSOR_MODE mode, BOOLEAN alertable, PLARGE_INTEGER timeout,
                                  PKWAIT_BLOCK waitBlocks)
{
    (void)reason;
    (void)mode;
    (void)alertable;
    if (count > THREAD_WAIT_OBJECTS && !waitBlocks)
        host::ReportViolation("KeWaitForMultipleObjects for more than 3 objects without wait blocks");
    return WaitObjects(count, objects, type, timeout);
}

NTSTATUS KeDelayExecutionThread(KPROCESSOR_MODE mode, BOOLEAN alertable, PLARGE_INTEGER interval)
{
    (void)mode;
    (void)alertable;
    host::CheckMayBlock("KeDelayExecutionThread");
    Dispatcher& d = D();
    std::unique_lock<std::mutex> hold(d.lock);
    Waiter w;
    w.deadline = DeadlineOf(d, interval);
    if (w.deadline < 0)
        w.deadline = NowLocked(d);
    Block(d, hold, w);
    return STATUS_SUCCESS;
}

void KeStallExecutionProcessor(ULONG microseconds)
{
    if (host::GetClockMode() == host::ClockMode::Real) {
        auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(microseconds);
        while (std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
    }
}

void KeQuerySystemTime(PLARGE_INTEGER time)
{
    time->QuadPart = kSystemTimeEpoch + host::InterruptTime();
}

ULONGLONG KeQueryInterruptTime()
{
    return static_cast<ULONGLONG>(host::InterruptTime());
}

LARGE_INTEGER KeQueryPerformanceCounter(PLARGE_INTEGER frequency)
{
    if (frequency)
        frequency->QuadPart = 10000000;
    LARGE_INTEGER counter;
    counter.QuadPart = host::InterruptTime();
    return counter;
}

void KeQueryTickCount(PLARGE_INTEGER ticks)
{
    ticks->QuadPart = host::InterruptTime() / kClockIncrement;
}

ULONG KeQueryTimeIncrement()
{
    return kClockIncrement;
}

ULONG ExSetTimerResolution(ULONG desiredTime, BOOLEAN setResolution)
{
    Dispatcher& d = D();
    std::lock_guard<std::mutex> hold(d.lock);
    if (setResolution) {
        ++d.resolutionRequests;
        return std::min(kClockIncrement, std::max(kFinestResolution, desiredTime));
    }
    if (d.resolutionRequests == 0)
        host::ReportViolation("ExSetTimerResolution clears a request that was never set");
    else
        --d.resolutionRequests;
    return kClockIncrement;
}

// ---- timers and DPCs

void KeInitializeTimer(PKTIMER timer)
{
    KeInitializeTimerEx(timer, NotificationTimer);
}

void KeInitializeTimerEx(PKTIMER timer, TIMER_TYPE type)
{
    *timer = KTIMER();
    timer->Header.Type = type == NotificationTimer ? TimerNotificationObject : TimerSynchronizationObject;
}

BOOLEAN KeSetTimer(PKTIMER timer, LARGE_INTEGER dueTime, PKDPC dpc)
{
    return KeSetTimerEx(timer, dueTime, 0, dpc);
}

BOOLEAN KeSetTimerEx(PKTIMER timer, LARGE_INTEGER dueTime, LONG periodMs, PKDPC dpc)
{
    Dispatcher& d = D();
    std::lock_guard<std::mutex> hold(d.lock);
    BOOLEAN wasSet = timer->Header.Inserted;
    if (wasSet)
        d.timers.erase(std::find(d.timers.begin(), d.timers.end(), timer));
    LONGLONG now = NowLocked(d);
    LONGLONG due = DeadlineOf(d, &dueTime);
    timer->DueTime.QuadPart = static_cast<ULONGLONG>(std::max(due, now));
    timer->Period = periodMs;
    timer->Dpc = dpc;
    timer->Header.SignalState = 0;
    timer->Header.Inserted = TRUE;
    d.timers.push_back(timer);
    if (dpc)
        StartDpcThreadLocked(d);
    if (due <= now)
        ExpireDue(d, now);
    else
        d.wake.notify_all();  // real-mode sleepers take the new earliest deadline
    return wasSet;
}

BOOLEAN KeCancelTimer(PKTIMER timer)
{
    Dispatcher& d = D();
    std::lock_guard<std::mutex> hold(d.lock);
    BOOLEAN wasSet = timer->Header.Inserted;
    if (wasSet)
        d.timers.erase(std::find(d.timers.begin(), d.timers.end(), timer));
    timer->Header.Inserted = FALSE;
    return wasSet;
}

BOOLEAN KeReadStateTimer(PKTIMER timer)
{
    Dispatcher& d = D();
    std::lock_guard<std::mutex> hold(d.lock);
    if (d.mode == host::ClockMode::Real)
        ExpireDue(d, NowLocked(d));  // a poller may be the only thread that looks at the clock
    return timer->Header.SignalState > 0;
}

void KeInitializeDpc(PRKDPC dpc, PKDEFERRED_ROUTINE routine, PVOID context)
{
    *dpc = KDPC();
    dpc->Type = 19;
    dpc->DeferredRoutine = routine;
    dpc->DeferredContext = context;
}

BOOLEAN KeInsertQueueDpc(PRKDPC dpc, PVOID argument1, PVOID argument2)
{
    Dispatcher& d = D();
    std::lock_guard<std::mutex> hold(d.lock);
    return QueueDpcLocked(d, dpc, argument1, argument2);
}

BOOLEAN KeRemoveQueueDpc(PRKDPC dpc)
{
    Dispatcher& d = D();
    std::lock_guard<std::mutex> hold(d.lock);
    auto it = std::find(d.dpcs.begin(), d.dpcs.end(), dpc);
    if (it == d.dpcs.end())
        return FALSE;
    d.dpcs.erase(it);
    dpc->DpcData = nullptr;
    return TRUE;
}

void KeFlushQueuedDpcs()
{
    host::CheckMayBlock("KeFlushQueuedDpcs");
    Dispatcher& d = D();
    host::WaitUntil([&d] { return d.dpcs.empty() && !d.dpcRunning; });
}

// ---- spin locks

namespace {

ULONG_PTR LockToken()
{
    return reinterpret_cast<ULONG_PTR>(&t_thread) | 1;
}

void AcquireLock(PKSPIN_LOCK lock)
{
    ULONG_PTR me = LockToken();
    if (__atomic_load_n(lock, __ATOMIC_RELAXED) == me) {
        host::ReportViolation("a spin lock taken again by the thread that holds it");
        return;
    }
    for (;;) {
        ULONG_PTR expected = 0;
        if (__atomic_compare_exchange_n(lock, &expected, me, false, __ATOMIC_ACQUIRE, __ATOMIC_RELAXED))
            return;
        std::this_thread::yield();
    }
}

void ReleaseLock(PKSPIN_LOCK lock)
{
    if (__atomic_load_n(lock, __ATOMIC_RELAXED) != LockToken())
        host::ReportViolation("a spin lock released by a thread that does not hold it");
    __atomic_store_n(lock, 0, __ATOMIC_RELEASE);
}

void RequireDispatchLevel(const char* what)
{
    if (KeGetCurrentIrql() < DISPATCH_LEVEL)
        host::ReportViolation(std::string(what) + " below DISPATCH_LEVEL");
}

}  // namespace

KIRQL KeAcquireSpinLockRaiseToDpc(PKSPIN_LOCK lock)
{
    KIRQL old = KeGetCurrentIrql();
    if (old > DISPATCH_LEVEL)
        host::ReportViolation("KeAcquireSpinLock above DISPATCH_LEVEL");
    host::SetCurrentIrql(DISPATCH_LEVEL);
    AcquireLock(lock);
    return old;
}

void KeReleaseSpinLock(PKSPIN_LOCK lock, KIRQL oldIrql)
{
    RequireDispatchLevel("KeReleaseSpinLock");
    ReleaseLock(lock);
    KeLowerIrql(oldIrql);
}

void KeAcquireSpinLockAtDpcLevel(PKSPIN_LOCK lock)
{
    RequireDispatchLevel("KeAcquireSpinLockAtDpcLevel");
    AcquireLock(lock);
}

void KeReleaseSpinLockFromDpcLevel(PKSPIN_LOCK lock)
{
    RequireDispatchLevel("KeReleaseSpinLockFromDpcLevel");
    ReleaseLock(lock);
}

BOOLEAN KeTryToAcquireSpinLockAtDpcLevel(PKSPIN_LOCK lock)
{
    RequireDispatchLevel("KeTryToAcquireSpinLockAtDpcLevel");
    ULONG_PTR expected = 0;
    return __atomic_compare_exchange_n(lock, &expected, LockToken(), false, __ATOMIC_ACQUIRE, __ATOMIC_RELAXED);
}

void KeAcquireInStackQueuedSpinLock(PKSPIN_LOCK lock, PKLOCK_QUEUE_HANDLE handle)
{
    handle->LockQueue.Next = nullptr;
    handle->LockQueue.Lock = lock;
    handle->OldIrql = KeAcquireSpinLockRaiseToDpc(lock);
}

void KeReleaseInStackQueuedSpinLock(PKLOCK_QUEUE_HANDLE handle)
{
    KeReleaseSpinLock(handle->LockQueue.Lock, handle->OldIrql);
}

void KeAcquireInStackQueuedSpinLockAtDpcLevel(PKSPIN_LOCK lock, PKLOCK_QUEUE_HANDLE handle)
{
    handle->LockQueue.Next = nullptr;
    handle->LockQueue.Lock = lock;
    handle->OldIrql = DISPATCH_LEVEL;
    KeAcquireSpinLockAtDpcLevel(lock);
}

void KeReleaseInStackQueuedSpinLockFromDpcLevel(PKLOCK_QUEUE_HANDLE handle)
{
    KeReleaseSpinLockFromDpcLevel(handle->LockQueue.Lock);
}

// ---- system threads

NTSTATUS PsCreateSystemThread(PHANDLE threadHandle, ULONG desiredAccess, POBJECT_ATTRIBUTES attributes,
                              HANDLE processHandle, PCLIENT_ID clientId, PKSTART_ROUTINE startRoutine,
                              PVOID startContext)
{
    (void)desiredAccess;
    (void)attributes;
    (void)processHandle;
    host::CheckPassive("PsCreateSystemThread");
    if (!threadHandle || !startRoutine)
        return STATUS_INVALID_PARAMETER;
    void* memory = ExAllocatePoolWithTag(NonPagedPoolNx, sizeof(KTHREAD), 'erhT');
    if (!memory)
        return STATUS_INSUFFICIENT_RESOURCES;
    PKTHREAD thread = new (memory) KTHREAD();
    thread->Header.Type = ThreadObject;
    thread->priority = 8;
    thread->system = TRUE;
    thread->routine = startRoutine;
    thread->context = startContext;
    host::RegisterObject(thread, *PsThreadType, DestroyThreadObject);
    ObReferenceObject(thread);  // the running thread's own reference
    *threadHandle = host::CreateHandle(thread);
    if (clientId) {
        clientId->UniqueProcess = reinterpret_cast<HANDLE>(4);
        clientId->UniqueThread = thread;
    }
    {
        Dispatcher& d = D();
        std::lock_guard<std::mutex> hold(d.lock);
        ++d.registered;
    }
    g_threadsFinishing.fetch_add(1);
    std::thread(SystemThreadMain, thread).detach();
    return STATUS_SUCCESS;
}

NTSTATUS PsTerminateSystemThread(NTSTATUS exitStatus)
{
    (void)exitStatus;
    if (!t_thread.object || !t_thread.object->system || !t_thread.object->routine)
        host::ReportViolation("PsTerminateSystemThread outside a system thread");
    throw ThreadExit();
}

PKTHREAD KeGetCurrentThread()
{
    return CurrentThread();
}

KPRIORITY KeSetPriorityThread(PKTHREAD thread, KPRIORITY priority)
{
    KPRIORITY old = thread->priority;
    thread->priority = priority;
    return old;
}

KPRIORITY KeQueryPriorityThread(PKTHREAD thread)
{
    return thread->priority;
}

BOOLEAN PsIsSystemThread(PETHREAD thread)
{
    return thread->system;
}

// ---- the host's own controls

namespace host {

void SetClockMode(ClockMode mode)
{
    Dispatcher& d = D();
    std::lock_guard<std::mutex> hold(d.lock);
    LONGLONG now = NowLocked(d);
    d.mode = mode;
    d.virtualNow = now;
    d.realBase = now;
    d.steadyBase = std::chrono::steady_clock::now();
    d.wake.notify_all();
    Advance(d);
}

ClockMode GetClockMode()
{
    Dispatcher& d = D();
    std::lock_guard<std::mutex> hold(d.lock);
    return d.mode;
}

LONGLONG InterruptTime()
{
    Dispatcher& d = D();
    std::lock_guard<std::mutex> hold(d.lock);
    return NowLocked(d);
}

void AdvanceTime(LONGLONG span)
{
    {
        Dispatcher& d = D();
        std::unique_lock<std::mutex> hold(d.lock);
        Waiter w;
        w.deadline = NowLocked(d) + std::max<LONGLONG>(0, span);
        Block(d, hold, w);
    }
    if (GetClockMode() == ClockMode::Virtual)
        WaitForIdle();
}

void WaitForIdle()
{
    Dispatcher& d = D();
    Waiter* self = nullptr;
    const std::function<bool()> idle = [&d, &self] {
        size_t blocked = 0;
        for (Waiter* w : d.waiters) {
            if (w == self)
                continue;
            if (w->done)
                return false;
            if (w->registered)
                ++blocked;
        }
        return blocked + (self->registered ? 1 : 0) == d.registered && d.dpcs.empty() && !d.dpcRunning;
    };
    std::unique_lock<std::mutex> hold(d.lock);
    Waiter w;
    w.predicate = &idle;
    self = &w;
    w.registered = t_thread.hostThread;
    Block(d, hold, w);
}

ThreadScope::ThreadScope()
{
    Dispatcher& d = D();
    std::lock_guard<std::mutex> hold(d.lock);
    if (t_thread.scopes++ == 0 && !t_thread.hostThread) {
        t_thread.hostThread = true;
        ++d.registered;
    }
}

ThreadScope::~ThreadScope()
{
    Dispatcher& d = D();
    std::lock_guard<std::mutex> hold(d.lock);
    if (--t_thread.scopes == 0)
        EndHostThreadLocked(d);
}

void StartHostThread(std::function<void()> body)
{
    {
        Dispatcher& d = D();
        std::lock_guard<std::mutex> hold(d.lock);
        ++d.registered;
    }
    g_threadsFinishing.fetch_add(1);
    std::thread([body] {
        t_thread.hostThread = true;
        SetCurrentIrql(PASSIVE_LEVEL);
        body();
        if (KeGetCurrentIrql() != PASSIVE_LEVEL)
            ReportViolation("a host thread ended at IRQL " + std::to_string(KeGetCurrentIrql()));
        {
            Dispatcher& d = D();
            std::lock_guard<std::mutex> hold(d.lock);
            EndHostThreadLocked(d);
        }
        g_threadsFinishing.fetch_sub(1);
    }).detach();
}

bool WaitForHostThreadsToEnd(unsigned milliseconds)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (g_threadsFinishing.load() > 0) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

bool WaitUntil(const std::function<bool()>& predicate, LONGLONG deadline)
{
    Dispatcher& d = D();
    std::unique_lock<std::mutex> hold(d.lock);
    Waiter w;
    w.predicate = &predicate;
    w.deadline = deadline;
    Block(d, hold, w);
    return w.status != STATUS_TIMEOUT;
}

void Notify(const std::function<void()>& change)
{
    Dispatcher& d = D();
    std::lock_guard<std::mutex> hold(d.lock);
    if (change)
        change();
    SatisfyWaiters(d);
}

size_t CancelPendingTimers()
{
    Dispatcher& d = D();
    std::lock_guard<std::mutex> hold(d.lock);
    size_t count = d.timers.size();
    for (PKTIMER timer : d.timers)
        timer->Header.Inserted = FALSE;
    d.timers.clear();
    return count;
}

size_t RemoveQueuedDpcs()
{
    Dispatcher& d = D();
    std::lock_guard<std::mutex> hold(d.lock);
    size_t count = d.dpcs.size();
    for (PKDPC dpc : d.dpcs)
        dpc->DpcData = nullptr;
    d.dpcs.clear();
    return count;
}

HANDLE CreateEventHandle(EVENT_TYPE type, BOOLEAN initialState)
{
    auto* event = static_cast<PKEVENT>(ExAllocatePoolWithTag(NonPagedPoolNx, sizeof(KEVENT), 'tnvE'));
    if (!event)
        return nullptr;
    KeInitializeEvent(event, type, initialState);
    RegisterObject(event, *ExEventObjectType, [](PVOID object) { ExFreePoolWithTag(object, 'tnvE'); });
    return CreateHandle(event);
}

LONG TimerResolutionRequests()
{
    Dispatcher& d = D();
    std::lock_guard<std::mutex> hold(d.lock);
    return d.resolutionRequests;
}

}  // namespace host
