// Signature rows of the streaming HAL choice; first match wins.
#include "driver/core/CreateHalTables.h"

#include "driver/core/UsbDevice.h"

const HalSignatureRow kHalSignatures[] = {
    {u"\x000B\x0005P", HalClass::Uac1Hid},  // code-unit signature of the HID-register chips, whatever follows
    {u"7311", HalClass::Uac1VariantA},
    {u"7326", HalClass::Uac1VariantB},
    {u"RSA132", HalClass::Uac1Dsp},  // "RSA1" "30" stays with the plain HAL and its register identification
};
const ULONG kHalSignatureCount = ARRAYSIZE(kHalSignatures);
