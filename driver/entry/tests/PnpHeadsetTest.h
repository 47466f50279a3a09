// The driver started through the PnP manager on a simulated headset that follows the clock, with stream clients
// on its engines and the adapter's control-change records.
#pragma once

#include "driver/core/DeviceExtension.h"
#include "driver/entry/DriverEntry.h"
#include "driver/host/ks/PnpManager.h"
#include "driver/host/testing/HostTest.h"
#include "driver/host/usb/SimUsbStack.h"
#include "driver/uac1/tests/EngineTestHost.h"
#include "driver/uac1/tests/HalDeviceTestHost.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace pnphost {

class CPnpHeadsetTest : public host::HostTest
{
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        halhost::g_changes.clear();
    }
    void TearDown() override
    {
        Unplug();
        HostTest::TearDown();
    }
    void Unplug()
    {
        for (auto& [engine, client] : m_clients)
            if (client->self)
                engine->CloseClient(client->self->Registration);
        m_clients.clear();
        if (m_registration)
            Adapter()->UnregisterCallback(m_registration);
        m_registration = nullptr;
        if (m_stack)
            m_stack->FollowClock(false);
        m_pnp.reset();
        m_stack.reset();
        m_device.reset();
    }

    NTSTATUS Plug(std::unique_ptr<host::CSimUsbDevice> device)
    {
        m_device = std::move(device);
        m_stack = std::make_unique<host::CSimUsbStack>(*m_device);
        m_stack->FollowClock(true);
        m_pnp = std::make_unique<host::CPnpManager>(DriverEntry);
        EXPECT_EQ(STATUS_SUCCESS, m_pnp->Load());
        EXPECT_EQ(STATUS_SUCCESS, m_pnp->AddDevice(*m_stack));
        return m_pnp->Start();
    }

    IAudioHal* Adapter() { return GetDriverExtension(m_pnp->Top())->Adapter; }
    CCyclicStreamEngine* Engine(bool capture) { return halhost::EngineOf(Adapter(), capture); }

    // A started client; sample, when given, is what it writes in place of the sine.
    enginetest::Client& Open(CCyclicStreamEngine* engine, WAVEFORMATEXTENSIBLE format,
                             std::function<SHORT(ULONGLONG, USHORT)> sample = {})
    {
        m_clients.emplace_back(engine, std::make_unique<enginetest::Client>());
        enginetest::Client& client = *m_clients.back().second;
        client.rate = format.Format.nSamplesPerSec;
        client.channels = format.Format.nChannels;
        client.sample = std::move(sample);
        EXPECT_EQ(STATUS_SUCCESS, enginetest::StartClient(engine, &format, client, 5, 4));
        return client;
    }

    std::unique_ptr<host::CSimUsbDevice> m_device;
    std::unique_ptr<host::CSimUsbStack> m_stack;
    std::unique_ptr<host::CPnpManager> m_pnp;
    std::vector<std::pair<CCyclicStreamEngine*, std::unique_ptr<enginetest::Client>>> m_clients;
    PVOID m_registration = nullptr;
};

}  // namespace pnphost
