// The pool's tags, accounting and leak check.
#include "driver/host/Irql.h"
#include "driver/host/testing/HostTest.h"

#include <stdexcept>

namespace {

class PoolTest : public host::HostTest
{};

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

// The data path checks its buffers by address, and buffers are often interior pointers (a packet inside a
// transfer, a ring position): the lookup must answer for the whole block, not only its start.
TEST_F(PoolTest, MemoryLookupAnswersForEveryByteOfALiveBlock)
{
    auto* paged = static_cast<UCHAR*>(ExAllocatePoolWithTag(PagedPool, 64, 'AtsT'));
    auto* resident = static_cast<UCHAR*>(ExAllocatePoolWithTag(NonPagedPoolNx, 64, 'AtsT'));
    auto* empty = static_cast<UCHAR*>(ExAllocatePoolWithTag(PagedPool, 0, 'AtsT'));
    auto* freed = static_cast<UCHAR*>(ExAllocatePoolWithTag(PagedPool, 16, 'AtsT'));
    ExFreePoolWithTag(freed, 'AtsT');
    UCHAR onStack[8] = {};
    static UCHAR s_static[8];
    struct Case
    {
        const char* name;
        const void* address;
        host::PoolMemory expected;
    };
    const Case cases[] = {
        {"paged start", paged, host::PoolMemory::Paged},
        {"paged interior", paged + 17, host::PoolMemory::Paged},
        {"paged last byte", paged + 63, host::PoolMemory::Paged},
        {"past the paged block", paged + 64, host::PoolMemory::NotPool},
        {"non-paged interior", resident + 40, host::PoolMemory::NonPaged},
        {"zero-byte block", empty, host::PoolMemory::Paged},
        {"freed block", freed, host::PoolMemory::NotPool},
        {"stack", onStack + 3, host::PoolMemory::NotPool},
        {"static", s_static, host::PoolMemory::NotPool},
        {"null", nullptr, host::PoolMemory::NotPool},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(host::PoolMemoryAt(c.address), c.expected);
    }

    ASSERT_NONPAGED(resident + 1, onStack, nullptr);
    EXPECT_TRUE(host::TakeViolations().empty());
    ASSERT_NONPAGED(resident, paged + 10);
    const std::vector<std::string> violations = host::TakeViolations();
    ASSERT_EQ(violations.size(), 1u);
    EXPECT_NE(violations[0].find("paged buffer in the data path: TestBody"), std::string::npos) << violations[0];

    ExFreePoolWithTag(paged, 'AtsT');
    ExFreePoolWithTag(resident, 'AtsT');
    ExFreePoolWithTag(empty, 'AtsT');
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
