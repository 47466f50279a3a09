// The pool's tags, accounting and leak check.
#include "driver/host/testing/HostTest.h"

#include <stdexcept>

namespace {

class PoolTest : public host::HostTest {};

TEST_F(PoolTest, AccountsPerTagAndKind)
{
    PVOID a = ExAllocatePoolWithTag(NonPagedPool, 100, 'AtsT');
    PVOID b = ExAllocatePoolWithTag(PagedPool, 28, 'AtsT');
    PVOID c = ExAllocatePoolWithTag(NonPagedPoolNx, 7, 'BtsT');
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 16, 0u);
    EXPECT_EQ(host::PoolOutstanding('AtsT').blocks, 2u);
    EXPECT_EQ(host::PoolOutstanding('AtsT').bytes, 128u);
    EXPECT_EQ(host::PoolOutstanding('BtsT').bytes, 7u);
    EXPECT_TRUE(host::PoolIsPaged(b));
    EXPECT_FALSE(host::PoolIsPaged(a));
    EXPECT_NE(host::PoolReport().find("TstA: 2 blocks, 128 bytes"), std::string::npos);

    ExFreePoolWithTag(a, 'AtsT');
    ExFreePoolWithTag(b, 'AtsT');
    ExFreePool(c);
    EXPECT_EQ(host::PoolOutstanding('AtsT').blocks, 0u);
    EXPECT_EQ(host::PoolOutstanding('BtsT').blocks, 0u);
}

TEST_F(PoolTest, FreeWithTheWrongTagIsCaught)
{
    PVOID a = ExAllocatePoolWithTag(NonPagedPool, 16, 'AtsT');
    EXPECT_THROW(ExFreePoolWithTag(a, 'BtsT'), std::logic_error);
    ExFreePoolWithTag(a, 'AtsT');
}

TEST_F(PoolTest, LeakCheckNamesWhatALeakingTestLeft)
{
    size_t start = host::PoolBlockCount();
    PVOID leaked = ExAllocatePoolWithTag(NonPagedPool, 40, 'kaeL');
    std::string report = host::PoolLeaksSince(start);
    EXPECT_NE(report.find("1 pool block(s) leaked"), std::string::npos) << report;
    EXPECT_NE(report.find("Leak: 1 blocks, 40 bytes"), std::string::npos) << report;
    ExFreePoolWithTag(leaked, 'kaeL');
    EXPECT_TRUE(host::PoolLeaksSince(start).empty());
}

TEST_F(PoolTest, FailAfterFailsAllocationsUntilReset)
{
    host::PoolFailAfter(1);
    PVOID first = ExAllocatePoolWithTag(NonPagedPool, 8, 'AtsT');
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(ExAllocatePoolWithTag(NonPagedPool, 8, 'AtsT'), nullptr);
    host::PoolFailAfter(SIZE_MAX);
    PVOID again = ExAllocatePoolWithTag(NonPagedPool, 8, 'AtsT');
    EXPECT_NE(again, nullptr);
    ExFreePoolWithTag(first, 'AtsT');
    ExFreePoolWithTag(again, 'AtsT');
}

}  // namespace
