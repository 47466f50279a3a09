// Kernel pool over the C++ heap, with a header per block for its tag, size and kind.
#include "driver/host/Pool.h"

#include "driver/host/Irql.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <stdexcept>

namespace {

const ULONG kHeaderMagic = 0x4C4F4F50;  // "POOL"

// Keeps the caller's block 16-byte aligned, as the kernel's pool does.
struct alignas(16) BlockHeader
{
    ULONG magic;
    ULONG tag;
    POOL_TYPE type;
    SIZE_T bytes;
    void* allocation;  // what the heap gave
};

// Blocks of a page or more start on a page, as the kernel's pool gives them.
const SIZE_T kPage = 0x1000;

struct PoolState
{
    std::mutex lock;
    std::map<ULONG, host::PoolTotals> byTag;
    std::map<uintptr_t, BlockHeader*> live;  // by the caller's block address
    size_t blocks = 0;
    size_t allowed = SIZE_MAX;
};

PoolState& State()
{
    static PoolState state;
    return state;
}

std::string TagText(ULONG tag)
{
    char text[5];
    for (int i = 0; i < 4; ++i) {
        char c = static_cast<char>((tag >> (8 * i)) & 0xFF);
        text[i] = (c >= 32 && c < 127) ? c : '?';
    }
    text[4] = 0;
    return text;
}

BlockHeader* HeaderOf(PCVOID block)
{
    auto* header = reinterpret_cast<BlockHeader*>(const_cast<PVOID>(block)) - 1;
    if (header->magic != kHeaderMagic)
        throw std::logic_error("pool: free of a block that is not from the pool");
    return header;
}

}  // namespace

PVOID ExAllocatePoolWithTag(POOL_TYPE type, SIZE_T bytes, ULONG tag)
{
    if (type == PagedPool)
        host::CheckMayBlock("paged pool allocation");
    else if (KeGetCurrentIrql() > DISPATCH_LEVEL)
        host::ReportViolation("pool allocation above DISPATCH_LEVEL");
    PoolState& state = State();
    {
        std::lock_guard<std::mutex> hold(state.lock);
        if (state.allowed == 0)
            return nullptr;
        if (state.allowed != SIZE_MAX)
            --state.allowed;
    }
    void* allocation = nullptr;
    BlockHeader* header = nullptr;
    if (bytes >= kPage) {
        const SIZE_T pages = (bytes + kPage - 1) / kPage;
        allocation = std::aligned_alloc(kPage, (pages + 1) * kPage);
        if (allocation)
            header = reinterpret_cast<BlockHeader*>(static_cast<char*>(allocation) + kPage) - 1;
    } else {
        allocation = std::malloc(sizeof(BlockHeader) + (bytes ? bytes : 1));
        header = static_cast<BlockHeader*>(allocation);
    }
    if (!header)
        return nullptr;
    header->allocation = allocation;
    header->magic = kHeaderMagic;
    header->tag = tag;
    header->type = type;
    header->bytes = bytes;
    // Fresh pool is not zeroed; fill it so code that forgets to initialise shows it.
    std::memset(header + 1, 0xCD, bytes);
    std::lock_guard<std::mutex> hold(state.lock);
    host::PoolTotals& totals = state.byTag[tag];
    ++totals.blocks;
    totals.bytes += bytes;
    ++state.blocks;
    state.live[reinterpret_cast<uintptr_t>(header + 1)] = header;
    return header + 1;
}

PVOID ExAllocatePool(POOL_TYPE type, SIZE_T bytes)
{
    return ExAllocatePoolWithTag(type, bytes, 'enoN');
}

void ExFreePoolWithTag(PVOID block, ULONG tag)
{
    if (!block)
        throw std::logic_error("pool: free of a null block");
    BlockHeader* header = HeaderOf(block);
    if (header->type == PagedPool)
        host::CheckMayBlock("paged pool free");
    if (tag != 0 && header->tag != tag)
        throw std::logic_error("pool: freed with tag " + TagText(tag) + ", allocated with " + TagText(header->tag));
    {
        PoolState& state = State();
        std::lock_guard<std::mutex> hold(state.lock);
        host::PoolTotals& totals = state.byTag[header->tag];
        --totals.blocks;
        totals.bytes -= header->bytes;
        if (totals.blocks == 0)
            state.byTag.erase(header->tag);
        --state.blocks;
        state.live.erase(reinterpret_cast<uintptr_t>(block));
    }
    header->magic = 0;
    std::free(header->allocation);
}

void ExFreePool(PVOID block)
{
    ExFreePoolWithTag(block, 0);
}

namespace host {

PoolTotals PoolOutstanding(ULONG tag)
{
    PoolState& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    auto it = state.byTag.find(tag);
    return it == state.byTag.end() ? PoolTotals() : it->second;
}

std::string PoolReport()
{
    PoolState& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    std::string report;
    for (const auto& entry : state.byTag) {
        char line[96];
        std::snprintf(line, sizeof(line), "%s: %zu blocks, %zu bytes\n", TagText(entry.first).c_str(),
                      entry.second.blocks, entry.second.bytes);
        report += line;
    }
    return report;
}

size_t PoolBlockCount()
{
    PoolState& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    return state.blocks;
}

bool PoolIsPaged(PCVOID block)
{
    return HeaderOf(block)->type == PagedPool;
}

PoolMemory PoolMemoryAt(PCVOID address)
{
    const auto at = reinterpret_cast<uintptr_t>(address);
    PoolState& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    auto it = state.live.upper_bound(at);
    if (it == state.live.begin())
        return PoolMemory::NotPool;
    --it;
    const BlockHeader* header = it->second;
    const uintptr_t size = header->bytes ? header->bytes : 1;
    if (at - it->first >= size)
        return PoolMemory::NotPool;
    return header->type == PagedPool ? PoolMemory::Paged : PoolMemory::NonPaged;
}

bool PoolBlockAt(PCVOID address, PVOID* start, SIZE_T* bytes)
{
    const auto at = reinterpret_cast<uintptr_t>(address);
    PoolState& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    auto it = state.live.upper_bound(at);
    if (it == state.live.begin())
        return false;
    --it;
    const uintptr_t size = it->second->bytes ? it->second->bytes : 1;
    if (at - it->first >= size)
        return false;
    *start = reinterpret_cast<PVOID>(it->first);
    *bytes = it->second->bytes;
    return true;
}

void CheckNonPaged(const char* where, std::initializer_list<PCVOID> buffers)
{
    for (PCVOID buffer : buffers)
        if (PoolMemoryAt(buffer) == PoolMemory::Paged)
            ReportViolation(std::string("paged buffer in the data path: ") + where);
}

void PoolFailAfter(size_t n)
{
    PoolState& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    state.allowed = n;
}

}  // namespace host
