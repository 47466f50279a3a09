// The host's checks around one fuzz input.
#include "driver/host/fuzz/FuzzHost.h"

#include "driver/host/Irql.h"
#include "driver/host/Pool.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace host {

void FuzzCheckFailed(const char* what, const std::string& detail)
{
    std::fprintf(stderr, "host check failed: %s\n%s\n", what, detail.c_str());
    std::abort();
}

CFuzzInput::CFuzzInput()
{
    PoolFailAfter(SIZE_MAX);
    SetClockMode(ClockMode::Virtual);
    TakeViolations();
    m_scope.reset(new ThreadScope);
    m_blocksAtStart = PoolBlockCount();
}

CFuzzInput::~CFuzzInput()
{
    PoolFailAfter(SIZE_MAX);
    if (CancelPendingTimers() != 0)
        FuzzCheckFailed("timer(s) still set at the end of the input");
    if (RemoveQueuedDpcs() != 0)
        FuzzCheckFailed("DPC(s) still queued at the end of the input");
    for (const std::string& violation : TakeViolations())
        FuzzCheckFailed("execution-context violation", violation);
    if (KeGetCurrentIrql() != PASSIVE_LEVEL)
        FuzzCheckFailed("the input ends above PASSIVE_LEVEL");
    m_scope.reset();
    if (!WaitForHostThreadsToEnd(5000))
        FuzzCheckFailed("host thread(s) still running at the end of the input");
    const size_t now = PoolBlockCount();
    if (now > m_blocksAtStart)
        FuzzCheckFailed("pool leaked", std::to_string(now - m_blocksAtStart) + " block(s):\n" + PoolReport());
}

}  // namespace host
