// The driver's memory hooks of the kit: every kit allocation comes from non-paged pool under the tag "IPP ".
#include "driver/host/Pool.h"
#include "driver/kit/Kit.h"

#include <cstring>

namespace {

const ULONG kKitPoolTag = ' PPI';  // "IPP "

void* KitAllocate(size_t size)
{
    return ExAllocatePoolWithTag(NonPagedPool, size, kKitPoolTag);
}

// Cleared, and refused when count x size does not fit a size_t.
void* KitAllocateZeroed(size_t count, size_t size)
{
    if (size != 0 && count > SIZE_MAX / size) {
        return nullptr;
    }
    void* block = ExAllocatePoolWithTag(NonPagedPool, count * size, kKitPoolTag);
    if (block != nullptr) {
        memset(block, 0, count * size);
    }
    return block;
}

// The pool cannot resize a block in place; callers allocate anew.
void* KitReallocate(void*, size_t)
{
    return nullptr;
}

void KitFree(void* block)
{
    ExFreePool(block);
}

}  // namespace

const KitMemoryHooks g_kitMemoryHooks = {KitAllocate, KitAllocateZeroed, KitReallocate, KitFree};
