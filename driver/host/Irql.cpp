// Per-thread interrupt request level and the violation record.
#include "driver/host/Irql.h"

#include <mutex>

namespace {

thread_local KIRQL t_irql = PASSIVE_LEVEL;

struct ViolationRecord
{
    std::mutex lock;
    std::vector<std::string> entries;
};

ViolationRecord& Violations()
{
    static ViolationRecord* record = new ViolationRecord;  // outlives every host thread
    return *record;
}

}  // namespace

KIRQL KeGetCurrentIrql()
{
    return t_irql;
}

void KeRaiseIrql(KIRQL newIrql, PKIRQL oldIrql)
{
    if (newIrql < t_irql)
        host::ReportViolation("KeRaiseIrql to " + std::to_string(newIrql) + " from " + std::to_string(t_irql));
    if (oldIrql)
        *oldIrql = t_irql;
    t_irql = newIrql;
}

void KeLowerIrql(KIRQL newIrql)
{
    if (newIrql > t_irql)
        host::ReportViolation("KeLowerIrql to " + std::to_string(newIrql) + " from " + std::to_string(t_irql));
    t_irql = newIrql;
}

KIRQL KeRaiseIrqlToDpcLevel()
{
    KIRQL old;
    KeRaiseIrql(DISPATCH_LEVEL, &old);
    return old;
}

namespace host {

void ReportViolation(const std::string& what)
{
    ViolationRecord& record = Violations();
    std::lock_guard<std::mutex> hold(record.lock);
    record.entries.push_back(what);
}

std::vector<std::string> TakeViolations()
{
    ViolationRecord& record = Violations();
    std::lock_guard<std::mutex> hold(record.lock);
    std::vector<std::string> taken;
    taken.swap(record.entries);
    return taken;
}

void CheckPageable(const char* where)
{
    if (t_irql > APC_LEVEL)
        ReportViolation(std::string("pageable code at IRQL ") + std::to_string(t_irql) + ": " + where);
}

void CheckMayBlock(const char* what)
{
    if (t_irql >= DISPATCH_LEVEL)
        ReportViolation(std::string(what) + " at IRQL " + std::to_string(t_irql));
}

void CheckPassive(const char* what)
{
    if (t_irql != PASSIVE_LEVEL)
        ReportViolation(std::string(what) + " above PASSIVE_LEVEL (IRQL " + std::to_string(t_irql) + ")");
}

void SetCurrentIrql(KIRQL irql)
{
    t_irql = irql;
}

}  // namespace host
