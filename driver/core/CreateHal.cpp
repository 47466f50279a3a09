#include "driver/core/CreateHal.h"

#include "driver/core/CreateHalTables.h"
#include "driver/core/UsbDevice.h"

namespace {

HalFactory g_factories[7] = {};

ULONG Index(HalClass halClass) { return static_cast<ULONG>(halClass); }

}  // namespace

USHORT ChipStringUnit(const UCHAR* string, ULONG received, ULONG unit)
{
    if (!string || received < 2 || unit == 0)
        return 0;
    ULONG length = string[0] < received ? string[0] : received;
    ULONG offset = 2 * unit;
    if (offset + 2 > length)
        return 0;
    return static_cast<USHORT>(string[offset] | (string[offset + 1] << 8));
}

bool ChipStringIs(const UCHAR* string, ULONG received, ULONG first, const char* text)
{
    for (ULONG i = 0; text[i]; ++i) {
        if (ChipStringUnit(string, received, first + i) != static_cast<UCHAR>(text[i]))
            return false;
    }
    return true;
}

HalClass ChooseHalClass(UCHAR protocol, const UCHAR* string, ULONG received)
{
    if (protocol == 0x20)
        return HalClass::Uac2;
    if (protocol != 0)
        return HalClass::None;
    if (!string || received < 2)
        return HalClass::Uac1;
    for (ULONG row = 0; row < kHalSignatureCount; ++row) {
        const char16_t* units = kHalSignatures[row].units;
        ULONG i = 0;
        while (units[i] && ChipStringUnit(string, received, i + 1) == units[i])
            ++i;
        if (!units[i])
            return kHalSignatures[row].halClass;
    }
    return HalClass::Uac1;
}

void SetHalFactory(HalClass halClass, HalFactory factory)
{
    if (Index(halClass) < ARRAYSIZE(g_factories))
        g_factories[Index(halClass)] = factory;
}

HalFactory GetHalFactory(HalClass halClass)
{
    if (halClass == HalClass::None || Index(halClass) >= ARRAYSIZE(g_factories))
        return nullptr;
    if (g_factories[Index(halClass)])
        return g_factories[Index(halClass)];
    return halClass == HalClass::Uac2 ? nullptr : g_factories[Index(HalClass::Uac1)];
}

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
