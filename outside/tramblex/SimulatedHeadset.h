// The simulated headset behind Tramblex: which HID interfaces are present, its ids, firmware, canned
// replies and injected failures, driven by command lines. No Windows calls: the library posts the events.
#pragma once

#include "outside/StandIn.h"
#include "outside/control/InjectedFailures.h"

#include <map>
#include <string>
#include <vector>

namespace standin {

enum class HeadsetCall
{
    Open,
    Write,
    Read,
    Led
};

struct HeadsetInput
{
    DWORD id;
    std::vector<BYTE> bytes;
};

class CSimulatedHeadset
{
public:
    CSimulatedHeadset();

    // Runs one command line (StandIn.h). Arrivals and removals it causes go to events, injected input to
    // input. FALSE for a line it refuses, which changes nothing.
    bool Run(const std::string& line, std::vector<DeviceState>* events, std::vector<HeadsetInput>* input);

    // Command lines that rebuild the present state from a reset.
    std::vector<std::string> StateLines() const;

    void Reset();

    // The present interfaces in arrival order, as arrival records.
    const std::vector<DeviceState>& Present() const { return m_present; }
    // The present interface whose id has the same low 16 bits, or null.
    const DeviceState* Find(DWORD id) const;

    // The firmware version while an interface is present, else 0.
    WORD Firmware() const { return m_present.empty() ? 0 : m_firmware; }
    DWORD VendorId() const { return m_vendorId; }
    DWORD ProductId() const { return m_productId; }
    bool Fails(HeadsetCall call) const { return m_fails.Fails(call); }
    // The canned reply for the command, or null.
    const std::vector<BYTE>* Reply(BYTE command) const;

private:
    bool Arrive(DWORD page, DWORD id, DWORD reserved, std::vector<DeviceState>* events);
    bool Remove(DWORD id, std::vector<DeviceState>* events);

    std::vector<DeviceState> m_present;
    WORD m_firmware = kDefaultFirmware;
    DWORD m_vendorId = kHeadsetVendorId;
    DWORD m_productId = kHeadsetProductId;
    CInjectedFailures<HeadsetCall> m_fails;
    std::map<BYTE, std::vector<BYTE>> m_replies;
};

}  // namespace standin
