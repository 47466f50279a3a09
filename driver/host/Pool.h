// Kernel pool: tagged allocations from paged and non-paged pool, accounted per tag so tests catch leaks.
#pragma once

#include "driver/host/HostTypes.h"

#include <initializer_list>
#include <string>

typedef enum _POOL_TYPE
{
    NonPagedPool = 0,
    PagedPool = 1,
    NonPagedPoolNx = 512,
} POOL_TYPE;

// Tags are four characters, written as a multi-character constant read backwards ('GAT ' for "TAG ").
// Data-path buffers are touched at DISPATCH_LEVEL and must not be paged: each one given is checked (test builds
// check; memory outside the pool, such as a mapped client buffer, passes).
#define ASSERT_NONPAGED(...) host::CheckNonPaged(__func__, {__VA_ARGS__})

PVOID ExAllocatePoolWithTag(POOL_TYPE type, SIZE_T bytes, ULONG tag);
PVOID ExAllocatePool(POOL_TYPE type, SIZE_T bytes);
void ExFreePoolWithTag(PVOID block, ULONG tag);
void ExFreePool(PVOID block);

namespace host {

struct PoolTotals
{
    size_t blocks = 0;
    size_t bytes = 0;
};

// What is allocated now under this tag.
PoolTotals PoolOutstanding(ULONG tag);
// Every block allocated now, as "tag: blocks, bytes" lines; empty when none.
std::string PoolReport();
// Blocks allocated since the count was taken; a test's leak check compares two counts.
size_t PoolBlockCount();
// Whether the block lies in paged pool (for the DISPATCH_LEVEL checks); block is a block's start.
bool PoolIsPaged(PCVOID block);

enum class PoolMemory
{
    NotPool,
    NonPaged,
    Paged
};
// The pool holding an address: any byte of a live block answers for the block (a 0-byte block by its start);
// the stack, static data, foreign memory and freed blocks are not pool.
PoolMemory PoolMemoryAt(PCVOID address);
// The live block holding an address: its start and size.
bool PoolBlockAt(PCVOID address, PVOID* start, SIZE_T* bytes);
// A violation for each buffer that lies in paged pool; where names the data-path routine.
void CheckNonPaged(const char* where, std::initializer_list<PCVOID> buffers);
// The next n allocations succeed, then they fail until this is called with SIZE_MAX again (for failure paths).
void PoolFailAfter(size_t n);

}  // namespace host
