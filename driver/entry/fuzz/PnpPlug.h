// The whole driver as plug and play loads it over a simulated device, for the fuzz targets of the driver entry.
// The end unloads the driver, then removes the stack and the device, in that order.
#pragma once

#include "driver/entry/DriverEntry.h"
#include "driver/host/ks/PnpManager.h"
#include "driver/host/usb/SimUsbStack.h"

#include <memory>

namespace fuzzpnp {

class CPnpPlug
{
public:
    // followClock: the bus steps one frame per millisecond of host time (see CSimUsbStack::FollowClock).
    explicit CPnpPlug(std::unique_ptr<host::CSimUsbDevice> device, bool followClock = false)
        : m_device(std::move(device)), m_stack(std::make_unique<host::CSimUsbStack>(*m_device))
    {
        m_stack->FollowClock(followClock);
        m_pnp = std::make_unique<host::CPnpManager>(DriverEntry);
    }
    CPnpPlug(const CPnpPlug&) = delete;
    CPnpPlug& operator=(const CPnpPlug&) = delete;

    // Loads the driver, adds the device and starts it; false when a step fails.
    bool Start()
    {
        return NT_SUCCESS(m_pnp->Load()) && NT_SUCCESS(m_pnp->AddDevice(*m_stack)) && NT_SUCCESS(m_pnp->Start());
    }

    host::CSimUsbDevice& Device() const { return *m_device; }
    host::CSimUsbStack& Stack() const { return *m_stack; }

private:
    // Destroyed in reverse: the driver first, then the stack, then the device.
    std::unique_ptr<host::CSimUsbDevice> m_device;
    std::unique_ptr<host::CSimUsbStack> m_stack;
    std::unique_ptr<host::CPnpManager> m_pnp;
};

}  // namespace fuzzpnp
