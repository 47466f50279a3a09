// One run of the driver on a simulated device: the host set up, the driver loaded and the device added and
// started through the PnP manager, the audio-engine client on its stack, simulated time stepped in real time or
// as fast as the host runs, and at the end removal, unload and the run's checks (pool, execution context).
#pragma once

#include "driver/host/ks/AudioEngineClient.h"
#include "driver/host/ks/PnpManager.h"
#include "driver/host/usb/SimUsbStack.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace k4210tool {

struct ToolDevice;

// "0xC0000001".
std::string StatusText(NTSTATUS status);

class CToolSession
{
public:
    // fast: simulated time runs free; otherwise each simulated millisecond takes one of the wall clock.
    CToolSession(const ToolDevice& device, bool fast);
    // Finish when the run did not.
    ~CToolSession();
    CToolSession(const CToolSession&) = delete;
    CToolSession& operator=(const CToolSession&) = delete;

    // Loads the driver, adds and starts the device; false with the failing step in error.
    bool Start(std::string* error);
    host::CAudioEngineClient& Client() { return *m_client; }
    host::CSimUsbDevice& Device() { return *m_device; }
    const ToolDevice& DeviceRow() const { return m_row; }

    // Steps simulated time one millisecond at a time until done() holds, at most limitMs; whether it held.
    bool RunUntil(const std::function<bool()>& done, unsigned limitMs);

    // Writes bytes under a temporary name beside path; CommitOutputs renames each into place, DiscardOutputs
    // (and the destructor, for what was not committed) deletes them.
    bool StageOutput(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error);
    bool CommitOutputs(std::string* error);
    void DiscardOutputs();

    // Closes the client's files, removes the device and unloads the driver; false with what the run left
    // behind (pool blocks, execution-context violations, timers, DPCs, threads) in error.
    bool Finish(std::string* error);

private:
    const ToolDevice& m_row;
    const bool m_fast;
    std::unique_ptr<host::ThreadScope> m_scope;
    size_t m_blocksAtStart = 0;
    std::unique_ptr<host::CSimUsbDevice> m_device;
    std::unique_ptr<host::CSimUsbStack> m_stack;
    std::unique_ptr<host::CPnpManager> m_pnp;
    std::unique_ptr<host::CAudioEngineClient> m_client;
    std::vector<std::pair<std::string, std::string>> m_staged;  // {temporary name, final name}
    bool m_started = false;
    bool m_finished = false;
};

}  // namespace k4210tool
