// The CUnknown base.
#include "driver/host/Unknown.h"

#include "driver/host/Interlocked.h"

#include <cstring>
#include <new>

CUnknown::CUnknown(PUNKNOWN outer) : m_inner(this), m_outer(outer ? outer : &m_inner) {}

CUnknown::~CUnknown() = default;

NTSTATUS CUnknown::NonDelegatingQueryInterface(REFIID iid, PVOID* object)
{
    if (!object)
        return STATUS_INVALID_PARAMETER;
    if (IsEqualGUID(iid, IID_IUnknown))
        return AnswerQuery(NonDelegatingUnknown(), object);
    *object = nullptr;
    return STATUS_INVALID_PARAMETER;
}

ULONG CUnknown::NonDelegatingAddRef()
{
    return static_cast<ULONG>(InterlockedIncrement(&m_refCount));
}

ULONG CUnknown::NonDelegatingRelease()
{
    LONG count = InterlockedDecrement(&m_refCount);
    if (count == 0) {
        m_refCount = 1;  // a destructor that queries and releases must not delete again
        delete this;
    }
    return static_cast<ULONG>(count);
}

void* CUnknown::operator new(size_t size, POOL_TYPE type, ULONG tag) noexcept
{
    void* memory = ExAllocatePoolWithTag(type, size, tag);
    if (memory)
        std::memset(memory, 0, size);
    return memory;
}

void CUnknown::operator delete(void* memory)
{
    if (memory)
        ExFreePool(memory);
}

void CUnknown::operator delete(void* memory, POOL_TYPE, ULONG)
{
    if (memory)
        ExFreePool(memory);
}
