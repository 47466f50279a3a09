// Getter answers of the controls and entities: a value or a list written to the caller's place, refused
// without one.
#pragma once

#include "driver/host/HostTypes.h"
#include "driver/host/Rtl.h"

template <class T>
NTSTATUS AnswerValue(T* out, const T& value)
{
    if (!out)
        return STATUS_INVALID_PARAMETER;
    *out = value;
    return STATUS_SUCCESS;
}

// The caller's array holds at least count entries.
inline NTSTATUS AnswerList(PULONG out, const ULONG* list, ULONG count)
{
    if (!out)
        return STATUS_INVALID_PARAMETER;
    if (count)
        RtlCopyMemory(out, list, count * sizeof(ULONG));
    return STATUS_SUCCESS;
}
