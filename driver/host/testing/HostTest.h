// Base fixture of the driver's tests: a test fails when it leaves pool allocated.
#pragma once

#include "driver/host/Pool.h"

#include <gtest/gtest.h>

namespace host {

// What a test allocated and did not free: empty when nothing leaked.
std::string PoolLeaksSince(size_t blocksAtStart);

class HostTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

private:
    size_t m_blocksAtStart = 0;
};

}  // namespace host
