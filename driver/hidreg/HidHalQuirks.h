// The HID-register devices' quirks: which settings a device forces, its poll thread, register 1 and feature mask.
#pragma once

#include "driver/hidreg/HidSettings.h"

#include <cstddef>

inline constexpr ULONG HidBit(HidSetting setting)
{
    return 1u << setting;
}

// The chip bytes' condition: value A 0x9F and (value B & 0x63) = 3.
enum class HidChipCondition
{
    Any,
    Required,
};

inline constexpr ULONG kHidKeepFeatureMask = 0xFFFFFFFF;
inline constexpr USHORT kHidKeepRegister1 = 0;

struct HidHalQuirk
{
    USHORT idVendor;  // 0 with idProduct 0: any device
    USHORT idProduct;
    HidChipCondition chip;
    ULONG setSettings;    // HidBit()s set
    ULONG clearSettings;  // HidBit()s cleared
    bool poll;            // the status poll and its attenuation stage
    USHORT register1;     // start value of register 1, kHidKeepRegister1 to keep it
    ULONG featureMask;    // kHidKeepFeatureMask to keep it
};
extern const HidHalQuirk kHidHalQuirks[];
extern const size_t kHidHalQuirkCount;

// The first row for the device whose chip condition holds; a device row that matched but whose condition does
// not hold ends the search with nothing. Null when no row applies.
const HidHalQuirk* FindHidHalQuirk(USHORT idVendor, USHORT idProduct, UCHAR chipA, UCHAR chipB);
