#include "driver/uac1/Uac1Chip.h"

#include "driver/core/UsbDevice.h"
#include "driver/uac1/Uac1ChipTables.h"

namespace chip {

bool IdentifyWithoutString(USHORT vendorId, USHORT productId, ChipInfo* info)
{
    *info = {};
    for (ULONG row = 0; row < kDevicesWithoutStringCount; ++row) {
        if (kDevicesWithoutString[row].vendorId == vendorId && kDevicesWithoutString[row].productId == productId) {
            *info = kDevicesWithoutString[row].info;
            return true;
        }
    }
    return false;
}

void IdentifyRegisterChip(UCHAR value, USHORT vendorId, USHORT productId, ChipInfo* info)
{
    *info = {};
    if (value != 0x1F)
        return;
    *info = kRegisterChipDefault;
    for (ULONG row = 0; row < kRegisterChipDeviceCount; ++row) {
        if (kRegisterChipDevices[row].vendorId == vendorId && kRegisterChipDevices[row].productId == productId) {
            *info = kRegisterChipDevices[row].info;
            return;
        }
    }
}

NTSTATUS IdentifyRsaChip(UCHAR valueA, UCHAR valueB, ChipInfo* info)
{
    *info = {};
    if (valueB & 0x2)
        return STATUS_UNSUCCESSFUL;
    if ((valueA & 0x0E) == 0x08) {
        info->featureMask = 0x3E087;
        return STATUS_SUCCESS;
    }
    if ((valueA & 0x0E) == 0x0E) {
        info->featureMask = 0x3E087;
        info->endpointFlags = EndpointRecordFlagAsio;
        return STATUS_SUCCESS;
    }
    return STATUS_UNSUCCESSFUL;
}

void FillDeviceInfo(const ChipInfo& info, USHORT vendorId, USHORT productId, bool isCapture, ULONG endpointType,
                    EndpointRecord* record)
{
    *record = {};
    if (vendorId == ChipVendorId && productId == 0x0058) {
        record->FeatureMask = info.featureMask | (isCapture && endpointType == 7 ? 0x800000UL : 0);
        record->Flags = info.endpointFlags;
        return;
    }
    if (endpointType == 3)
        return;
    record->FeatureMask = info.featureMask;
    record->DeviceValue = info.value4;
    record->Flags = info.endpointFlags;
}

}  // namespace chip
