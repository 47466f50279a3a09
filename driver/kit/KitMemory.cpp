// Aligned kit allocations on top of the memory hooks.
#include "driver/kit/Kit.h"

#include <climits>
#include <cstddef>
#include <cstring>

namespace {

const size_t kKitAlignment = 32;

// The hook's own block pointer sits just before the aligned block.
void* AlignedAllocate(size_t bytes)
{
    if (bytes > SIZE_MAX - kKitAlignment - sizeof(void*)) {
        return nullptr;
    }
    void* raw = g_kitMemoryHooks.allocate(bytes + kKitAlignment + sizeof(void*));
    if (raw == nullptr) {
        return nullptr;
    }
    uintptr_t start = reinterpret_cast<uintptr_t>(raw) + sizeof(void*);
    uintptr_t aligned = (start + kKitAlignment - 1) & ~(uintptr_t)(kKitAlignment - 1);
    reinterpret_cast<void**>(aligned)[-1] = raw;
    return reinterpret_cast<void*>(aligned);
}

}  // namespace

Kit8u* kitMalloc_8u(int len)
{
    if (len <= 0) {
        return nullptr;
    }
    return static_cast<Kit8u*>(AlignedAllocate((size_t)len));
}

Kit32f* kitMalloc_32f(int len)
{
    if (len <= 0) {
        return nullptr;
    }
    return static_cast<Kit32f*>(AlignedAllocate((size_t)len * sizeof(Kit32f)));
}

void kitFree(void* block)
{
    if (block != nullptr) {
        g_kitMemoryHooks.free(static_cast<void**>(block)[-1]);
    }
}

KitStatus kitRealloc(void** block, int bytes)
{
    if (block == nullptr) {
        return kitStsNullPtrErr;
    }
    if (bytes <= 0) {
        return kitStsSizeErr;
    }
    if (*block == nullptr) {
        void* fresh = AlignedAllocate((size_t)bytes);
        if (fresh == nullptr) {
            return kitStsMemAllocErr;
        }
        *block = fresh;
        return kitStsNoErr;
    }
    void* raw = static_cast<void**>(*block)[-1];
    size_t offset = (size_t)(static_cast<char*>(*block) - static_cast<char*>(raw));
    void* moved = g_kitMemoryHooks.reallocate(raw, (size_t)bytes + kKitAlignment + sizeof(void*));
    if (moved == nullptr) {
        return kitStsMemAllocErr;
    }
    // The moved block may sit at another alignment offset: shift the data to the new aligned start.
    uintptr_t start = reinterpret_cast<uintptr_t>(moved) + sizeof(void*);
    uintptr_t aligned = (start + kKitAlignment - 1) & ~(uintptr_t)(kKitAlignment - 1);
    memmove(reinterpret_cast<void*>(aligned), static_cast<char*>(moved) + offset, (size_t)bytes);
    reinterpret_cast<void**>(aligned)[-1] = moved;
    *block = reinterpret_cast<void*>(aligned);
    return kitStsNoErr;
}
