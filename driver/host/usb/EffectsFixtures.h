// The simulated effects headset: the stereo headset of AudioFixtures.h whose chip carries the effects engine.
// Its chip string (index 0x50) starts "RSA132"; the render feature unit keeps a unit memory (control size 2)
// whose master entry carries bits 10 and 11, the vendor selectors 0x8B (surround) and 0x8C (headphone), each
// an on/off byte by vendor GET_CUR and SET_CUR on channel 0.
#pragma once

#include "driver/host/usb/AudioFixtures.h"

namespace host {

namespace effects {
constexpr UCHAR kChipStringIndex = 0x50;
constexpr USHORT kSurroundValue = 0x8B00;
constexpr USHORT kHeadphoneValue = 0x8C00;
}  // namespace effects

// The unit memory and the two on/off bytes (both 0) of a feature unit.
void InstallEffectsUnit(CSimUsbDevice& device, UCHAR unit);

AudioFixtureOptions VelmaroFxHeadsetOptions();
std::unique_ptr<CSimUsbDevice> CreateVelmaroFxHeadset();

}  // namespace host
