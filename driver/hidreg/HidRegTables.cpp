// The HID-register tables: the calibration of unit 13 (1/256 dB), the output kinds, the selector codes.
#include "driver/core/UsbDevice.h"
#include "driver/hidreg/HidEntityTables.h"
#include "driver/hidreg/HidHalQuirks.h"
#include "driver/hidreg/HidLevelConversions.h"

const CalibrationRow kUnit13Calibration[] = {
    {0, 0},         {-62, -256},    {-128, -512},   {-192, -768},   {-263, -1024},  {-331, -1280},
    {-402, -1536},  {-477, -1792},  {-556, -2048},  {-638, -2304},  {-717, -2560},  {-804, -2816},
    {-894, -3072},  {-989, -3328},  {-1088, -3584}, {-1188, -3840}, {-1298, -4096}, {-1411, -4352},
    {-1529, -4608}, {-1657, -4864}, {-1785, -5120}, {-1920, -5376}, {-2082, -5632}, {-2240, -5888},
    {-2420, -6144}, {-2612, -6400}, {-2816, -6656}, {-3072, -6912}, {-3303, -7168}, {-3584, -7424},
    {-3917, -7680}, {-4301, -7936}, {-4788, -8192}, {-5402, -8448}, {-6221, -8704}, {-7578, -8960},
    {-8500, -9216}, {-8832, -9728}, {-32768, -9728},
};
const size_t kUnit13CalibrationCount = sizeof(kUnit13Calibration) / sizeof(kUnit13Calibration[0]);

// Output kinds: register values and jacks {mapping, colour, connection type, geometric location}.
const HidOutputKindRow kHidOutputKinds[] = {
    {1, 0xE000, 0x0002, 0x0000, 3, {{0x03, 0x00FF00, 1, 1}, {0x0C, 0xFF8000, 1, 1}, {0x30, 0x000000, 1, 1}}},  // speakers
    {2, 0xFFE0, 0x0002, 0x0000, 1, {{0x03, 0x00FF00, 1, 1}}},  // headphones
    {3, 0xE7F8, 0x0000, 0x8000, 1, {{0x03, 0x000000, 5, 1}}},  // S/PDIF
};
const size_t kHidOutputKindCount = sizeof(kHidOutputKinds) / sizeof(kHidOutputKinds[0]);

const HidSelectorCodeRow kHidSelectorCodes[] = {
    {8, 1},   // microphone record unit
    {15, 2},  // line-in record unit
    {16, 3},  // S/PDIF record unit
    {2, 4},   // stereo-mix record unit
};
const size_t kHidSelectorCodeCount = sizeof(kHidSelectorCodes) / sizeof(kHidSelectorCodes[0]);

constexpr ULONG kBothOutputs = HidBit(SupportHPOut) | HidBit(SupportSpdifOut);

// Device rows first; the last row is any device with the chip condition.
const HidHalQuirk kHidHalQuirks[] = {
    {0x1E7D, 0x3750, HidChipCondition::Required,
     HidBit(DisableLineInRecUnit) | HidBit(DisableStereoMixRecUnit) | HidBit(DisableSpdifInTerminal)
         | HidBit(Disable4ChOutSupported) | HidBit(Disable8ChOutSupported),
     kBothOutputs, true, 0x3032, 0x3E0084},  // the polled headset
    {0x5131, 0x001C, HidChipCondition::Required,
     HidBit(DisableStereoMixRecUnit) | HidBit(DisableSpdifInTerminal) | HidBit(Disable2ChOutSupported)
         | HidBit(Disable4ChOutSupported) | HidBit(Disable8ChOutSupported),
     kBothOutputs, false, kHidKeepRegister1, 0},
    {0x28DA, 0x268E, HidChipCondition::Any, HidBit(DisableLineInTerminal) | HidBit(DisableSpdifInTerminal),
     kBothOutputs, false, kHidKeepRegister1, 0x3E09F},
    {ChipVendorId, 0x0053, HidChipCondition::Required,
     HidBit(Disable8ChOutSupported) | HidBit(DisableLineInTerminal) | HidBit(DisableSpdifInTerminal), kBothOutputs,
     false, kHidKeepRegister1, kHidKeepFeatureMask},
    {0, 0, HidChipCondition::Required, HidBit(Disable8ChOutSupported), 0, false, kHidKeepRegister1,
     kHidKeepFeatureMask},
};
const size_t kHidHalQuirkCount = sizeof(kHidHalQuirks) / sizeof(kHidHalQuirks[0]);
