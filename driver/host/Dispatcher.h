// The host kernel's dispatcher: events, mutexes, semaphores, timers, DPCs, waits, spin locks, system threads,
// time queries and the clock that tests run virtually.
//
// In virtual mode (the default) time stands still while any host thread can run, and jumps to the next
// time-out or timer expiry when every host thread is blocked; so a 5 s timer takes no wall time. Host threads
// are the system threads, the DPC and work-item threads and the threads that hold a host::ThreadScope (the test
// fixture gives the test's own thread one). In real mode time follows the wall clock.
#pragma once

#include "driver/host/HostTypes.h"
#include "driver/host/Irql.h"
#include "driver/host/Object.h"

#include <functional>

typedef struct _DISPATCHER_HEADER
{
    UCHAR Type;
    UCHAR Absolute;
    UCHAR Size;
    UCHAR Inserted;
    LONG SignalState;
    LIST_ENTRY WaitListHead;
} DISPATCHER_HEADER;

typedef struct _KTHREAD KTHREAD, *PKTHREAD, *PRKTHREAD, ETHREAD, *PETHREAD;

typedef enum _EVENT_TYPE
{
    NotificationEvent,
    SynchronizationEvent
} EVENT_TYPE;
typedef enum _TIMER_TYPE
{
    NotificationTimer,
    SynchronizationTimer
} TIMER_TYPE;
typedef enum _WAIT_TYPE
{
    WaitAll,
    WaitAny
} WAIT_TYPE;
typedef enum _KWAIT_REASON
{
    Executive = 0,
    DelayExecution = 4,
    UserRequest = 6
} KWAIT_REASON;

typedef struct _KEVENT
{
    DISPATCHER_HEADER Header;
} KEVENT, *PKEVENT, *PRKEVENT;

typedef struct _KMUTANT
{
    DISPATCHER_HEADER Header;
    LIST_ENTRY MutantListEntry;
    PKTHREAD OwnerThread;
    BOOLEAN Abandoned;
    UCHAR ApcDisable;
} KMUTANT, KMUTEX, *PKMUTANT, *PKMUTEX, *PRKMUTEX;

typedef struct _KSEMAPHORE
{
    DISPATCHER_HEADER Header;
    LONG Limit;
} KSEMAPHORE, *PKSEMAPHORE, *PRKSEMAPHORE;

struct _KDPC;
typedef VOID KDEFERRED_ROUTINE(struct _KDPC* Dpc, PVOID DeferredContext, PVOID SystemArgument1, PVOID SystemArgument2);
typedef KDEFERRED_ROUTINE* PKDEFERRED_ROUTINE;

typedef struct _KDPC
{
    UCHAR Type;
    UCHAR Importance;
    USHORT Number;
    LIST_ENTRY DpcListEntry;
    PKDEFERRED_ROUTINE DeferredRoutine;
    PVOID DeferredContext;
    PVOID SystemArgument1;
    PVOID SystemArgument2;
    PVOID DpcData;  // non-null while queued
} KDPC, *PKDPC, *PRKDPC;

typedef struct _KTIMER
{
    DISPATCHER_HEADER Header;
    ULARGE_INTEGER DueTime;  // interrupt time, 100 ns units
    LIST_ENTRY TimerListEntry;
    PKDPC Dpc;
    ULONG Processor;
    LONG Period;  // milliseconds, 0 for a one-shot timer
} KTIMER, *PKTIMER, *PRKTIMER;

typedef ULONG_PTR KSPIN_LOCK, *PKSPIN_LOCK;

typedef struct _KSPIN_LOCK_QUEUE
{
    struct _KSPIN_LOCK_QUEUE* volatile Next;
    PKSPIN_LOCK volatile Lock;
} KSPIN_LOCK_QUEUE, *PKSPIN_LOCK_QUEUE;

typedef struct _KLOCK_QUEUE_HANDLE
{
    KSPIN_LOCK_QUEUE LockQueue;
    KIRQL OldIrql;
} KLOCK_QUEUE_HANDLE, *PKLOCK_QUEUE_HANDLE;

// Raises to APC_LEVEL while held.
typedef struct _FAST_MUTEX
{
    LONG Count;
    PKTHREAD Owner;
    ULONG Contention;
    KEVENT Event;
    ULONG OldIrql;
} FAST_MUTEX, *PFAST_MUTEX;

typedef struct _CLIENT_ID
{
    HANDLE UniqueProcess;
    HANDLE UniqueThread;
} CLIENT_ID, *PCLIENT_ID;

typedef VOID KSTART_ROUTINE(PVOID StartContext);
typedef KSTART_ROUTINE* PKSTART_ROUTINE;

#define MAXIMUM_WAIT_OBJECTS  64
#define THREAD_WAIT_OBJECTS   3
#define LOW_PRIORITY          0
#define LOW_REALTIME_PRIORITY 16
#define HIGH_PRIORITY         31
#define IO_NO_INCREMENT       0
#define IO_SOUND_INCREMENT    8
#define EVENT_INCREMENT       1
#define SEMAPHORE_INCREMENT   1
typedef struct _KWAIT_BLOCK* PKWAIT_BLOCK;

// Events.
void KeInitializeEvent(PRKEVENT event, EVENT_TYPE type, BOOLEAN state);
LONG KeSetEvent(PRKEVENT event, KPRIORITY increment, BOOLEAN wait);
LONG KeResetEvent(PRKEVENT event);
void KeClearEvent(PRKEVENT event);
LONG KeReadStateEvent(PRKEVENT event);

// Mutexes: recursive for their owner; taking one at DISPATCH_LEVEL is a violation.
void KeInitializeMutex(PRKMUTEX mutex, ULONG level);
LONG KeReleaseMutex(PRKMUTEX mutex, BOOLEAN wait);
LONG KeReadStateMutex(PRKMUTEX mutex);

void KeInitializeSemaphore(PRKSEMAPHORE semaphore, LONG count, LONG limit);
LONG KeReleaseSemaphore(PRKSEMAPHORE semaphore, KPRIORITY increment, LONG adjustment, BOOLEAN wait);
LONG KeReadStateSemaphore(PRKSEMAPHORE semaphore);

void ExInitializeFastMutex(PFAST_MUTEX mutex);
void ExAcquireFastMutex(PFAST_MUTEX mutex);
void ExReleaseFastMutex(PFAST_MUTEX mutex);
BOOLEAN ExTryToAcquireFastMutex(PFAST_MUTEX mutex);

// Waits. A negative time-out is relative, a positive one absolute system time, zero polls, null waits forever
// (all in 100 ns units). Only a zero time-out is allowed at DISPATCH_LEVEL.
NTSTATUS KeWaitForSingleObject(PVOID object, KWAIT_REASON reason, KPROCESSOR_MODE mode, BOOLEAN alertable,
                               PLARGE_INTEGER timeout);
NTSTATUS KeWaitForMultipleObjects(ULONG count, PVOID objects[], WAIT_TYPE type, KWAIT_REASON reason,
                                  KPROCESSOR_MODE mode, BOOLEAN alertable, PLARGE_INTEGER timeout,
                                  PKWAIT_BLOCK waitBlocks);
#define KeWaitForMutexObject KeWaitForSingleObject
NTSTATUS KeDelayExecutionThread(KPROCESSOR_MODE mode, BOOLEAN alertable, PLARGE_INTEGER interval);
// Busy-waits in real mode; costs no time in virtual mode.
void KeStallExecutionProcessor(ULONG microseconds);

// Time.
void KeQuerySystemTime(PLARGE_INTEGER time);
ULONGLONG KeQueryInterruptTime();
LARGE_INTEGER KeQueryPerformanceCounter(PLARGE_INTEGER frequency);
void KeQueryTickCount(PLARGE_INTEGER ticks);
ULONG KeQueryTimeIncrement();
// Returns the resolution now in force; every set request must be balanced by a clear request.
ULONG ExSetTimerResolution(ULONG desiredTime, BOOLEAN setResolution);

// Timers and DPCs. DPCs run on the host's DPC thread at DISPATCH_LEVEL, one at a time.
void KeInitializeTimer(PKTIMER timer);
void KeInitializeTimerEx(PKTIMER timer, TIMER_TYPE type);
BOOLEAN KeSetTimer(PKTIMER timer, LARGE_INTEGER dueTime, PKDPC dpc);
BOOLEAN KeSetTimerEx(PKTIMER timer, LARGE_INTEGER dueTime, LONG periodMs, PKDPC dpc);
BOOLEAN KeCancelTimer(PKTIMER timer);
BOOLEAN KeReadStateTimer(PKTIMER timer);
void KeInitializeDpc(PRKDPC dpc, PKDEFERRED_ROUTINE routine, PVOID context);
BOOLEAN KeInsertQueueDpc(PRKDPC dpc, PVOID argument1, PVOID argument2);
BOOLEAN KeRemoveQueueDpc(PRKDPC dpc);
void KeFlushQueuedDpcs();

// Spin locks raise to DISPATCH_LEVEL; taking one the thread already holds is a violation.
inline void KeInitializeSpinLock(PKSPIN_LOCK lock)
{
    *lock = 0;
}
KIRQL KeAcquireSpinLockRaiseToDpc(PKSPIN_LOCK lock);
#define KeAcquireSpinLock(lock, oldIrql) (*(oldIrql) = KeAcquireSpinLockRaiseToDpc(lock))
void KeReleaseSpinLock(PKSPIN_LOCK lock, KIRQL oldIrql);
void KeAcquireSpinLockAtDpcLevel(PKSPIN_LOCK lock);
void KeReleaseSpinLockFromDpcLevel(PKSPIN_LOCK lock);
BOOLEAN KeTryToAcquireSpinLockAtDpcLevel(PKSPIN_LOCK lock);
void KeAcquireInStackQueuedSpinLock(PKSPIN_LOCK lock, PKLOCK_QUEUE_HANDLE handle);
void KeReleaseInStackQueuedSpinLock(PKLOCK_QUEUE_HANDLE handle);
void KeAcquireInStackQueuedSpinLockAtDpcLevel(PKSPIN_LOCK lock, PKLOCK_QUEUE_HANDLE handle);
void KeReleaseInStackQueuedSpinLockFromDpcLevel(PKLOCK_QUEUE_HANDLE handle);

// System threads. The thread object is signalled when the thread ends.
NTSTATUS PsCreateSystemThread(PHANDLE threadHandle, ULONG desiredAccess, POBJECT_ATTRIBUTES attributes,
                              HANDLE processHandle, PCLIENT_ID clientId, PKSTART_ROUTINE startRoutine,
                              PVOID startContext);
[[noreturn]] NTSTATUS PsTerminateSystemThread(NTSTATUS exitStatus);
PKTHREAD KeGetCurrentThread();
#define PsGetCurrentThread() ((PETHREAD)KeGetCurrentThread())
KPRIORITY KeSetPriorityThread(PKTHREAD thread, KPRIORITY priority);
KPRIORITY KeQueryPriorityThread(PKTHREAD thread);
BOOLEAN PsIsSystemThread(PETHREAD thread);

namespace host {

enum class ClockMode
{
    Virtual,
    Real
};
void SetClockMode(ClockMode mode);
ClockMode GetClockMode();
// Interrupt time now: 100 ns units since the host started.
LONGLONG InterruptTime();
// Virtual mode: lets the host run for the given span (100 ns units) as the calling thread's timed wait, then
// waits until the host is idle. Real mode: the calling thread waits that long.
void AdvanceTime(LONGLONG span);
inline void AdvanceTimeMs(LONGLONG ms)
{
    AdvanceTime(ms * 10000);
}
// Waits until no other host thread can run and no DPC is queued or running.
void WaitForIdle();

// Counts the calling thread as a host thread for its lifetime (virtual time waits for it).
class ThreadScope
{
public:
    ThreadScope();
    ~ThreadScope();
    ThreadScope(const ThreadScope&) = delete;
    ThreadScope& operator=(const ThreadScope&) = delete;
};

// Runs the function on a new host thread at PASSIVE_LEVEL (counted from this call, so time cannot move
// before it starts); for work items and the simulated device.
void StartHostThread(std::function<void()> body);

// Waits (in real time, at most the given span) until every system thread and host thread the host started
// has returned from its main; answers whether they all did.
bool WaitForHostThreadsToEnd(unsigned milliseconds);

// Waits inside the host (blocked for virtual time) until the predicate holds or the deadline (interrupt time,
// -1 for none) passes; the predicate is evaluated under the dispatcher lock, so it reads only state that its
// writers change inside host::Notify. Returns whether the predicate held.
bool WaitUntil(const std::function<bool()>& predicate, LONGLONG deadline = -1);
// Runs the change under the dispatcher lock and re-evaluates every waiting predicate.
void Notify(const std::function<void()>& change = nullptr);

// Teardown checks of the fixture: timers still set and DPCs still queued, each cancelled on the way.
size_t CancelPendingTimers();
size_t RemoveQueuedDpcs();
// Set requests of ExSetTimerResolution not yet cleared.
LONG TimerResolutionRequests();

// An event behind a handle, as a user-mode client hands one to a driver (ObReferenceObjectByHandle with
// *ExEventObjectType gives the KEVENT); ZwClose drops the handle's reference.
HANDLE CreateEventHandle(EVENT_TYPE type, BOOLEAN initialState);

}  // namespace host
