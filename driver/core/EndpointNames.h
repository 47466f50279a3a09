// The names of the wave subdevices: a prefix by endpoint type, "Out"/"In" and a two-digit number.
#pragma once

#include "driver/host/Kernel.h"

// Bytes of the name buffer (paged pool, kEndpointNameTag) the names are formatted into.
inline constexpr ULONG kEndpointNameBytes = 102;
inline constexpr ULONG kEndpointNameTag = 'pmeT';  // "Temp"
// Endpoint types with a prefix of their own; another type is named as type 0.
inline constexpr ULONG kEndpointPrefixCount = 19;
// One name counter per type and direction in the device extension (more than there are prefixes).
inline constexpr ULONG kEndpointNameCounters = 22;

// The table index of an endpoint type: the type itself when it has a prefix, else 0.
inline ULONG EndpointNameIndex(ULONG type)
{
    return type < kEndpointPrefixCount ? type : 0;
}
PCWSTR EndpointNamePrefix(ULONG type);
// "<prefix>Out<nn>" for render, "<prefix>In<nn>" for capture, bounded to bytes.
NTSTATUS FormatEndpointName(PWSTR name, ULONG bytes, ULONG capture, ULONG type, ULONG number);
