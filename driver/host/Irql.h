// Per-thread interrupt request level and the execution-context checks the host layer makes.
#pragma once

#include "driver/host/HostTypes.h"

#include <string>
#include <vector>

#define PASSIVE_LEVEL  0
#define LOW_LEVEL      0
#define APC_LEVEL      1
#define DISPATCH_LEVEL 2
#define HIGH_LEVEL     15

KIRQL KeGetCurrentIrql();
// Raising to a lower level or lowering to a higher one is a violation (the kernel would stop).
void KeRaiseIrql(KIRQL newIrql, PKIRQL oldIrql);
void KeLowerIrql(KIRQL newIrql);
KIRQL KeRaiseIrqlToDpcLevel();

// Pageable code asserts that it does not run above APC_LEVEL.
#define PAGED_CODE() host::CheckPageable(__func__)

namespace host {

// Records a fault of the code under test (a wait, a mutex or paged memory at DISPATCH_LEVEL, a double
// completion, ...). The test fixture fails a test that leaves violations; tests that provoke one take it.
void ReportViolation(const std::string& what);
// The violations recorded so far, oldest first; clears the record.
std::vector<std::string> TakeViolations();

void CheckPageable(const char* where);
// For routines that may block: a violation at DISPATCH_LEVEL or above.
void CheckMayBlock(const char* what);
// For routines that run only at PASSIVE_LEVEL (registry, files, device creation): a violation above it.
void CheckPassive(const char* what);

// Sets the calling thread's level without the raise/lower checks (host threads start at their level).
void SetCurrentIrql(KIRQL irql);

}  // namespace host
