// The tables of the chip identification: the device rows that differ from their chip's defaults.
#pragma once

#include "driver/uac1/Uac1Chip.h"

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
