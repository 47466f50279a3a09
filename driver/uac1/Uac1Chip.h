// The chip identification the Audio Class 1.0 family applies to its device-information record.
#pragma once

#include "driver/core/EndpointRecord.h"
#include "driver/host/Kernel.h"

// The device-information values the chip identification sets.
struct ChipInfo
{
    ULONG featureMask;
    ULONG value4;
    ULONG endpointFlags;
};

namespace chip {

// Devices known without a chip string; false for any other.
bool IdentifyWithoutString(USHORT vendorId, USHORT productId, ChipInfo* info);
// The "7348" chips by their register byte.
void IdentifyRegisterChip(UCHAR value, USHORT vendorId, USHORT productId, ChipInfo* info);
// The "RSA1" "30" chips by their two registers; STATUS_UNSUCCESSFUL for an unknown combination.
NTSTATUS IdentifyRsaChip(UCHAR valueA, UCHAR valueB, ChipInfo* info);
// The endpoint record of the device for one endpoint.
void FillDeviceInfo(const ChipInfo& info, USHORT vendorId, USHORT productId, bool isCapture, ULONG endpointType,
                    EndpointRecord* record);

}  // namespace chip
