// CPoolBuffer: an owning block of pool memory holding a count of plain records under one tag.
#pragma once

#include "driver/host/Pool.h"
#include "driver/host/Rtl.h"

#include <type_traits>

// Frees its block with its tag when destroyed or reset. Elements are raw pool memory, not constructed (fresh
// pool is not zeroed): T is plain data. Movable, not copyable.
template <class T>
class CPoolBuffer
{
    static_assert(std::is_trivially_destructible<T>::value,
                  "pool records are plain data: nothing runs when they are freed");

public:
    CPoolBuffer() = default;
    ~CPoolBuffer() { Reset(); }
    CPoolBuffer(const CPoolBuffer&) = delete;
    CPoolBuffer& operator=(const CPoolBuffer&) = delete;
    CPoolBuffer(CPoolBuffer&& other) noexcept : m_block(other.m_block), m_count(other.m_count), m_tag(other.m_tag)
    {
        other.m_block = nullptr;
        other.m_count = 0;
    }
    CPoolBuffer& operator=(CPoolBuffer&& other) noexcept
    {
        if (this != &other) {
            Attach(other.m_block, other.m_count, other.m_tag);
            other.m_block = nullptr;
            other.m_count = 0;
        }
        return *this;
    }

    // Frees the block held, then allocates count elements. The size is computed in 64 bits and a count whose
    // bytes do not fit SIZE_T is refused; false (nothing held) when refused or the pool has no memory, which
    // callers turn into STATUS_INSUFFICIENT_RESOURCES. A count of 0 gives a 0-byte block, as the pool does.
    [[nodiscard]] bool Allocate(POOL_TYPE type, ULONGLONG count, ULONG tag)
    {
        Reset();
        if (count > static_cast<SIZE_T>(-1) / sizeof(T))
            return false;
        auto* block = static_cast<T*>(ExAllocatePoolWithTag(type, static_cast<SIZE_T>(count * sizeof(T)), tag));
        if (block)
            Attach(block, static_cast<SIZE_T>(count), tag);
        return block != nullptr;
    }
    // Allocate, then every byte zero.
    [[nodiscard]] bool AllocateZeroed(POOL_TYPE type, ULONGLONG count, ULONG tag)
    {
        if (!Allocate(type, count, tag))
            return false;
        RtlZeroMemory(m_block, Bytes());
        return true;
    }
    // Takes over a block of count elements allocated under tag (the one held is freed first).
    void Attach(T* block, SIZE_T count, ULONG tag)
    {
        Reset();
        m_block = block;
        m_count = block ? count : 0;
        m_tag = tag;
    }
    // Gives the block up without freeing it; the caller frees it with Tag().
    T* Detach()
    {
        T* block = m_block;
        m_block = nullptr;
        m_count = 0;
        return block;
    }
    void Reset()
    {
        if (m_block)
            ExFreePoolWithTag(m_block, m_tag);
        m_block = nullptr;
        m_count = 0;
    }

    T* Get() const { return m_block; }
    SIZE_T Count() const { return m_count; }
    SIZE_T Bytes() const { return m_count * sizeof(T); }
    ULONG Tag() const { return m_tag; }
    T& operator[](SIZE_T index) const { return m_block[index]; }
    T* operator->() const { return m_block; }
    explicit operator bool() const { return m_block != nullptr; }

private:
    T* m_block = nullptr;
    SIZE_T m_count = 0;
    ULONG m_tag = 0;
};
