// The tables of the streaming HAL choice and of the chip identification: device-string signatures and the
// device rows that differ from their chip's defaults.
#pragma once

#include "driver/core/CreateHal.h"

// A signature: the first code units of the chip string.
struct HalSignatureRow
{
    const char16_t* units;
    HalClass halClass;
};
extern const HalSignatureRow kHalSignatures[];
extern const ULONG kHalSignatureCount;

// A device whose record is known from its ids alone.
struct ChipDeviceRow
{
    USHORT vendorId;
    USHORT productId;
    ChipInfo info;
};
extern const ChipDeviceRow kDevicesWithoutString[];
extern const ULONG kDevicesWithoutStringCount;
// Register chips (register byte 0x1F) whose record differs from kRegisterChipDefault.
extern const ChipInfo kRegisterChipDefault;
extern const ChipDeviceRow kRegisterChipDevices[];
extern const ULONG kRegisterChipDeviceCount;
