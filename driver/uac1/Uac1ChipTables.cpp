// Device rows of the chip identification; first match wins.
#include "driver/uac1/Uac1ChipTables.h"

#include "driver/core/UsbDevice.h"

const ChipDeviceRow kDevicesWithoutString[] = {
    {0x1B1C, 0x0A04, {0x24, 0, 0}},
    {0x047F, 0xD957, {0x3C0264, 12, 0}},
};
const ULONG kDevicesWithoutStringCount = ARRAYSIZE(kDevicesWithoutString);

const ChipInfo kRegisterChipDefault = {0x3E10A0, 0, 0x41};
const ChipDeviceRow kRegisterChipDevices[] = {
    {0x09DA, 0x2701, {0x3E00A5, 0, 0x41}},
    {0x09DA, 0x2702, {0x3E00A5, 0, 0x41}},
    {0x09DA, 0x2703, {0x3E00A5, 0, 0x41}},
    {ChipVendorId, 0x0065, {0x3E00A0, 0, 0x41}},  // the default without bit 12
    {0x251F, 0x3001, {0x3E00A4, 0, 0x40}},        // without bit 12, with bit 2
};
const ULONG kRegisterChipDeviceCount = ARRAYSIZE(kRegisterChipDevices);
