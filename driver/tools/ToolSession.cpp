// CToolSession: the driver's run on a simulated device.
#include "driver/tools/ToolSession.h"

#include "driver/entry/DriverEntry.h"
#include "driver/host/Irql.h"
#include "driver/host/Pool.h"
#include "driver/tools/ToolTables.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace k4210tool {

std::string StatusText(NTSTATUS status)
{
    char text[16];
    std::snprintf(text, sizeof(text), "0x%08X", static_cast<unsigned>(status));
    return text;
}

CToolSession::CToolSession(const ToolDevice& device, bool fast) : m_row(device), m_fast(fast) {}

CToolSession::~CToolSession()
{
    std::string ignored;
    if (!m_finished)
        Finish(&ignored);
    DiscardOutputs();
}

bool CToolSession::StageOutput(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error)
{
    const std::string temporary = path + ".part";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    bool written = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (file && std::fclose(file) != 0)
        written = false;
    if (!written) {
        std::remove(temporary.c_str());
        *error = "cannot write " + temporary;
        return false;
    }
    m_staged.emplace_back(temporary, path);
    return true;
}

bool CToolSession::CommitOutputs(std::string* error)
{
    while (!m_staged.empty()) {
        const auto& [temporary, path] = m_staged.front();
        if (std::rename(temporary.c_str(), path.c_str()) != 0) {
            *error = "cannot rename " + temporary + " to " + path;
            DiscardOutputs();
            return false;
        }
        m_staged.erase(m_staged.begin());
    }
    return true;
}

void CToolSession::DiscardOutputs()
{
    for (const auto& staged : m_staged)
        std::remove(staged.first.c_str());
    m_staged.clear();
}

bool CToolSession::Start(std::string* error)
{
    // The virtual clock in both modes: the device's frames follow it, so a real-time run and a free run
    // of the same input see the same simulated machine, only the wall-clock pace differs.
    host::SetClockMode(host::ClockMode::Virtual);
    host::TakeViolations();
    m_scope = std::make_unique<host::ThreadScope>();
    m_blocksAtStart = host::PoolBlockCount();
    m_device = m_row.create();
    m_stack = std::make_unique<host::CSimUsbStack>(*m_device);
    m_pnp = std::make_unique<host::CPnpManager>(DriverEntry);
    NTSTATUS status = m_pnp->Load();
    if (!NT_SUCCESS(status)) {
        *error = "loading the driver failed: status " + StatusText(status);
        return false;
    }
    status = m_pnp->AddDevice(*m_stack);
    if (!NT_SUCCESS(status)) {
        *error = "adding the device failed: status " + StatusText(status);
        return false;
    }
    status = m_pnp->Start();
    if (!NT_SUCCESS(status)) {
        *error = "starting the device failed: status " + StatusText(status);
        return false;
    }
    m_started = true;
    m_stack->FollowClock(true);
    m_client = std::make_unique<host::CAudioEngineClient>(m_stack->PhysicalDeviceObject());
    return true;
}

bool CToolSession::RunUntil(const std::function<bool()>& done, unsigned limitMs)
{
    // Paced from this call on, so the set-up before it is not made up for by running fast.
    const auto start = std::chrono::steady_clock::now();
    for (unsigned ms = 0; ms < limitMs; ++ms) {
        if (done())
            return true;
        host::AdvanceTimeMs(1);
        if (!m_fast)
            std::this_thread::sleep_until(start + std::chrono::milliseconds(ms + 1));
    }
    return done();
}

bool CToolSession::Finish(std::string* error)
{
    m_finished = true;
    m_client.reset();
    if (m_stack)
        m_stack->FollowClock(false);
    if (m_pnp) {
        m_pnp.reset();  // removes the device and unloads the driver
    }
    m_stack.reset();
    m_device.reset();
    std::string problems;
    if (size_t timers = host::CancelPendingTimers())
        problems += std::to_string(timers) + " timer(s) still set\n";
    if (size_t dpcs = host::RemoveQueuedDpcs())
        problems += std::to_string(dpcs) + " DPC(s) still queued\n";
    for (const std::string& violation : host::TakeViolations())
        problems += "execution-context violation: " + violation + "\n";
    m_scope.reset();
    if (!host::WaitForHostThreadsToEnd(5000))
        problems += "host thread(s) still running\n";
    if (host::PoolBlockCount() > m_blocksAtStart)
        problems +=
            std::to_string(host::PoolBlockCount() - m_blocksAtStart) + " pool block(s) leaked:\n" + host::PoolReport();
    *error = problems;
    return problems.empty();
}

}  // namespace k4210tool
