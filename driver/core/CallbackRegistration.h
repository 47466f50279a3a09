// Registration of a notice function on a callback object the HAL or a stream engine owns.
#pragma once

#include "driver/host/Kernel.h"

// *registration is null unless it succeeds; a null out pointer is an invalid parameter, a missing callback
// object or a refused registration unsuccessful.
inline NTSTATUS RegisterOnCallbackObject(PCALLBACK_OBJECT callbackObject, PCALLBACK_FUNCTION function, PVOID context,
                                         PVOID* registration)
{
    if (!registration)
        return STATUS_INVALID_PARAMETER;
    *registration = nullptr;
    if (!callbackObject)
        return STATUS_UNSUCCESSFUL;
    *registration = ExRegisterCallback(callbackObject, function, context);
    return *registration ? STATUS_SUCCESS : STATUS_UNSUCCESSFUL;
}

// A null registration is nothing to undo.
inline NTSTATUS UnregisterFromCallbackObject(PVOID registration)
{
    if (registration)
        ExUnregisterCallback(registration);
    return STATUS_SUCCESS;
}
