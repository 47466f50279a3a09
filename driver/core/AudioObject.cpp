// CAudioObject.
#include "driver/core/AudioObject.h"

namespace {

const ULONG kSourceTag = 'opoT';

}  // namespace

CAudioObject::CAudioObject(PUNKNOWN outer, ULONG id, ULONG kind) : CUnknown(outer), m_id(id), m_kind(kind) {}

CAudioObject::~CAudioObject() = default;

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
    if (*count > m_sourceIds.Count())
        *count = static_cast<ULONG>(m_sourceIds.Count());
    if (*count)
        RtlCopyMemory(ids, m_sourceIds.Get(), *count * sizeof(ULONG));
    return STATUS_SUCCESS;
}

NTSTATUS CAudioObject::SetSourceIds(ULONG count, const ULONG* ids)
{
    if (count && !ids)
        return STATUS_INVALID_PARAMETER;
    if (count == 0) {
        m_sourceIds.Reset();
        return STATUS_SUCCESS;
    }
    if (count > 0x3FFFFFFF)
        return STATUS_INVALID_PARAMETER;
    CPoolBuffer<ULONG> copy;
    if (!copy.Allocate(PagedPool, count, kSourceTag))
        return STATUS_INSUFFICIENT_RESOURCES;
    RtlCopyMemory(copy.Get(), ids, copy.Bytes());
    m_sourceIds = static_cast<CPoolBuffer<ULONG>&&>(copy);
    return STATUS_SUCCESS;
}
