// The table of the streaming HAL choice: device-string signatures.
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
