// The simulated variant headsets: Audio Class 1.0 devices whose feature units 9 to 14 (variant A) or 9, 10
// and 13 (variant B) keep levels in the chip's own words, with one plain feature unit beside them.
//
//   render  IT 1 (USB streaming, 2 ch) -> FU 9 -> FU 10 -> ... -> OT 3 (speaker; terminal 6 on the
//           0x1B1C/0x0A06 form, reported as a speaker 0x0301)
//   capture IT 4 (microphone, 2 ch) -> FU 5 (plain) -> OT 7 (USB streaming); with variant B on 0x1B1C/0x0A06
//           the capture output terminal is 8
//   interfaces 1 (render, one 2-channel setting) and 2 (capture, one 2-channel setting)
#pragma once

#include "driver/host/usb/SimUsbDevice.h"

namespace host {

namespace variant {
constexpr UCHAR kChipStringIndex = 0x32;
constexpr UCHAR kPlainUnit = 5;
constexpr UCHAR kRenderEndpoint = 0x01;
constexpr UCHAR kCaptureEndpoint = 0x82;
}  // namespace variant

struct VariantFixtureOptions
{
    bool variantB = false;
    USHORT idVendor = 0x7A7A;
    USHORT idProduct = 0x0731;
};
// Variant B as the 0x1B1C/0x0A06 headset whose headphone output terminal 6 says 0x0301.
VariantFixtureOptions VariantBCorrectedOptions();

// The variant's feature units on the render path, in chain order.
std::vector<UCHAR> VariantUnits(bool variantB);
UsbBytes MakeVariantConfiguration(const VariantFixtureOptions& options);
// Every unit keeps one word per selector and channel: mute (selector 1) on channel 0, volume (2) on channels 1
// and 2, bass (3, 1 byte) on channel 0 of unit 10.
std::unique_ptr<CSimUsbDevice> CreateVariantDevice(const VariantFixtureOptions& options);
// What that headset answers (the units' words, the rates, the capture signal), on any device.
void InstallVariantModel(CSimUsbDevice& device, const VariantFixtureOptions& options);

}  // namespace host
