// The host's checks around one fuzz input: the clock runs virtually, and at the end every thread the input
// started has ended, no timer is set, no DPC queued, the IRQL is back at PASSIVE_LEVEL, no execution-context
// violation was recorded and no pool is left allocated. A failed check aborts the run, so libFuzzer keeps the
// input as a crash.
#pragma once

#include "driver/host/Dispatcher.h"
#include "driver/host/Kernel.h"

#include <cstddef>
#include <memory>
#include <string>

namespace host {

class CFuzzInput
{
public:
    CFuzzInput();
    ~CFuzzInput();
    CFuzzInput(const CFuzzInput&) = delete;
    CFuzzInput& operator=(const CFuzzInput&) = delete;

private:
    size_t m_blocksAtStart = 0;
    std::unique_ptr<ThreadScope> m_scope;
};

// Aborts the run with the message (a host check that failed).
[[noreturn]] void FuzzCheckFailed(const char* what, const std::string& detail = std::string());

}  // namespace host
