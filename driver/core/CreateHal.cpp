#include "driver/core/CreateHal.h"

#include "driver/core/CreateHalTables.h"
#include "driver/core/UsbDevice.h"

namespace {

HalFactory g_factories[7] = {};

ULONG Index(HalClass halClass)
{
    return static_cast<ULONG>(halClass);
}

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
