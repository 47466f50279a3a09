// CPoolBuffer: ownership of a tagged pool block, its hand-over and its refusals.
#include "driver/host/PoolBuffer.h"
#include "driver/host/testing/HostTest.h"

namespace {

class PoolBufferTest : public host::HostTest
{};

const ULONG kTag = 'BPsT';

struct Record
{
    ULONG id;
    USHORT flags;
};

// The block lives exactly as long as its owner or the owner it was moved to; Detach hands it over for good.
TEST_F(PoolBufferTest, OwnsItsBlockUntilFreedMovedOrDetached)
{
    Record* detached = nullptr;
    {
        CPoolBuffer<Record> records;
        ASSERT_TRUE(records.Allocate(NonPagedPoolNx, 3, kTag));
        EXPECT_EQ(records.Count(), 3u);
        EXPECT_EQ(host::PoolOutstanding(kTag).bytes, 3 * sizeof(Record));
        EXPECT_EQ(host::PoolMemoryAt(&records[2]), host::PoolMemory::NonPaged);

        CPoolBuffer<Record> moved(static_cast<CPoolBuffer<Record>&&>(records));
        EXPECT_FALSE(records);
        EXPECT_EQ(moved.Count(), 3u);
        CPoolBuffer<Record> assigned;
        ASSERT_TRUE(assigned.Allocate(PagedPool, 1, kTag));
        assigned = static_cast<CPoolBuffer<Record>&&>(moved);  // frees the paged block it held
        EXPECT_EQ(host::PoolOutstanding(kTag).blocks, 1u);
        EXPECT_EQ(assigned.Count(), 3u);

        CPoolBuffer<Record> given;
        ASSERT_TRUE(given.AllocateZeroed(PagedPool, 2, kTag));
        EXPECT_EQ(given[1].id, 0u);
        detached = given.Detach();
        EXPECT_FALSE(given);
        EXPECT_EQ(host::PoolOutstanding(kTag).blocks, 2u);
    }
    EXPECT_EQ(host::PoolOutstanding(kTag).blocks, 1u);
    ExFreePoolWithTag(detached, kTag);
}

// A refused allocation holds nothing and frees what was held; a size that does not fit is refused before the
// pool is asked.
TEST_F(PoolBufferTest, RefusesOverflowAndReportsAnEmptyPool)
{
    CPoolBuffer<ULONG> buffer;
    ASSERT_TRUE(buffer.Allocate(NonPagedPool, 4, kTag));
    size_t before = host::PoolBlockCount();
    EXPECT_FALSE(buffer.Allocate(NonPagedPool, ~0ULL / 2, kTag));
    EXPECT_FALSE(buffer);
    EXPECT_EQ(buffer.Count(), 0u);
    EXPECT_EQ(host::PoolBlockCount(), before - 1);

    host::PoolFailAfter(0);
    EXPECT_FALSE(buffer.Allocate(NonPagedPool, 1, kTag));
    host::PoolFailAfter(SIZE_MAX);
    EXPECT_FALSE(buffer);

    ASSERT_TRUE(buffer.Allocate(NonPagedPool, 0, kTag));  // a 0-byte block, as the pool gives one
    EXPECT_TRUE(buffer);
    EXPECT_EQ(buffer.Bytes(), 0u);
}

}  // namespace
