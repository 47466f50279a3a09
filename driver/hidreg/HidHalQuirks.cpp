// The lookup of the HID-register devices' quirk rows.
#include "driver/hidreg/HidHalQuirks.h"

namespace {

constexpr UCHAR kChipConditionA = 0x9F;
constexpr UCHAR kChipMaskB = 0x63;
constexpr UCHAR kChipConditionB = 3;

bool ChipCondition(UCHAR chipA, UCHAR chipB)
{
    return chipA == kChipConditionA && (chipB & kChipMaskB) == kChipConditionB;
}

}  // namespace

const HidHalQuirk* FindHidHalQuirk(USHORT idVendor, USHORT idProduct, UCHAR chipA, UCHAR chipB)
{
    const bool chip = ChipCondition(chipA, chipB);
    for (size_t i = 0; i < kHidHalQuirkCount; ++i) {
        const HidHalQuirk& row = kHidHalQuirks[i];
        const bool anyDevice = row.idVendor == 0 && row.idProduct == 0;
        if (!anyDevice && (row.idVendor != idVendor || row.idProduct != idProduct))
            continue;
        return (row.chip == HidChipCondition::Any || chip) ? &row : nullptr;
    }
    return nullptr;
}
