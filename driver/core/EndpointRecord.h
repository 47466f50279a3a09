// EndpointRecord: the 32-byte description of a device and one of its endpoints that the HALs fill and user
// mode reads.
#pragma once

#include "driver/host/HostTypes.h"

struct EndpointRecord
{
    ULONG FeatureMask;  // word 0: the device feature mask
    ULONG Reserved1[3];
    ULONG DeviceValue;  // word 4
    ULONG Reserved5;
    ULONG Flags;  // word 6: EndpointRecordFlagAsio and bits without meaning to the driver
    ULONG Reserved7;
};
static_assert(sizeof(EndpointRecord) == 32, "EndpointRecord is 32 bytes");

// The endpoint can serve the private ASIO interface (bit 1 of byte 24).
inline constexpr ULONG EndpointRecordFlagAsio = 0x2;
