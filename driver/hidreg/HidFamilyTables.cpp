// The HID-register family's AudioControl classes: which class each descriptor becomes, device rows first.
#include "driver/hidreg/HidEntities.h"
#include "driver/hidreg/HidStage.h"
#include "driver/core/UsbDevice.h"
#include "driver/uac1/Uac1Parser.h"

namespace {

const Uac1ClassChoice kHidRegClasses[] = {
    {2, 0, 0, 0, BuildUac1Entity<CUac1HidInputTerminal>},
    {3, 3, 0, 0, BuildUac1Entity<CUac1HidOutputTerminal>},
    {3, 0, 0, 0, BuildUac1Entity<CUac1OutputTerminal>},
    {4, 0, 0, 0, BuildUac1Entity<CUac1MixerUnit>},
    {5, 0, 0, 0, BuildUac1Entity<CUac1HidSelectorUnit>},
    {6, 13, 0, 0, BuildUac1Entity<CUac1HidFeatureUnit13>},
    {6, 16, 0, 0, BuildUac1Entity<CUac1HidFeatureUnit16>},
    {6, 9, 0, 0, BuildUac1Entity<CUac1HidFeatureUnit9>},
    {6, 11, 0x1E7D, 0x3750, BuildUac1Entity<CUac1HidFeatureUnit11Dev3>},  // the polled device
    {6, 11, 0, 0, BuildUac1Entity<CUac1HidFeatureUnit9>},
    {6, 2, ChipVendorId, 0x0053, BuildUac1Entity<CUac1HidFeatureUnit2Dev1>},
    {6, 8, ChipVendorId, 0x0053, BuildUac1Entity<CUac1HidFeatureUnit2Dev1>},
    {6, 15, ChipVendorId, 0x0053, BuildUac1Entity<CUac1HidFeatureUnit2Dev1>},
    {6, 2, 0x28DA, 0x268E, BuildUac1Entity<CUac1HidFeatureUnit2Dev2>},
    {6, 8, 0x28DA, 0x268E, BuildUac1Entity<CUac1HidFeatureUnit2Dev2>},
    {6, 15, 0x28DA, 0x268E, BuildUac1Entity<CUac1HidFeatureUnit2Dev2>},
    {6, 2, 0, 0, BuildUac1Entity<CUac1HidFeatureUnit2>},
    {6, 8, 0, 0, BuildUac1Entity<CUac1HidFeatureUnit2>},
    {6, 15, 0, 0, BuildUac1Entity<CUac1HidFeatureUnit2>},
    {6, 0, 0, 0, BuildUac1Entity<CUac1FeatureUnit>},
};

}  // namespace

const Uac1Family kHidRegFamily = {kHidRegTag, kHidRegClasses, ARRAYSIZE(kHidRegClasses), nullptr, 0, nullptr, 0};
