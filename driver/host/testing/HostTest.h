// Base fixture of the driver's tests: a test fails when it leaves pool allocated, records an execution-context
// violation, or leaves a timer set or a DPC queued. The test's thread counts as a host thread (virtual time
// waits for it) and the clock is virtual.
#pragma once

#include "driver/host/Dispatcher.h"
#include "driver/host/Io.h"
#include "driver/host/Pool.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace host {

// What a test allocated and did not free: empty when nothing leaked.
std::string PoolLeaksSince(size_t blocksAtStart);
// Fails the running test once for each execution-context violation recorded and not taken; clears the record.
void FailOnViolations();

class HostTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

private:
    size_t m_blocksAtStart = 0;
    std::unique_ptr<ThreadScope> m_scope;
};

// A physical device that answers every IRP with dispatch and carries one enabled interface of the class with
// the reference string; both go with it.
class TestInterfaceDevice
{
public:
    TestInterfaceDevice(const GUID& interfaceClass, PCWSTR reference,
                        std::function<NTSTATUS(PDEVICE_OBJECT, PIRP)> dispatch);
    ~TestInterfaceDevice();
    TestInterfaceDevice(const TestInterfaceDevice&) = delete;
    TestInterfaceDevice& operator=(const TestInterfaceDevice&) = delete;
    std::u16string Link() const;

private:
    PDEVICE_OBJECT m_device = nullptr;
    UNICODE_STRING m_link = {};
};

}  // namespace host
