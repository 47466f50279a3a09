// Base fixture of the driver's tests.
#include "driver/host/testing/HostTest.h"

namespace host {

std::string PoolLeaksSince(size_t blocksAtStart)
{
    size_t now = PoolBlockCount();
    if (now <= blocksAtStart)
        return std::string();
    return std::to_string(now - blocksAtStart) + " pool block(s) leaked:\n" + PoolReport();
}

void HostTest::SetUp()
{
    PoolFailAfter(SIZE_MAX);
    m_blocksAtStart = PoolBlockCount();
}

void HostTest::TearDown()
{
    PoolFailAfter(SIZE_MAX);
    std::string leaks = PoolLeaksSince(m_blocksAtStart);
    EXPECT_TRUE(leaks.empty()) << leaks;
}

}  // namespace host
