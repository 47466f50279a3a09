// CAudioObject.
#include "driver/core/AudioObject.h"

namespace {

const ULONG kSourceTag = 'opoT';

}  // namespace

CAudioObject::CAudioObject(PUNKNOWN outer, ULONG id, ULONG kind) : CUnknown(outer), m_id(id), m_kind(kind) {}

CAudioObject::~CAudioObject()
{
    FreeSources();
}

NTSTATUS CAudioObject::NonDelegatingQueryInterface(REFIID iid, PVOID* object)
{
    if (!object)
        return STATUS_INVALID_PARAMETER;
    if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IAudioObject))
        return AnswerQuery(static_cast<IAudioObject*>(this), object);
    *object = nullptr;
    return STATUS_INVALID_PARAMETER;
}

NTSTATUS CAudioObject::GetSourceIds(PULONG count, PULONG ids)
{
    if (!count || !ids)
        return STATUS_INVALID_PARAMETER;
    if (*count > m_sourceCount)
        *count = m_sourceCount;
    if (*count)
        RtlCopyMemory(ids, m_sourceIds, *count * sizeof(ULONG));
    return STATUS_SUCCESS;
}

NTSTATUS CAudioObject::SetSourceIds(ULONG count, const ULONG* ids)
{
    if (count && !ids)
        return STATUS_INVALID_PARAMETER;
    if (count == 0) {
        FreeSources();
        return STATUS_SUCCESS;
    }
    if (count > 0x3FFFFFFF)
        return STATUS_INVALID_PARAMETER;
    auto* copy = static_cast<PULONG>(ExAllocatePoolWithTag(PagedPool, count * sizeof(ULONG), kSourceTag));
    if (!copy)
        return STATUS_INSUFFICIENT_RESOURCES;
    RtlCopyMemory(copy, ids, count * sizeof(ULONG));
    FreeSources();
    m_sourceIds = copy;
    m_sourceCount = count;
    return STATUS_SUCCESS;
}

void CAudioObject::FreeSources()
{
    if (m_sourceIds)
        ExFreePoolWithTag(m_sourceIds, kSourceTag);
    m_sourceIds = nullptr;
    m_sourceCount = 0;
}
