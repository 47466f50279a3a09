// The faces the HID-register entities need: their HAL's register write and settings, and the forced mute that
// only unit 11 of the polled device answers.
#pragma once

#include "driver/hidreg/DeviceRegisterWriter.h"
#include "driver/hidreg/HidSettings.h"
#include "driver/host/Unknown.h"

// What a HID-register parser's host offers besides IUacHost (the entities ask their host for it).
class IHidRegisterHal : public IDeviceRegisterWriter
{
public:
    // A Disable/Support flag after the device's quirks and the rewrite's implications.
    virtual bool GetHidSetting(HidSetting setting) = 0;

protected:
    ~IHidRegisterHal() = default;
};

// {0E9D4B27-5C61-4A08-B3F2-71A6C48D8462}
inline constexpr GUID IID_IHidForcedMute = {
    0x0E9D4B27, 0x5C61, 0x4A08, {0xB3, 0xF2, 0x71, 0xA6, 0xC4, 0x8D, 0x84, 0x62}};

class IHidForcedMute : public IUnknown
{
public:
    // Keeps the device muted while state is 1, whatever mute is set; sends the mute again.
    virtual NTSTATUS SetForcedMute(UCHAR state) = 0;

protected:
    ~IHidForcedMute() = default;
};
