// The audio-class test HAL with the Audio Class 1.0 parser.
#pragma once

#include "driver/audioclass/tests/UacTestHost.h"
#include "driver/uac1/Uac1Entities.h"

namespace uactest {

class UacTest : public UacHostTest
{
public:
    UacTest() { parser = ParseUac1ControlDescriptors; }
};

// Mute on the master channel and volume on every logical channel of a unit, as the device keeps them.
inline void KeepMuteVolume(UacTest&, host::CSimUsbDevice& device, UCHAR unit, UCHAR channels)
{
    const USHORT index = static_cast<USHORT>(unit << 8);
    device.AddControlValue(0x21, 0x81, 0x01, 0x0100, index, {0});
    for (UCHAR c = 1; c <= channels; ++c) {
        device.AddControlValue(0x21, 0x81, 0x01, static_cast<USHORT>(0x0200 | c), index, Le16(-10 * 256));
        device.AddControlValue(0x21, 0x82, -1, static_cast<USHORT>(0x0200 | c), index, Le16(-60 * 256));
        device.AddControlValue(0x21, 0x83, -1, static_cast<USHORT>(0x0200 | c), index, Le16(0));
        device.AddControlValue(0x21, 0x84, -1, static_cast<USHORT>(0x0200 | c), index, Le16(256));
    }
}

}  // namespace uactest
